#include "core/answer_key.h"

#include <algorithm>
#include <cmath>

#include "core/question_type.h"
#include "core/score_rounding.h"
#include "store/gbk.h"
#include "store/gbk_chars.h"
#include "store/option_letters.h"

namespace examdesk {

std::string TrimKeySpaces(std::string_view text) {
    // Character boundaries first, so that spaces are recognised only where a
    // character starts.
    struct Char { size_t start, length; };
    std::vector<Char> chars;
    for (size_t i = 0; i < text.size();) {
        const size_t length = store::GbkCharLength(text, i);
        chars.push_back({i, length});
        i += length;
    }
    auto is_space = [&](const Char& c) {
        std::string_view s = text.substr(c.start, c.length);
        return s == " " || s == "\xA1\xA1";
    };
    size_t first = 0, last = chars.size();
    while (first < last && is_space(chars[first])) ++first;
    while (last > first && is_space(chars[last - 1])) --last;
    if (first == last) return {};
    const size_t begin = chars[first].start;
    const size_t end = chars[last - 1].start + chars[last - 1].length;
    return std::string(text.substr(begin, end - begin));
}

std::vector<std::string> SplitBlanks(std::string_view text) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    size_t start = 0;
    for (size_t tab = text.find(kBlankSeparator); tab != std::string_view::npos;
         tab = text.find(kBlankSeparator, start)) {
        parts.emplace_back(text.substr(start, tab - start));
        start = tab + 1;
    }
    if (start < text.size()) parts.emplace_back(text.substr(start));
    return parts;
}

std::string BlanksWithCommas(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == kBlankSeparator) c = ',';
    }
    return out;
}

bool IsChoiceAnswerRight(int type, std::string_view key, std::string_view answer) {
    // An empty key, or one with no letter, is no reason to reward ticking nothing.
    if (answer.empty()) return false;
    if (type == kTrueFalse) return key == answer;
    // A multiple-choice key is the set of letters ticked: separators that an
    // older authoring program stored with it (" ,AC") are no option.
    if (type == kMultipleChoice) {
        const std::string letters = store::SplitOptionLetters(key).letters;
        return !letters.empty() && letters == store::SplitOptionLetters(answer).letters;
    }
    const std::string trimmed = TrimKeySpaces(key);
    if (trimmed == answer) return true;
    // A full-width letter of a library written elsewhere names its option.
    const char letter = trimmed.size() == 2 ? store::OptionLetterOf(trimmed) : '\0';
    return letter != '\0' && answer == std::string_view(&letter, 1);
}

namespace {

// One character of a key or an answer: a GBK character, or a reference to a
// character GBK cannot hold (then `held` is false).
struct TypedChar {
    std::string_view bytes;
    bool held = true;
};

TypedChar NextTypedChar(std::string_view text, size_t pos) {
    if (text[pos] == '&') {
        if (auto reference = store::ReadReferenceGbkCannotHold(text.substr(pos))) {
            return {text.substr(pos, reference->length), false};
        }
    }
    return {text.substr(pos, store::GbkCharLength(text, pos)), true};
}

}  // namespace

bool IsBlankRight(std::string_view key_part, std::string_view answer_part) {
    if (key_part == answer_part) return true;
    size_t k = 0, a = 0;
    while (k < key_part.size() && a < answer_part.size()) {
        const TypedChar key_char = NextTypedChar(key_part, k);
        const TypedChar answer_char = NextTypedChar(answer_part, a);
        // Utf8HtmlToGbk writes one reference per character, always alike.
        const bool same = key_char.bytes == answer_char.bytes ||
                          (key_char.bytes == "?" && !answer_char.held);
        if (!same) return false;
        k += key_char.bytes.size();
        a += answer_char.bytes.size();
    }
    return k == key_part.size() && a == answer_part.size();
}

FillInResult ScoreFillIn(std::string_view key, std::string_view answer, float value) {
    FillInResult result;
    result.key_parts = SplitBlanks(key);
    result.answer_parts = SplitBlanks(answer);
    const size_t compared = std::min(result.key_parts.size(), result.answer_parts.size());
    // With no key part nothing is compared, so the share is never needed.
    const float share = result.key_parts.empty()
                            ? 0.0f
                            : value / static_cast<float>(result.key_parts.size());
    for (size_t j = 0; j < compared; ++j) {
        const bool right = IsBlankRight(result.key_parts[j], result.answer_parts[j]);
        result.blank_right.push_back(right);
        if (right) result.sum += share;
    }
    return result;
}

FillInGrade GradeFillIn(float value, float sum) {
    if (value == sum) return FillInGrade::kFull;
    if (!(std::fabs(sum) > kScoreTolerance)) return FillInGrade::kNone;
    return FillInGrade::kPartial;
}

}  // namespace examdesk
