#include "core/answer_key.h"

#include <gtest/gtest.h>

#include "core/gbk_text.h"
#include "core/question_draft.h"
#include "core/smart_paste.h"
#include "store/gbk.h"
#include "store/scripted_dialogs.h"

namespace qbforge {
namespace {

using store::gbk;

TEST(AnswerKey, EachTypeStoresItsOwnEncoding) {
    struct Case {
        int type;
        std::string key;
        std::string options;
        bool yes;
        StoredKey expected;
    };
    const Case cases[] = {
        {kSingleChoice, "bcd", "4", true, {"B", 4}},
        {kSingleChoice, "", "0", true, {"", 1}},
        {kMultipleChoice, "dbad", "5", true, {"ABD", 5}},
        {kMultipleChoice, "a, c", "4", true, {"AC", 4, ", "}},
        {kMultipleChoice, gbk("c、A"), "4", true, {"AC", 4, gbk("、")}},
        {kMultipleChoice, "", "x", true, {"", 1}},
        // Full-width letters, as a Chinese input method types them.
        {kMultipleChoice, gbk("ＡＣ"), "4", true, {"AC", 4}},
        {kMultipleChoice, gbk("ｃ，Ａ"), "4", true, {"AC", 4, gbk("，")}},
        {kSingleChoice, gbk("Ｂ"), "4", true, {"B", 4}},
        {kSingleChoice, gbk("ｂ"), "4", true, {"B", 4}},
        {kTrueFalse, "whatever", "7", true, {gbk("√"), 2}},
        {kTrueFalse, "", "7", false, {gbk("×"), 2}},
        {kFillIn, "x*y**z*", "9", true, {"x\ty*z\t", 2}},
        {kFillIn, "one", "9", true, {"one", 1}},
        {kFillIn, "", "9", true, {"", 1}},
        {kFillIn, "a**", "9", true, {"a*", 1}},
        {kSubjective, gbk("答案 * 见分析"), "-3", true, {gbk("答案 * 见分析"), 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormaliseKey(c.type, c.key, c.options, c.yes), c.expected)
            << c.type << " " << c.key;
    }
}

// The key box shows a stored key so that saving it again stores it again:
// for a fill-in key a "*" of an answer shows as "**".
TEST(AnswerKey, AFillInKeyShowsAsTypedAndComesBackUnchanged) {
    struct Case {
        std::string stored;
        std::string shown;
    } cases[] = {
        {gbk("屏幕*"), gbk("屏幕**")},
        {"x\ty*z\t", "x*y**z*"},
        {"a*b", "a**b"},
        {"one", "one"},
        {"a\tb", "a*b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyForEditor(kFillIn, c.stored), c.shown) << c.stored;
        EXPECT_EQ(NormaliseKey(kFillIn, c.shown, "4", true).key, c.stored) << c.stored;
    }
    // Other types show TABs as "*" and leave a "*" alone.
    EXPECT_EQ(KeyForEditor(kSubjective, gbk("见\t分析*")), gbk("见*分析*"));
    EXPECT_EQ(KeyForEditor(kMultipleChoice, "AC"), "AC");
}

TEST(AnswerKey, AMultipleChoiceKeyThatLostCharactersIsToldInABox) {
    const StoredKey key = NormaliseKey(kMultipleChoice, "c, a", "4", true);
    EXPECT_EQ(DroppedKeyCharactersText(key),
              "多选题的答案只记选项字母，这些字符没有保存：“,”“ ”\n保存的答案是：AC");
}

TEST(SaveChecks, MissingTitleOptionsAndScoreGetDefaults) {
    store::ScriptedDialogs dialogs;
    QuestionDraft draft;
    draft.title = gbk("　 ");
    draft.option_count = "0";
    draft.value = "-1";
    draft.key = "b";
    int current_type = kMultipleChoice;
    ASSERT_TRUE(CheckAndDefault(draft, current_type, dialogs));
    EXPECT_EQ(draft.title, gbk("无标题"));
    EXPECT_EQ(draft.option_count, "4");
    EXPECT_EQ(draft.value, "2");
    EXPECT_EQ(current_type, kSingleChoice);
    ASSERT_EQ(dialogs.MessageTexts(),
              std::vector<std::string>{"选项个数、标题或分值为空！系统用默认值。"});
    EXPECT_EQ(dialogs.shown()[0].caption, "部分内容没有填写！");
}

TEST(SaveChecks, SubjectiveAndTrueFalseNeedNoKeyAndGetNoBox) {
    for (int type : {kSubjective, kTrueFalse}) {
        store::ScriptedDialogs dialogs;
        QuestionDraft draft;
        draft.checked_type = type;
        draft.title = "";
        int current_type = kSingleChoice;
        EXPECT_TRUE(CheckAndDefault(draft, current_type, dialogs));
        EXPECT_EQ(draft.title, gbk("无标题"));
        EXPECT_EQ(current_type, type);
        EXPECT_TRUE(dialogs.shown().empty());
    }
}

// A choice key that no tick can match is refused with a box that says why;
// every key with an option letter (full-width ones too) is taken.
TEST(SaveChecks, AChoiceKeyThatNamesNoOptionIsRefused) {
    struct Case {
        int type;
        std::string key;
        bool trim;
        const char* refusal;  // the box's text begins so; nullptr: saved
    } cases[] = {
        {kMultipleChoice, gbk("见解析"), true, "多选题的答案要写出正确选项的字母"},
        {kMultipleChoice, " ,", true, "多选题的答案要写出正确选项的字母"},
        {kMultipleChoice, gbk("，、"), true, "多选题的答案要写出正确选项的字母"},
        {kMultipleChoice, gbk("ＡＣ"), true, nullptr},
        {kMultipleChoice, "a, c", true, nullptr},
        {kMultipleChoice, gbk("见解析A"), true, nullptr},
        {kSingleChoice, gbk("见解析"), true, "单选题的答案是正确选项的字母"},
        {kSingleChoice, "1", true, "单选题的答案是正确选项的字母"},
        {kSingleChoice, " B", false, "单选题的答案是正确选项的字母"},  // stored as " "
        {kSingleChoice, " B", true, nullptr},
        {kSingleChoice, gbk("Ｂ"), true, nullptr},
        {kSingleChoice, "b", true, nullptr},
        {kFillIn, gbk("见解析"), true, nullptr},
        {kSubjective, gbk("见解析"), true, nullptr},
    };
    for (const Case& c : cases) {
        store::ScriptedDialogs dialogs;
        QuestionDraft draft;
        draft.checked_type = c.type;
        draft.title = "t";
        draft.key = c.key;
        draft.trim_key = c.trim;
        int current_type = kSingleChoice;
        EXPECT_EQ(CheckAndDefault(draft, current_type, dialogs), c.refusal == nullptr)
            << c.type << " " << c.key;
        if (c.refusal == nullptr) {
            EXPECT_TRUE(dialogs.shown().empty()) << c.key;
            continue;
        }
        ASSERT_EQ(dialogs.shown().size(), 1u) << c.key;
        EXPECT_EQ(dialogs.shown()[0].text.rfind(c.refusal, 0), 0u) << dialogs.shown()[0].text;
        const std::string stored = c.trim ? TrimSpaces(c.key) : c.key;
        EXPECT_NE(dialogs.shown()[0].text.find("“" + store::GbkToUtf8(stored) + "”"),
                  std::string::npos)
            << "the box shows the key: " << dialogs.shown()[0].text;
        EXPECT_EQ(dialogs.shown()[0].caption, kNoOptionLetterCaption);
        EXPECT_EQ(dialogs.shown()[0].style, store::box::kIconError);
    }
    // With no radio checked the type in the editor decides.
    store::ScriptedDialogs dialogs;
    QuestionDraft draft;
    draft.checked_type = 0;
    draft.title = "t";
    draft.key = " ,";
    int current_type = kMultipleChoice;
    EXPECT_FALSE(CheckAndDefault(draft, current_type, dialogs));
    EXPECT_EQ(dialogs.shown().at(0).caption, kNoOptionLetterCaption);
}

TEST(SaveChecks, AMissingKeyStopsTheSave) {
    store::ScriptedDialogs dialogs;
    QuestionDraft draft;
    draft.checked_type = 0;  // no radio checked: the type stays
    draft.title = "t";
    draft.key = gbk("　");
    int current_type = kFillIn;
    EXPECT_FALSE(CheckAndDefault(draft, current_type, dialogs));
    EXPECT_EQ(dialogs.MessageTexts(), std::vector<std::string>{"请准备答案！"});
    EXPECT_EQ(current_type, kFillIn);
}

TEST(SmartPaste, SplitsAtTwoEmptyLines) {
    using Pieces = std::vector<std::string>;
    const std::string sep = "\r\n\r\n\r\n";
    EXPECT_EQ(SplitSmartPaste("one" + sep + "two" + sep), (Pieces{"one", "two"}));
    EXPECT_EQ(SplitSmartPaste("a\r\n\r\n\r\n\r\nb"), (Pieces{"a", "\r\nb"}));
    EXPECT_EQ(SplitSmartPaste("a" + sep + sep + "b"), (Pieces{"a", "", "b"}));
    EXPECT_EQ(SplitSmartPaste(""), Pieces{});
    // A CR that is the second byte of nothing: GBK trail bytes are never
    // control characters, so Chinese text splits where it should.
    EXPECT_EQ(SplitSmartPaste(gbk("第一题") + sep + gbk("第二题")),
              (Pieces{gbk("第一题"), gbk("第二题")}));

    QuestionDraft draft;
    draft.key = draft.value = draft.option_count = "";
    ApplySmartPasteDefaults(draft);
    EXPECT_EQ(draft.key, "A");
    EXPECT_EQ(draft.value, "4");
    EXPECT_EQ(draft.option_count, "4");
}

// A title takes at most 127 bytes of its piece and never ends in half a
// double-byte character: one that 127 bytes would cut is left out whole.
TEST(SmartPaste, ATitleIsCutBetweenCharacters) {
    const std::string ti = gbk("题");  // two bytes
    const struct {
        const char* what;
        std::string piece;
        std::string title;
    } cases[] = {
        {"short", gbk("第一题"), gbk("第一题")},
        {"127 ASCII bytes", std::string(127, 'x'), std::string(127, 'x')},
        {"128 ASCII bytes", std::string(128, 'x'), std::string(127, 'x')},
        {"a character across byte 127", std::string(126, 'x') + ti + "y", std::string(126, 'x')},
        {"a character ending at byte 127", std::string(125, 'x') + ti + "y", std::string(125, 'x') + ti},
        {"Chinese only", [&] { std::string s; for (int i = 0; i < 70; ++i) s += ti; return s; }(),
         [&] { std::string s; for (int i = 0; i < 63; ++i) s += ti; return s; }()},
        {"a lone lead byte at the end", std::string(126, 'x') + "\xB5", std::string(126, 'x') + "\xB5"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SmartPasteTitle(c.piece), c.title) << c.what;
}

// Each piece goes into the editor as the text it is: nothing in it becomes
// an element, and what was copied is what is stored.
TEST(SmartPaste, APieceIsItsTextAsHtml) {
    const std::pair<std::string, std::string> cases[] = {
        {"a<b test one", "a&lt;b test one"},
        {"if a<b and c>d", "if a&lt;b and c&gt;d"},
        {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
        {"&amp; stays &amp;", "&amp;amp; stays &amp;amp;"},
        {"&#20013;", "&amp;#20013;"},
        {gbk("第一题<选>"), gbk("第一题&lt;选&gt;")},
        {"line\r\nbreak", "line\r\nbreak"},
        {"", ""},
    };
    for (const auto& [piece, html] : cases) EXPECT_EQ(SmartPasteHtml(piece), html) << piece;
}

}  // namespace
}  // namespace qbforge
