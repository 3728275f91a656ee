/*
 * Checks the start window's path from a program folder to a running exam, each test building a
 * fresh program over the fixture's folder with MakeProgram and then calling OpenStartWindow. The
 * fixture records exit codes, boxes shown and addresses opened, so each outcome is read back from
 * those records rather than from the screen. Libraries come from the demo library writer, cut to
 * three questions and paired with a settings file. The cases cover an empty folder, listing and
 * drops, opening by password, a damaged library, double clicks and a second running copy.
 */
#include "ui/start_window.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "demo_library.h"
#include "platform/single_instance.h"
#include "store/built_in_password.h"
#include "store/database_error.h"
#include "store/exam_settings_file.h"
#include "store/gbk.h"
#include "store/ini_file.h"
#include "store/stored_text_cipher.h"
#include "store/whole_file.h"
#include "tests/ui/support/exam_fixture.h"
#include "ui/exam_window.h"

// The one test source that carries the address catcher's meta-object.
#include "support/moc_opened_addresses.cpp"

namespace examdesk {
namespace {

using testing::ExamFixture;
using testing::WaitUntil;

class StartWindowTest : public ExamFixture {
protected:
    // Gives each row's column 0 in the list's own order.
    std::vector<std::string> RowTexts() const {
        std::vector<std::string> texts;
        QTreeWidget* list = program_->start_window()->library_list();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            texts.push_back(list->topLevelItem(i)->text(0).toStdString());
        }
        return texts;
    }

    // A library of three questions protected with `password`, with the
    // settings file written from the template.
    std::string MakeLibrary(const std::string& name, const std::string& password) {
        std::vector<demo::DemoQuestion> questions = demo::DemoQuestions();
        // Keeps only the first three demo questions.
        questions.resize(3);
        const std::string path = dir_ / name;
        EXPECT_TRUE(demo::WriteExamLibrary(path, password, questions));
        EXPECT_TRUE(store::EnsureExamSettingsFile(path));
        return path;
    }

    // The exam window exists only once a library has opened.
    bool Started() const { return program_->exam_window() != nullptr; }
};

TEST_F(StartWindowTest, FreshFolderWritesServerIniAndEndsWithTheNoLibraryBox) {
    MakeProgram().OpenStartWindow();
    ASSERT_TRUE(WaitUntil([&] { return !exit_codes_.empty(); }));
    EXPECT_EQ(exit_codes_, std::vector<int>{0});
    const auto* box = FindBox("未发现考试库！");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->style, store::box::kIconError);
    EXPECT_EQ(box->text,
              "当前文件夹下没有考试库，也没有网络考试服务器运行！请复制考试库（有时候包括.edb及.edt）"
              "到当前程序文件夹下。");
    const auto ini = store::ReadWholeFile(dir_ / "server.ini");
    ASSERT_TRUE(ini);
    // The file's exact size is checked, not its contents.
    EXPECT_EQ(ini->size(), 169u);
    EXPECT_FALSE(Started());
}

TEST_F(StartWindowTest, ListsLibrariesInAnyCaseAndTakesDropsButStartsNothingByItself) {
    // Each file holds only "x", so the library list is read from the names alone: upper and lower
    // case count, while a trailing ".bak" and other extensions do not.
    for (const char* name : {"A.EDB", "b.edb", "x.edb.bak", "notes.txt"}) std::ofstream(dir_ / name) << "x";
    MakeProgram().OpenStartWindow();
    ASSERT_TRUE(WaitUntil([&] { return program_->start_window()->library_list()->topLevelItemCount() > 0; }));
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{dir_ / "A.EDB", dir_ / "b.edb"}));

    // Files dropped over the list reach the window's drop target.
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile("/elsewhere/lib.edt"),
                     QUrl::fromLocalFile("/elsewhere/readme.txt")});
    QWidget* list = program_->start_window()->library_list()->viewport();
    // The enter is sent before the drop, as in a real drag.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &drop);
    // A dropped companion file shows up as the path of its library, with an upper-case EDB ending;
    // readme.txt adds no row, so the count goes from two to three.
    EXPECT_EQ(RowTexts().back(), "/elsewhere/lib.EDB");
    EXPECT_EQ(RowTexts().size(), 3u);

    // With nothing selected, the start button shows a box and leaves the program running.
    program_->start_window()->library_list()->clearSelection();
    program_->start_window()->start_button()->click();
    EXPECT_TRUE(BoxShown("你没有选择项目！"));
    EXPECT_TRUE(exit_codes_.empty());
    EXPECT_FALSE(Started());
}

TEST_F(StartWindowTest, TheOnlyLibraryStartsWithoutAClick) {
    std::string error;
    ASSERT_TRUE(demo::SeedDemoFolder(dir_.path(), error)) << error;
    MakeProgram().OpenStartWindow();
    // The only library opens on its own, and the start window is gone once the exam starts.
    ASSERT_TRUE(WaitUntil([&] { return Started() && program_->start_window() == nullptr; }));
    const ExamSession& session = program_->session();
    EXPECT_EQ(session.library_path, dir_ / demo::kDemoLibraryName);
    EXPECT_EQ(session.library_password_in_use, store::BuiltInPassword());
    // 30 * 60 is 1800 seconds.
    EXPECT_EQ(session.seconds_left, 30 * 60);
    EXPECT_EQ(session.Slot(kSingleChoice).question_count, 6);
    EXPECT_TRUE(exit_codes_.empty());
}

TEST_F(StartWindowTest, LibraryWithItsOwnPasswordOpensThroughItsSettingsFile) {
    const std::string library = MakeLibrary("own.edb", "own-secret");
    // The library's own password is stored in its settings file, enciphered by DesEncipherBytes
    // with the built-in password.
    ASSERT_TRUE(store::WriteIniString(
        store::ExamSettingsFileName(library), store::gbk("一般设置"), store::gbk("数据库密码"),
        store::DesEncipherBytes("own-secret", store::BuiltInPassword())));
    MakeProgram().OpenStartWindow();
    ASSERT_TRUE(WaitUntil([&] { return Started(); }));
    EXPECT_EQ(program_->session().library_password_in_use, "own-secret");
    EXPECT_TRUE(exit_codes_.empty());
}

TEST_F(StartWindowTest, LibraryThatOpensWithNeitherPasswordEndsWithTheSettingsFileOpened) {
    const std::string library = MakeLibrary("locked.edb", "nobody-knows");
    MakeProgram().OpenStartWindow();
    ASSERT_TRUE(WaitUntil([&] { return !exit_codes_.empty(); }));
    EXPECT_EQ(exit_codes_, std::vector<int>{0});
    const auto* box = FindBox("非法错误！");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "非法错误，考试库配置文件有问题！");
    EXPECT_EQ(box->style, store::box::kIconError);
    // opened_ records each address the program asks to open; here it holds exactly one, the
    // settings file.
    ASSERT_EQ(opened_.opened.size(), 1u);
    EXPECT_EQ(opened_.opened[0].toLocalFile().toStdString(), store::ExamSettingsFileName(library));
    EXPECT_FALSE(Started());
}

// Damage is not the settings file's fault: the engine's reason and the
// library's name, no editor, and the student may choose another library.
TEST_F(StartWindowTest, ALibraryThatCannotBeOpenedNamesTheEnginesReasonAndStaysForAnotherChoice) {
    const std::string broken = MakeLibrary("broken.edb", store::BuiltInPassword());
    MakeLibrary("good.edb", store::BuiltInPassword());
    // Removing the companion ".EDT" file makes opening fail with the engine's kMemoOpenFailed
    // reason.
    std::filesystem::remove(dir_ / "broken.EDT");
    MakeProgram().OpenStartWindow();
    QTreeWidget* list = program_->start_window()->library_list();
    ASSERT_TRUE(WaitUntil([&] { return list->topLevelItemCount() == 2; }));
    // The rows' order is not assumed, so the broken row is found by its text.
    for (int i = 0; i < 2; ++i) {
        if (list->topLevelItem(i)->text(0).toStdString() == broken) {
            list->setCurrentItem(list->topLevelItem(i));
        }
    }
    program_->start_window()->start_button()->click();
    const auto* box = FindBox("考试库错误！");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "考试库【" + broken + "】无法打开：" +
                             store::GbkToUtf8(store::GetDatabaseErrorText(store::dberr::kMemoOpenFailed)));
    EXPECT_EQ(box->style, store::box::kIconError);
    EXPECT_FALSE(BoxShown("非法错误！"));
    EXPECT_TRUE(opened_.opened.empty());
    EXPECT_TRUE(exit_codes_.empty());
    EXPECT_FALSE(Started());
    ASSERT_NE(program_->start_window(), nullptr);
    EXPECT_TRUE(program_->start_window()->isVisible());
}

// The list's double click runs StartSelectedEntry wherever it falls: below
// the rows (where the press has taken the selection away) it says that
// nothing is chosen, on a row it starts that row.
TEST_F(StartWindowTest, DoubleClickOnTheListStartsTheSelectedEntryOrSaysNoneIsChosen) {
    MakeLibrary("one.edb", store::BuiltInPassword());
    const std::string two = MakeLibrary("two.edb", store::BuiltInPassword());
    MakeProgram().OpenStartWindow();
    QTreeWidget* list = program_->start_window()->library_list();
    ASSERT_TRUE(WaitUntil([&] { return list->topLevelItemCount() == 2; }));
    QTreeWidgetItem* row_two = list->topLevelItem(0)->text(0).toStdString() == two
                                   ? list->topLevelItem(0)
                                   : list->topLevelItem(1);
    // The point is 20 pixels below the second row; the two asserts that follow make sure it is
    // still inside the viewport and falls on no row.
    const QRect last_row = list->visualItemRect(list->topLevelItem(1));
    const QPoint below(last_row.left() + 10, last_row.bottom() + 20);
    ASSERT_LT(below.y(), list->viewport()->height());
    ASSERT_EQ(list->itemAt(below), nullptr);

    // A press below the rows leaves nothing selected, so the double click finds no entry.
    list->clearSelection();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, below);
    EXPECT_TRUE(BoxShown("你没有选择项目！"));
    EXPECT_FALSE(Started());

    // Making row_two current does what an earlier single click would have done.
    list->setCurrentItem(row_two);  // chosen by a click before
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                       list->visualItemRect(row_two).center());
    ASSERT_TRUE(WaitUntil([&] { return Started(); }));
    EXPECT_EQ(program_->session().library_path, two);
}

// Holding the single-instance lock from this process makes the program behave as a second copy.
TEST_F(StartWindowTest, SecondCopyShowsTheTimedBoxAndEnds) {
    // Another copy holds the program's lock.
    const int lock = ::open(platform::SingleInstanceLockPath(instance_name_).c_str(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    // LOCK_NB makes the test fail at once, instead of waiting, if the lock is already held.
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    // OpenStartWindow returns with the exit already recorded, so the checks that follow need no
    // wait.
    MakeProgram().OpenStartWindow();
    ::close(lock);
    EXPECT_EQ(exit_codes_, std::vector<int>{0});
    const auto* box = FindBox("已经有程序在运行！");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "程序已经运行，请不要重复！");
    // This box closes by itself after 4000 ms.
    EXPECT_EQ(box->timeout_ms, 4000);
    EXPECT_EQ(box->style, store::box::kOk);
    // The start window was made but is never shown.
    EXPECT_FALSE(program_->start_window()->isVisible());
}

}  // namespace
}  // namespace examdesk
