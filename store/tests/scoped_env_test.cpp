#include "store/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace store {
namespace {

constexpr const char* kName = "EXAM_SCOPED_ENV_PROBE";

std::optional<std::string> Read() {
    const char* value = std::getenv(kName);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void Put(const std::optional<std::string>& value) {
    if (value) {
        ::setenv(kName, value->c_str(), 1);
    } else {
        ::unsetenv(kName);
    }
}

// Whatever stood before the scope stands after it: an unset variable is not
// left empty, and an empty one is not removed.
TEST(ScopedEnv, PutsBackExactlyWhatWasThere) {
    const std::optional<std::string> states[] = {std::nullopt, std::string(), std::string("before")};
    for (const auto& before : states) {
        for (const auto& during : states) {
            Put(before);
            {
                const ScopedEnv scoped(kName, during);
                EXPECT_EQ(Read(), during);
            }
            EXPECT_EQ(Read(), before) << "before: " << before.value_or("(unset)")
                                      << ", during: " << during.value_or("(unset)");
        }
    }
    ::unsetenv(kName);
}

}  // namespace
}  // namespace store
