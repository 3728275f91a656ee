// What the teacher attached reaches the student: in the exam window and in
// the single-question window, the menu on an attachment's link saves it
// through the save box, byte for byte; a link to any other file offers no
// such entry.
#include <QFile>
#include <QFileInfo>
#include <QListWidget>

#include <string>
#include <vector>

#include "core/question_type.h"
#include "platform/browser_control.h"
#include "platform/page_context_menu.h"
#include "platform/wait_pumping.h"
#include "store/base64.h"
#include "store/built_in_password.h"
#include "store/gbk.h"
#include "store/question_html.h"
#include "store/whole_file.h"
#include "support/page_menu.h"
#include "tests/ui/support/demo_exam.h"
#include "ui/question_page.h"
#include "ui/question_window.h"

namespace examdesk {
namespace {

using platform::test_support::ChooseEntry;
using platform::test_support::ElementCentre;
using platform::test_support::MenuEntries;
using platform::test_support::RightClickMenu;
using store::gbk;
using testing::WaitUntil;

const QString kSaveTarget = QString::fromUtf8(platform::kSaveTargetEntry);
const QString kSelectAll = QString::fromUtf8("全选");

// Every byte value, and which question's file it is.
std::string AttachmentBytes(int question) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes + "subjective question " + std::to_string(question);
}

class AttachmentSaveTest : public testing::DemoExam {
protected:
    // The demo library, each subjective question with an attachment in the
    // stored form and a link to a file of the student's own.
    void SeedWithAttachments() {
        SeedDemo();
        own_file_ = dir_ / "own.txt";
        ASSERT_TRUE(store::CreateNewFile(own_file_, "the student's own file"));
        std::vector<demo::DemoQuestion> questions = demo::DemoQuestions();
        int n = 0;
        for (demo::DemoQuestion& q : questions) {
            if (q.type != kSubjective) continue;
            ++n;
            q.content += "<P><A href=\"file:///data:myfile/doc;base64," + store::Base64Encode(AttachmentBytes(n)) +
                         "\">" + gbk("练习") + std::to_string(n) + "</A></P><P><A href=\"file:///" +
                         store::AttachmentPathToUrlForm(own_file_) + "\">" + gbk("我的文件") + "</A></P>";
        }
        ASSERT_EQ(n, 2);
        ASSERT_TRUE(demo::WriteExamLibrary(dir_ / demo::kDemoLibraryName, store::BuiltInPassword(), questions));
    }

    // The attachment file of the paper's subjective question `j` (1-based).
    std::string AttachmentOf(int j) {
        const std::vector<std::string> files = session().Slot(kSubjective).AttachmentsOf(j - 1);
        return files.size() == 1 ? files[0] : std::string();
    }

    // Which of the seeded questions (1 or 2) the paper's subjective
    // question `j` is: the paper draws them in any order.
    int SeededNumberOf(int j) {
        const std::string bytes = store::ReadWholeFile(AttachmentOf(j)).value_or("");
        return bytes == AttachmentBytes(1) ? 1 : bytes == AttachmentBytes(2) ? 2 : 0;
    }

    static QString LinkTo(const std::string& file) {
        return QString("a[href$=\"/%1\"]").arg(QFileInfo(QString::fromStdString(file)).fileName());
    }

    // Saves what the menu on the link at `selector` saves to a new file of
    // the chosen folder; its bytes (empty when nothing came).
    std::string SaveFromMenu(platform::BrowserControl* browser, const QString& selector, const std::string& as) {
        const std::string target = chosen_ / as;
        dialogs_.QueueFile(target);
        QMenu* menu = RightClickMenu(*browser, ElementCentre(*browser, selector));
        EXPECT_EQ(MenuEntries(menu), (QStringList{kSaveTarget, kSelectAll})) << selector.toStdString();
        if (!ChooseEntry(menu, kSaveTarget)) return {};
        // The save box comes once the menu has gone.
        for (int i = 0; i < 500 && !store::FileExists(target); ++i) platform::WaitPumping(20000);
        return store::ReadWholeFile(target).value_or("");
    }

    // The menu on the link to the student's own file: no save entry.
    QStringList EntriesOnOwnFile(platform::BrowserControl* browser) {
        QMenu* menu = RightClickMenu(*browser, ElementCentre(*browser, LinkTo(own_file_)));
        const QStringList entries = MenuEntries(menu);
        if (menu != nullptr) menu->close();
        return entries;
    }

    std::string own_file_;
    store::testing::ScratchFolder chosen_{"chosen"};
};

TEST_F(AttachmentSaveTest, TheExamWindowSavesEveryQuestionsAttachment) {
    SeedWithAttachments();
    ASSERT_TRUE(StartExam());
    platform::BrowserControl* browser = window().browser();
    for (int j = 1; j <= 2; ++j) {
        ASSERT_FALSE(AttachmentOf(j).empty()) << j;
        EXPECT_EQ(SaveFromMenu(browser, LinkTo(AttachmentOf(j)), "paper" + std::to_string(j) + ".doc"),
                  AttachmentBytes(SeededNumberOf(j)))
            << j;
    }
    const auto& box = dialogs_.shown().back();
    EXPECT_EQ(box.kind, store::ScriptedDialogs::Kind::kSaveFile);
    EXPECT_EQ(box.start_name, "练习" + std::to_string(SeededNumberOf(2)) + ".doc");
    EXPECT_EQ(EntriesOnOwnFile(browser), QStringList{kSelectAll});
}

TEST_F(AttachmentSaveTest, TheSingleQuestionWindowSavesTheShownQuestionsAttachment) {
    SeedWithAttachments();
    ASSERT_TRUE(StartExam());
    const int first_subjective = session().ObjectiveTotal() + 1;
    program_->current_question_index = first_subjective;
    QuestionWindow* single = program_->OpenQuestionWindow();
    ASSERT_NE(single, nullptr);
    for (int j = 1; j <= 2; ++j) {
        single->question_list()->setCurrentRow(first_subjective + j - 2);
        ASSERT_TRUE(WaitUntil([&] { return single->question_page()->shown(); })) << j;
        EXPECT_EQ(SaveFromMenu(single->browser(), LinkTo(AttachmentOf(j)), "single" + std::to_string(j) + ".doc"),
                  AttachmentBytes(SeededNumberOf(j)))
            << j;
        EXPECT_EQ(EntriesOnOwnFile(single->browser()), QStringList{kSelectAll}) << j;
    }
}

}  // namespace
}  // namespace examdesk
