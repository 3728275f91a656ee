#pragma once
// The paper and result pages: one HTML document per page, built from the
// session's paper, written under a new temporary ".htm" name for the browser
// control to show. Page bytes are GBK, without BOM or terminating NUL.

#include <functional>
#include <string>

#include "core/exam_session.h"

namespace examdesk {

// 1 the paper (questions only), 2 the marked answers with scores.
enum class PageKind { kPaper = 1, kMarked = 2 };

// Told the window-title suffix while a body is built ("－－－处理进度： 14 %",
// UTF-8), and "" at the end, when the window shows its own title again.
using PageProgress = std::function<void(const std::string& title_suffix)>;

// The page body. Every question of the paper in type order, numbered over
// the whole paper; kind 2 adds the paper line, the type scores and each
// question's marked piece, scored again from its stored key and answer.
std::string BuildPageHtml(const ExamSession& session, PageKind kind = PageKind::kPaper,
                          const PageProgress& progress = {});

// The ten lines in front of every body, each ended by CR LF (GBK).
const std::string& PageFrameHead();
// What closes every document: "</body>\r\n</html>", no line end after it.
const std::string& PageFrameTail();

struct PageFile {
    bool written = false;
    std::string path;     // the page file, when written
    std::string document; // what it holds, when written: shown without reading it back
    std::string folder;   // the folder it was to be written to
    std::string message;  // when not written: the text the window shows (UTF-8)
};

// Frame head + body + tail into a new temporary ".htm" file. A page that
// cannot be written names the temporary folder in `message`; the window then
// opens `folder` in the file manager and shows the message under
// "临时文件夹故障！".
PageFile WritePaperPage(const ExamSession& session, PageKind kind = PageKind::kPaper,
                        const PageProgress& progress = {});
// The frame around a hidden sample of every piece that the pages of both
// kinds write (headings, question heads, marked pieces, Chinese and Latin
// question text), written as WritePaperPage writes a page. It shows an
// empty page; a browser that loads it ahead has its page process running,
// with the frame's character set and style read and the pages' fonts found
// and laid out once, when the paper comes.
PageFile WritePaperWarmUpPage();

}  // namespace examdesk
