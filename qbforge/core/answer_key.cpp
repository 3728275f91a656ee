#include "core/answer_key.h"

#include <algorithm>
#include <set>

#include "core/gbk_text.h"
#include "core/question_types.h"
#include "core/text_numbers.h"
#include "store/gbk.h"

namespace qbforge {
namespace {

int32_t OptionCount(std::string_view text) { return std::max(IntegerValue(text), int32_t{1}); }

std::string DistinctSortedBytes(std::string_view text) {
    std::set<unsigned char> bytes(text.begin(), text.end());
    return std::string(bytes.begin(), bytes.end());
}

int32_t BlankCount(std::string_view key) {
    std::vector<std::string> pieces = SplitGbk(key, "\t");
    return std::max(static_cast<int32_t>(pieces.size()), int32_t{1});
}

}  // namespace

StoredKey NormaliseKey(int type, std::string_view key_text, std::string_view option_count_text,
                       bool yes_checked) {
    switch (type) {
        case kSingleChoice:
            return {UpperAscii(key_text).substr(0, 1), OptionCount(option_count_text)};
        case kMultipleChoice:
            return {DistinctSortedBytes(UpperAscii(key_text)), OptionCount(option_count_text)};
        case kTrueFalse:
            return {store::gbk(yes_checked ? "√" : "×"), 2};
        case kFillIn: {
            const std::string key = ReplaceAllGbk(ReplaceAllGbk(key_text, "*", "\t"), "\t\t", "*");
            return {key, BlankCount(key)};
        }
        default:
            return {std::string(key_text), OptionCount(option_count_text)};
    }
}

std::string KeyForEditor(std::string_view stored_key) {
    return ReplaceAllGbk(stored_key, "\t", "*");
}

}  // namespace qbforge
