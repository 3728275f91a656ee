#include "store/fatal_error.h"

#include <cstdio>
#include <cstdlib>

namespace store {
namespace {

FatalErrorHandler& InstalledHandler() {
    static FatalErrorHandler handler;
    return handler;
}

}  // namespace

FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler) {
    FatalErrorHandler old = std::move(InstalledHandler());
    InstalledHandler() = std::move(handler);
    return old;
}

void FatalError(const std::string& text) {
    // A copy: the handler may install another one while it runs.
    const FatalErrorHandler handler = InstalledHandler();
    if (handler) handler(text);
    std::fprintf(stderr, "运行时出错! %s\n", text.c_str());
    std::abort();
}

}  // namespace store
