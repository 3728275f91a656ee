// 窗口_加密考试库 on its own: its controls, the file chosen by browsing or
// dropping, and the boxes of an encryption that cannot run.
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "store/built_in_password.h"
#include "store/exam_library.h"
#include "store/fake_random_source.h"
#include "store/random_source.h"
#include "store/whole_file.h"
#include "ui/encryption_window.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

// Each test gets a fresh window. Members are built in the order they are declared, so dialogs_
// exists before scoped_ is given it, and folder_ exists before window_ takes its path.
class EncryptionWindowTest : public ::testing::Test {
protected:
    EncryptionWindowTest()
        : scoped_(dialogs_), window_(store::BuiltInPassword(), folder_.path()) {}

    // Answers and records the boxes and file dialogs. QueueFile sets the next file dialog's
    // answer, and shown() lists what was asked.
    store::ScriptedDialogs dialogs_;
    platform::ScopedDialogs scoped_;
    store::testing::ScratchFolder folder_;
    EncryptionWindow window_;
};

TEST_F(EncryptionWindowTest, HasItsDesignedControls) {
    EXPECT_EQ(window_.objectName(), U("窗口_加密考试库"));
    // The expected size works out to 459 by 256.
    EXPECT_EQ(window_.size(), QSize(465 - 6, 288 - 32));
    EXPECT_EQ(window_.browse->objectName(), U("按钮_打开文件"));
    EXPECT_EQ(window_.browse->text(), U("浏览"));
    EXPECT_EQ(window_.ok->objectName(), U("按钮_ok"));
    EXPECT_EQ(window_.ok->text(), U("加密"));
    EXPECT_EQ(window_.quit->text(), U("退出"));
    EXPECT_EQ(window_.file_name->objectName(), U("编辑框_文件名"));
    EXPECT_TRUE(window_.file_name->text().isEmpty());
    EXPECT_EQ(window_.password->objectName(), U("编辑框_pw"));
    EXPECT_NE(window_.findChild<QObject*>(U("拖放对象1")), nullptr);
    EXPECT_TRUE(window_.acceptDrops());
}

TEST_F(EncryptionWindowTest, TakesTheFirstDroppedLibraryOrTheBrowsedOne) {
    // Only the first line of the dropped text counts, and its extension comes out as ".EDB":
    // "/t/q.EDT" shows as "/t/q.EDB".
    window_.TakeDroppedLibrary(U("/t/q.EDT\r\n/t/other.edb"));
    EXPECT_EQ(window_.file_name->text(), U("/t/q.EDB"));
    // A ".tk" drop is ignored, so the earlier name stays.
    window_.TakeDroppedLibrary(U("/t/bank.tk"));
    EXPECT_EQ(window_.file_name->text(), U("/t/q.EDB"));

    // A real drop on the window reaches the same handler.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/t/拖入.edb")});
    // The enter event goes first, as in a real drag, before the drop event is sent to the same
    // window.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window_, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window_, &drop);
    EXPECT_EQ(window_.file_name->text(), U("/t/拖入.EDB"));

    // The next file dialog answers with this path; the later click has nothing queued and counts
    // as cancelled.
    dialogs_.QueueFile(folder_.Path("chosen.edb"));
    window_.browse->click();
    EXPECT_EQ(window_.file_name->text(), QString::fromStdString(folder_.Path("chosen.edb")));
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].text, "打开存在的考试库文件");
    // Description and pattern alternate, separated by "|".
    EXPECT_EQ(dialogs_.shown()[0].filter, "考试库文件（*.edb）|*.edb|*.*|*.*");
    window_.browse->click();  // cancelled: nothing changes
    EXPECT_EQ(window_.file_name->text(), QString::fromStdString(folder_.Path("chosen.edb")));
}

TEST_F(EncryptionWindowTest, MissingUnopenableAndAlreadyEncryptedLibrariesAreRefused) {
    // A name whose file does not exist is refused before anything is opened.
    window_.file_name->setText(QString::fromStdString(folder_.Path("none.edb")));
    window_.ok->click();
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].text, "文件[" + folder_.Path("none.edb") + "]不存在！请检查后再输入！");
    EXPECT_EQ(dialogs_.shown()[0].caption, "文件不存在！");

    dialogs_.Clear();
    // The file exists but is not a library, so the opening step fails and no password is shown.
    store::WriteWholeFile(folder_.Path("junk.edb"), "not a library");
    window_.file_name->setText(QString::fromStdString(folder_.Path("junk.edb")));
    window_.ok->click();
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].caption, "考试库打开失败！");
    EXPECT_TRUE(window_.password->text().isEmpty());

    // Encrypted once; the second run finds the copies and is refused: the
    // window keeps the password the written files have.
    dialogs_.Clear();
    const std::string library = folder_.Path("q.edb");
    // Creates a real library under the built-in password, which the window opens.
    ASSERT_TRUE(store::CreateExamLibrary(library, store::BuiltInPassword()));
    window_.file_name->setText(QString::fromStdString(library));
    window_.ok->click();
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].caption, "加密成功");
    // Kept so the refused second run can be checked against it.
    const QString first = window_.password->text();
    EXPECT_TRUE(first.startsWith(U("当前数据库密码为：")));
    dialogs_.Clear();
    // Same file name again: the copies written by the first run now exist.
    window_.ok->click();
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].caption, "文件已经存在！无法继续处理！");
    EXPECT_EQ(window_.password->text(), first);
}

// While the success box is up, 编辑框_pw already shows that run's password;
// a refused run leaves the password of the files written before.
TEST_F(EncryptionWindowTest, ThePasswordBoxShowsOnlyAPasswordThatAFileHas) {
    // Records what the password box shows at the moment each box appears, then answers as
    // ScriptedDialogs does.
    struct PasswordAtEachBox : store::ScriptedDialogs {
        const QLineEdit* password = nullptr;
        std::vector<QString> seen;
        int Message(const std::string& text, const std::string& caption, int style, int timeout_ms) override {
            seen.push_back(password->text());
            return ScriptedDialogs::Message(text, caption, style, timeout_ms);
        }
    } boxes;
    // Must be set before any box appears, since Message reads through this pointer.
    boxes.password = window_.password;
    // Installed after the fixture's scoped_, and the test expects both boxes to reach this
    // recorder instead.
    const platform::ScopedDialogs use_boxes(boxes);
    // Fixed random values stand in for the real source while use_random lives, so both runs draw
    // from a known sequence.
    store::FakeRandomSource random({24680, 13579});
    const store::ScopedRandomSource use_random(random);

    const std::string library = folder_.Path("q.edb");
    ASSERT_TRUE(store::CreateExamLibrary(library, store::BuiltInPassword()));
    window_.file_name->setText(QString::fromStdString(library));
    window_.ok->click();  // encrypted
    // The second click is refused, so seen[1] shows what the refusal left in the box.
    window_.ok->click();  // refused: the copies exist
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].caption, "文件已经存在！无法继续处理！");
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_TRUE(boxes.seen[0].startsWith(U("当前数据库密码为：")));
    EXPECT_EQ(boxes.seen[1], boxes.seen[0]);
    EXPECT_EQ(window_.password->text(), boxes.seen[0]);
    const std::string settings =
        store::ReadWholeFile(folder_.Path("q(new)_考试设置.ini")).value_or("");
    // Strips the fixed prefix so only the password itself is looked for in the written settings.
    const QString shown = window_.password->text().mid(U("当前数据库密码为：").size());
    EXPECT_NE(settings.find(shown.toStdString()), std::string::npos);
}

}  // namespace
}  // namespace qbforge::testing
