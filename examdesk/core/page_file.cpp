// WritePaperPage: the page document into a new temporary ".htm" file.
#include <cstdlib>
#include <optional>
#include <utility>

#include "core/paper_page.h"
#include "store/gbk.h"
#include "store/temp_file_name.h"

namespace examdesk {

namespace {

// A failed CreateTempFile still makes a name, only to learn which folder the page was meant for,
// so that the message can name it.
PageFile WritePageDocument(std::string document) {
    PageFile page;
    const std::optional<std::string> made = store::CreateTempFile("htm", document);
    const std::string name = made ? *made : store::MakeTempFileNameWithExtension("htm");
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        // The folder keeps its trailing slash, because the cut is at slash + 1.
        page.folder = name.substr(0, slash + 1);
    } else if (const char* temp = std::getenv("TMPDIR")) {
        page.folder = temp;
    }
    if (made) {
        page.written = true;
        page.path = name;
        page.document = std::move(document);
    } else {
        page.message = "电脑认为临时文件夹【" + page.folder + "】不存在。请手工寻找并打开此文件夹后再试一次。";
    }
    return page;
}

// One question of every type, each with its text, key, answer and analysis:
// between them, the pieces of both page kinds in every face, size and
// colour a page uses.
ExamSession SampleSession() {
    ExamSession sample;
    const std::string text = store::gbk(
        "<P>下列关于水的说法中，正确的是哪一项？请仔细阅读题目后作答。</P>"
        "<P>A. 水在标准大气压下 100 ℃ 沸腾<br>B. 水是由氢和氧两种元素组成的<br>"
        "C. The quick brown fox jumps over the lazy dog (1, 2, 3)<br>D. 以上说法都不正确</P>");
    // Every slot gets one question with the same text, so each heading and question head appears
    // once in the sample.
    for (TypeSlot& slot : sample.types) {
        slot.question_count = 1;
        slot.total_score = 2;
        slot.type_score = 1.5f;
        PaperQuestion question;
        question.value = 2;
        question.key = store::gbk("A\t√");
        question.answer = store::gbk("B\t×");
        question.analysis = store::gbk("分析：水的沸点与气压有关。");
        slot.selected_questions.push_back(question);
        // Each question gets one text entry, so BuildPageHtml appends the text after each piece.
        slot.question_html.push_back(text);
    }
    return sample;
}

}  // namespace

PageFile WritePaperPage(const ExamSession& session, PageKind kind, const PageProgress& progress) {
    return WritePageDocument(PageFrameHead() + BuildPageHtml(session, kind, progress) + PageFrameTail());
}

PageFile WritePaperWarmUpPage() {
    const ExamSession sample = SampleSession();
    // Both bodies sit in a hidden div, so the browser lays out the pieces of both page kinds while
    // the page looks empty.
    return WritePageDocument(PageFrameHead() + "<div style=\"visibility: hidden\">\r\n" +
                             BuildPageHtml(sample, PageKind::kPaper) +
                             BuildPageHtml(sample, PageKind::kMarked) + "</div>\r\n" + PageFrameTail());
}

}  // namespace examdesk
