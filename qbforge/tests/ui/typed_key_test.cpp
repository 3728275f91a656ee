// Keys as the teacher types them in the editor's key box: characters GBK
// cannot hold are kept (as the exam client keeps a student's answer), and
// choice keys are option letters, full-width ones too.
#include <map>

#include "core/question_draft.h"
#include "core/question_loading.h"
#include "core/question_types.h"
#include "platform/gbk_qt.h"
#include "store/built_in_password.h"
#include "tests/core/bank_fixture.h"
#include "tests/core/library_reader.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

class TypedKeyTest : public WorkWindowTest {};

// Typed in the editor, saved, shown again and exported: the library holds
// exactly the bytes the exam client makes of a student typing the same key.
TEST_F(TypedKeyTest, FillInKeysKeepSubscriptsAndSuperscriptsIntoTheExportedLibrary) {
    OpenNewBank("keys.tk");
    const char* const keys[] = {"H\u2082O", "x\u00B2+1", "1.5m\u00B3", "H\u2082O*1.5m\u00B3"};
    std::map<std::string, std::string> number_of;
    for (const char* key : keys) {
        dialogs_.Clear();
        const std::string number = InsertQuestion(kFillIn, "fill-in", key, U("<p>q</p>"));
        ASSERT_FALSE(number.empty()) << key;
        // Nothing to be told: every character is kept.
        EXPECT_EQ(Texts(), std::vector<std::string>{"题目入库完毕！"}) << key;
        number_of[key] = number;
    }
    const auto stored = LoadQuestion(window().session().bank, testing::RowOf(window().session().bank, number_of["H\u2082O"]));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->key, "H&#8322;O");

    // Shown again as typed; saved again unchanged, the key stays.
    for (const char* key : keys) {
        SelectRow(RowOf(number_of[key]));
        EXPECT_EQ(window().editor->key->text(), U(key));
        EXPECT_FALSE(window().EditorModified()) << key;
    }

    dialogs_.Clear();
    const std::string library = Path("keys.edb");
    dialogs_.QueueFile(library);
    window().exports->start->click();
    const auto records = ReadLibrary(library, store::BuiltInPassword());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 4u);
    std::map<std::string, ExportedRecord> by_number;
    for (const ExportedRecord& r : *records) by_number[r.number] = r;
    for (const char* key : {"H\u2082O", "x\u00B2+1", "1.5m\u00B3"}) {
        const ExportedRecord& r = by_number[number_of[key]];
        EXPECT_EQ(r.key, platform::TypedToGbk(U(key))) << key;
        EXPECT_EQ(r.keycount, 1) << key;
    }
    const ExportedRecord& two = by_number[number_of["H\u2082O*1.5m\u00B3"]];
    EXPECT_EQ(two.key, platform::TypedToGbk(U("H\u2082O")) + "\t" + platform::TypedToGbk(U("1.5m\u00B3")));
    EXPECT_EQ(two.keycount, 2);
}

TEST_F(TypedKeyTest, ChoiceKeysAreOptionLettersFullWidthOnesToo) {
    OpenNewBank("choice.tk");
    const struct {
        int type;
        const char* key;
        const char* stored;  // nullptr: refused
    } cases[] = {
        {kMultipleChoice, "\uFF21\uFF23", "AC"},  // ＡＣ
        {kMultipleChoice, "\uFF43\uFF41", "AC"},  // ｃａ
        {kSingleChoice, "\uFF22", "B"},           // Ｂ
        {kMultipleChoice, "见解析", nullptr},
        {kMultipleChoice, ",;", nullptr},
        {kSingleChoice, "见解析", nullptr},
    };
    for (const auto& c : cases) {
        dialogs_.Clear();
        const int rows = window().lists->list->RowCount();
        const std::string number = InsertQuestion(c.type, "t", c.key, U("<p>q</p>"));
        if (c.stored == nullptr) {
            EXPECT_EQ(window().lists->list->RowCount(), rows) << c.key;
            ASSERT_EQ(dialogs_.shown().size(), 1u) << c.key;
            EXPECT_EQ(dialogs_.shown()[0].caption, kNoOptionLetterCaption);
            EXPECT_NE(dialogs_.shown()[0].text.find(std::string("“") + c.key + "”"), std::string::npos)
                << dialogs_.shown()[0].text;
            EXPECT_EQ(window().editor->key->text(), U(c.key)) << "the key stays to be changed";
            continue;
        }
        EXPECT_EQ(Texts(), std::vector<std::string>{"题目入库完毕！"}) << c.key;
        const auto stored = LoadQuestion(window().session().bank, testing::RowOf(window().session().bank, number));
        ASSERT_TRUE(stored) << c.key;
        EXPECT_EQ(stored->key, c.stored) << c.key;
    }
}

}  // namespace
}  // namespace qbforge::testing
