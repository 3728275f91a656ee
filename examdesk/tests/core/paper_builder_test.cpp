/*
 * Checks how a paper is built. LoadAndSelectQuestions picks the questions, then
 * LoadQuestionContent fetches their HTML and writes embedded data out as files in the temporary
 * folder. BuildPaper runs both steps and writes the paper page. OneQuestion sets up one
 * single-choice question carrying a base64 picture and attachment, in a session that asks for
 * exactly that question. TempFolderIs points the temporary folder at a scratch folder, so every
 * written file lands there. Each test selects before it loads content.
 */
#include "core/paper_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "store/fake_random_source.h"
#include "store/question_html.h"
#include "store/random_source.h"
#include "store/whole_file.h"
#include "tests/core/support/memory_library.h"
#include "store/scratch_folder.h"
#include "tests/core/support/temp_folder.h"

namespace examdesk {
namespace {

using testing::MemoryLibrary;
using testing::MemoryRecord;

// The attachment's payload is what the attachment test later expects to read back from the written
// file.
const std::string kPicture = "<IMG src=\"data:image/png;base64,QUJD\">";
const std::string kAttachment = "<A href=\"file:///data:myfile/txt;base64,QUJD\">f</A>";

// A library of one single-choice question whose content embeds a picture
// and an attachment, in a session that asks for that one question.
struct OneQuestion {
    OneQuestion() {
        MemoryRecord r;
        r.content = kPicture + kAttachment;
        library.records.push_back(r);
        library.password = "builtin";
        // Zeroing every other slot leaves the single-choice slot as the only one that draws.
        for (auto& slot : session.types) slot.question_count = 0;
        session.Slot(kSingleChoice).question_count = 1;
        session.Slot(kSingleChoice).total_score = 5;
        session.library_password_in_use = "builtin";
    }
    MemoryLibrary library;
    ExamSession session;
    store::FakeRandomSource random;
};

TEST(LoadQuestionContent, PicturesBecomeFilesOnlyBelowBrowserVersionNine) {
    store::testing::ScratchFolder dir;
    testing::TempFolderIs temp(dir.path());
    for (int major : {8, 9}) {
        OneQuestion paper;
        ASSERT_EQ(LoadAndSelectQuestions(paper.session, paper.library, "builtin", paper.random).status,
                  PaperLoadStatus::kLoaded);
        ASSERT_EQ(LoadQuestionContent(paper.session, paper.library, major).status,
                  PaperLoadStatus::kLoaded);
        const std::string& html = paper.session.Slot(kSingleChoice).question_html.at(0);
        // Below major version nine, the picture's data URL is written out and removed from the
        // HTML; at nine it stays inline. The attachment's data URL is replaced at both versions.
        EXPECT_EQ(html.find("data:image/") == std::string::npos, major == 8) << major;
        EXPECT_EQ(html.find("data:myfile/"), std::string::npos) << major;
        // Content loading closes the library again when it is done.
        EXPECT_FALSE(paper.library.is_open);
    }
}

// The attachment files are the ones the paper's pages link to, and what
// the pages may offer the student to save: every question's, per question.
TEST(LoadQuestionContent, NotesTheAttachmentFilesOfEachQuestion) {
    store::testing::ScratchFolder dir;
    testing::TempFolderIs temp(dir.path());
    OneQuestion paper;
    ASSERT_EQ(LoadAndSelectQuestions(paper.session, paper.library, "builtin", paper.random).status,
              PaperLoadStatus::kLoaded);
    ASSERT_EQ(LoadQuestionContent(paper.session, paper.library, 9).status, PaperLoadStatus::kLoaded);
    const TypeSlot& slot = paper.session.Slot(kSingleChoice);
    const std::vector<std::string> files = slot.AttachmentsOf(0);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(store::ReadWholeFile(files[0]), "ABC");
    EXPECT_NE(slot.question_html.at(0).find("file:///" + store::AttachmentPathToUrlForm(files[0])),
              std::string::npos);
    EXPECT_EQ(paper.session.PaperAttachments(), files);
    // An index past the slot's questions, or a slot with no questions, gives an empty list.
    EXPECT_TRUE(slot.AttachmentsOf(1).empty());
    EXPECT_TRUE(paper.session.Slot(kMultipleChoice).AttachmentsOf(0).empty());

    // A paper loaded again notes only its own files.
    ASSERT_EQ(LoadQuestionContent(paper.session, paper.library, 9).status, PaperLoadStatus::kLoaded);
    ASSERT_EQ(paper.session.PaperAttachments().size(), 1u);
    // The second load writes its file under a new name, and PaperAttachments keeps only that
    // load's entry.
    EXPECT_NE(paper.session.PaperAttachments()[0], files[0]);
}

TEST(BuildPaper, SelectsLoadsAndWritesThePaperPage) {
    store::testing::ScratchFolder dir;
    testing::TempFolderIs temp(dir.path());
    OneQuestion paper;
    std::vector<std::string> progress;
    PaperBuild build = BuildPaper(paper.session, paper.library, "builtin", paper.random, 9,
                                  [&](const std::string& s) { progress.push_back(s); });
    ASSERT_EQ(build.load.status, PaperLoadStatus::kLoaded);
    ASSERT_TRUE(build.page.written);
    // The single question receives the slot's whole total of 5, and the written page contains its
    // HTML.
    EXPECT_EQ(paper.session.Slot(kSingleChoice).selected_questions.at(0).value, 5.0f);
    const std::string page = store::ReadWholeFile(build.page.path).value_or("");
    EXPECT_NE(page.find(paper.session.Slot(kSingleChoice).question_html.at(0)), std::string::npos);
    // This one-question paper reports progress exactly twice.
    EXPECT_EQ(progress.size(), 2u);

    OneQuestion lost;
    lost.library.opens_left = 2;  // the scan and the fields, not the content
    // The third open, the one for the content, fails, and the build reports the library as
    // unreadable.
    EXPECT_EQ(BuildPaper(lost.session, lost.library, "builtin", lost.random, 9).load.status,
              PaperLoadStatus::kLibraryUnreadable);
}

}  // namespace
}  // namespace examdesk
