// WritePaperPage: the page document into a new temporary ".htm" file.
#include <cstdlib>
#include <optional>

#include "core/paper_page.h"
#include "store/temp_file_name.h"

namespace examdesk {

namespace {

PageFile WritePageDocument(const std::string& document) {
    PageFile page;
    const std::optional<std::string> made = store::CreateTempFile("htm", document);
    const std::string name = made ? *made : store::MakeTempFileNameWithExtension("htm");
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        page.folder = name.substr(0, slash + 1);
    } else if (const char* temp = std::getenv("TMPDIR")) {
        page.folder = temp;
    }
    if (made) {
        page.written = true;
        page.path = name;
    } else {
        page.message = "电脑认为临时文件夹【" + page.folder + "】不存在。请手工寻找并打开此文件夹后再试一次。";
    }
    return page;
}

}  // namespace

PageFile WritePaperPage(const ExamSession& session, PageKind kind, const PageProgress& progress) {
    return WritePageDocument(PageFrameHead() + BuildPageHtml(session, kind, progress) + PageFrameTail());
}

PageFile WriteEmptyPaperFramePage() { return WritePageDocument(PageFrameHead() + PageFrameTail()); }

}  // namespace examdesk
