/*
 * Turns what the editor's boxes hold into the stored key and keycount for each question type. It
 * also writes a fill-in key back in the form NormaliseKey reads. Key text is walked one GBK
 * character at a time, so two-byte characters are never split. DroppedKeyCharactersText reports,
 * in UTF-8, what the multiple-choice split discarded.
 */
#include "core/answer_key.h"

#include <algorithm>

#include "core/gbk_text.h"
#include "core/question_types.h"
#include "core/text_numbers.h"
#include "store/gbk.h"
#include "store/option_letters.h"

namespace qbforge {
namespace {

// A count below 1 becomes 1.
int32_t OptionCount(std::string_view text) { return std::max(IntegerValue(text), int32_t{1}); }

int32_t BlankCount(std::string_view key) {
    std::vector<std::string> pieces = SplitGbk(key, "\t");
    return std::max(static_cast<int32_t>(pieces.size()), int32_t{1});
}

}  // namespace

StoredKey NormaliseKey(int type, std::string_view key_text, std::string_view option_count_text,
                       bool yes_checked) {
    switch (type) {
        case kSingleChoice: {
            // A full-width first letter is stored as the letter it is, never
            // as the first half of its two bytes.
            const char letter =
                key_text.empty() ? '\0'
                                 : store::OptionLetterOf(key_text.substr(0, GbkCharLength(key_text, 0)));
            return {letter != '\0' ? std::string(1, letter) : UpperAscii(key_text).substr(0, 1),
                    OptionCount(option_count_text)};
        }
        case kMultipleChoice: {
            store::OptionLetterSplit split = store::SplitOptionLetters(key_text);
            return {std::move(split.letters), OptionCount(option_count_text),
                    std::move(split.others)};
        }
        case kTrueFalse:
            return {store::gbk(yes_checked ? "√" : "×"), 2};
        case kFillIn: {
            // Stars become TABs first, then each doubled TAB becomes a star again: "a**b*c"
            // becomes "a\t\tb\tc" and then "a*b\tc", which is two blanks.
            const std::string key = ReplaceAllGbk(ReplaceAllGbk(key_text, "*", "\t"), "\t\t", "*");
            return {key, BlankCount(key)};
        }
        default:
            return {std::string(key_text), OptionCount(option_count_text)};
    }
}

std::string DroppedKeyCharactersText(const StoredKey& key) {
    std::string quoted;
    // Stepping by GbkCharLength keeps each two-byte character whole, both inside its own quotes
    // and in the UTF-8 conversion.
    for (size_t pos = 0; pos < key.dropped.size();) {
        const size_t length = GbkCharLength(key.dropped, pos);
        quoted += "“" + store::GbkToUtf8(key.dropped.substr(pos, length)) + "”";
        pos += length;
    }
    return "多选题的答案只记选项字母，这些字符没有保存：" + quoted + "\n保存的答案是：" +
           store::GbkToUtf8(key.key);
}

std::string KeyForEditor(int type, std::string_view stored_key) {
    // The steps run in the reverse order of NormaliseKey's: stars are doubled before TABs turn
    // into stars, so "a*b\tc" shows as "a**b*c". In the other order the new stars would be doubled
    // too.
    if (type == kFillIn) return ReplaceAllGbk(ReplaceAllGbk(stored_key, "*", "**"), "\t", "*");
    return ReplaceAllGbk(stored_key, "\t", "*");
}

}  // namespace qbforge
