// A teacher's whole road through the work window: a new bank, a question of
// every type written in the editor (one with a picture, one with an
// attachment), modified, deleted, exported into a new exam library and that
// library encrypted, then opened with the password its settings file holds.
#include <QImage>
#include <QTimer>

#include <map>

#include "core/question_types.h"
#include "store/built_in_password.h"
#include "store/commands.h"
#include "store/exam_settings_file.h"
#include "store/ini_file.h"
#include "store/stored_text_cipher.h"
#include "store/whole_file.h"
#include "tests/core/library_reader.h"
#include "ui/encryption_window.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

// Adds two helpers to the work-window fixture: one drives a modal window from inside its own event
// loop, and one finds list rows by their UTF-8 title.
class TeacherRoadTest : public WorkWindowTest {
protected:
    // Runs `step` on the modal window `T` once it is open, then closes it.
    template <typename T>
    void WhileModal(const std::function<void(T&)>& step) {
        // A zero-delay timer fires only when an event loop runs, and here that is the modal
        // window's loop. WhileModal must therefore be called before the click that opens the
        // window. The window is looked up with findChild, so it has to be a child of the work
        // window. A failed ASSERT here leaves only the lambda, not the test.
        QTimer::singleShot(0, &window(), [this, step] {
            T* modal = window().findChild<T*>();
            ASSERT_NE(modal, nullptr);
            step(*modal);
            modal->close();
        });
    }

    // List cells hold GBK bytes, so the title is converted to UTF-8 before it is compared with the
    // test's literals.
    std::string RowTitle(int row) {
        return store::GbkToUtf8(window().lists->list->CellGbk(row, QuestionList::kTitleColumn));
    }
    // Scans the rows in order and returns the first row whose title matches. It returns -1 when no
    // row matches.
    int RowOfTitle(const char* title) {
        for (int row = 0; row < window().lists->list->RowCount(); ++row) {
            if (RowTitle(row) == title) return row;
        }
        return -1;
    }
};

TEST_F(TeacherRoadTest, FromNewBankToEncryptedLibrary) {
    WorkWindow& w = window();

    // A new bank, opened when asked.
    const std::string bank_path = Path("math.tk");
    // The queued file answers the file dialog that 新建 opens, so the bank is created at bank_path
    // without any input from a person.
    dialogs_.QueueFile(bank_path);
    w.search->new_bank->click();
    ASSERT_TRUE(w.session().bank.IsConnected());
    EXPECT_EQ(w.windowTitle(), U("当前数据库为：") + QString::fromStdString(bank_path));
    EXPECT_EQ(w.StatusText(0), w.windowTitle());
    EXPECT_EQ(w.lists->list->RowCount(), 0);

    // A question of every type.
    InsertQuestion(kSingleChoice, "单选一", "b", U("<p>1+1=? A.1 B.2</p>"));
    EXPECT_EQ(Texts().back(), "题目入库完毕！");

    // Writes a real 6×4 PNG to disk, so the editor has an actual picture file to embed.
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const std::string picture_path = Path("figure.png");
    ASSERT_TRUE(picture.save(QString::fromStdString(picture_path), "PNG"));
    ChooseType(kMultipleChoice);
    w.editor->title->setText(U("多选二"));
    w.editor->key->setText(U("dba"));
    TypeContent(U("<p>Which are even?</p>"));
    dialogs_.QueueFile(picture_path);
    // This toolbar action asks for a file and receives picture_path from the queue. The body then
    // holds an IMG tag that points at that local path.
    w.editor->toolbar->Button(26)->trigger();
    EXPECT_TRUE(BodyHtml().contains(U("<IMG src=\"") + QString::fromStdString(picture_path)));
    w.editor->insert->click();

    ChooseType(kTrueFalse);
    // For true/false questions the key box is hidden, and the answer comes from the yes/no buttons
    // instead.
    EXPECT_FALSE(w.editor->key->isVisibleTo(&w));
    w.editor->title->setText(U("判断三"));
    w.editor->no->click();
    TypeContent(U("<p>2 is odd.</p>"));
    w.editor->insert->click();

    InsertQuestion(kFillIn, "填空四", "x*y", U("<p>__ and __</p>"));

    const std::string attachment_path = Path("notes.txt");
    store::WriteWholeFile(attachment_path, "attachment bytes");
    ChooseType(kSubjective);
    w.editor->title->setText(U("主观五"));
    TypeContent(U("<p>Explain: </p>"));
    dialogs_.QueueFile(attachment_path);
    // The queued input answers the caption prompt; that caption then becomes the anchor text of
    // the attachment link.
    dialogs_.QueueInput("资料");
    w.editor->toolbar->Button(36)->trigger();
    EXPECT_TRUE(BodyHtml().contains(U(">资料</A>")));
    w.editor->insert->click();

    // In the list, newest first, unticked.
    ASSERT_EQ(w.lists->list->RowCount(), 5);
    // The list shows the newest question first: the fifth insert is row 0, the first insert is row
    // 4, and row 2 is the third insert, 判断三.
    EXPECT_EQ(RowTitle(0), "主观五");
    EXPECT_EQ(RowTitle(4), "单选一");
    EXPECT_FALSE(w.lists->list->IsTicked(0));
    EXPECT_EQ(store::GbkToUtf8(w.lists->list->CellGbk(2, QuestionList::kTypeColumn)), "判断题");

    // A search lists the same five, ticked.
    w.search->query->click();
    ASSERT_EQ(w.lists->list->RowCount(), 5);
    EXPECT_TRUE(w.lists->list->IsTicked(0));

    // Modify the single-choice question.
    SelectRow(RowOfTitle("单选一"));
    EXPECT_EQ(w.editor->title->text(), U("单选一"));
    // The key was typed as "b" and comes back upper-cased after its round trip through the bank.
    EXPECT_EQ(w.editor->key->text(), U("B"));
    w.editor->title->setText(U("单选一（改）"));
    w.editor->modify->click();
    EXPECT_EQ(Texts().back(), "题目入库完毕！");
    EXPECT_GE(RowOfTitle("单选一（改）"), 0);

    // Delete the fill-in question.
    SelectRow(RowOfTitle("填空四"));
    w.editor->remove->click();
    EXPECT_EQ(RowOfTitle("填空四"), -1);
    EXPECT_EQ(w.lists->list->RowCount(), 4);
    // After a delete the number box is emptied, so no question stays loaded in the editor.
    EXPECT_TRUE(w.editor->number->text().isEmpty());

    // Export everything into a new exam library.
    dialogs_.Clear();
    const std::string library = Path("math.edb");
    dialogs_.QueueFile(library);
    w.exports->start->click();
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "恭喜你，成功的完成了任务。目标文件是：" + library);
    // rfind(prefix, 0) == 0 checks that the text starts with the prefix.
    EXPECT_EQ(texts[1].rfind("把导出后产生的.edb/.edt/.ini文件复制到", 0), 0u);
    EXPECT_FALSE(w.lists->progress->isVisible());
    // value_or("") turns a missing settings file into a failed comparison rather than an
    // exception.
    EXPECT_EQ(store::ReadWholeFile(store::ExamSettingsFileName(library)).value_or(""),
              store::ExamSettingsTemplate());
    // The export is readable with the built-in password, so a new library is left under that
    // password.
    const auto records = ReadLibrary(library, store::BuiltInPassword());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 4u);
    std::map<std::string, ExportedRecord> by_title;
    // Records are keyed by their UTF-8 title. If a title were missing, the lookups below would
    // insert an empty record and fail the comparison instead of crashing. 填空四 is checked only with
    // count, so no record is inserted for it.
    for (const ExportedRecord& r : *records) by_title[store::GbkToUtf8(r.title)] = r;
    EXPECT_EQ(by_title["单选一（改）"].key, "B");
    // The key typed as "dba" is stored upper-cased and sorted, as "ABD".
    EXPECT_EQ(by_title["多选二"].key, "ABD");
    // The picture is embedded as a base64 data URI, so the library no longer depends on figure.png
    // being on disk.
    EXPECT_NE(by_title["多选二"].content.find("<IMG src=\"data:image/png;base64,"), std::string::npos);
    EXPECT_EQ(by_title["判断三"].key, store::gbk("×"));
    EXPECT_EQ(by_title["判断三"].keycount, 2);
    EXPECT_NE(by_title["主观五"].content.find("<A href=\"file:///data:myfile/txt;base64,"),
              std::string::npos);
    EXPECT_EQ(by_title.count("填空四"), 0u);

    // Encrypt it in the encryption window.
    dialogs_.Clear();
    QString shown_password;
    // This must be set up before the encrypt click, because that click opens the modal window
    // whose loop runs the step.
    WhileModal<EncryptionWindow>([&](EncryptionWindow& e) {
        e.file_name->setText(QString::fromStdString(library));
        e.ok->click();
        // The password text is read after ok is clicked, so it holds what the window shows once
        // the encryption is done.
        shown_password = e.password->text();
    });
    w.exports->encrypt->click();
    EXPECT_EQ(Texts().back().rfind("加密成功", 0), 0u);
    // Encryption leaves three new files beside the original, each named with "(new)": the .edb,
    // the .EDT and the settings file.
    const std::string copy = Path("math(new).edb");
    for (const char* name : {"math(new).edb", "math(new).EDT", "math(new)_考试设置.ini"}) {
        EXPECT_TRUE(store::FileExists(Path(name))) << name;
    }
    const std::string enciphered = store::ReadIniString(store::ExamSettingsFileName(copy),
                                                        store::gbk("一般设置"), store::gbk("数据库密码"));
    ASSERT_FALSE(enciphered.empty());
    // The window shows the enciphered form that is stored in the copy's settings file, not the
    // deciphered password.
    EXPECT_EQ(shown_password, U("当前数据库密码为：") + QString::fromStdString(enciphered));

    // The copy opens only with its own password, deciphered from the settings.
    EXPECT_FALSE(ReadLibrary(copy, store::BuiltInPassword()).has_value());
    // The stored password is enciphered under the built-in password. Deciphering it gives the
    // password that opens the copy.
    const std::string own = store::DesDecipherText(enciphered, store::BuiltInPassword());
    const auto encrypted = ReadLibrary(copy, own);
    ASSERT_TRUE(encrypted.has_value());
    EXPECT_EQ(encrypted->size(), 4u);
}

}  // namespace
}  // namespace qbforge::testing
