#pragma once
// How answers meet keys: single-choice keys lose their outer ASCII and
// full-width spaces, multiple-choice keys are compared by their option
// letters only (a full-width letter is its letter), fill-in keys and answers
// are cut into blanks at TAB (`BlankSeparator`) and compared character by
// character. All texts are GBK bytes; a character GBK cannot hold stands in
// both key and answer as the numeric character reference that
// store::Utf8HtmlToGbk writes. A question answered with nothing is never
// answered right.

#include <string>
#include <string_view>
#include <vector>

namespace examdesk {

inline constexpr char kBlankSeparator = '\t';

// The text without leading and trailing ' ' and full-width spaces (GBK A1 A1).
// Walks the text character by character, so the trail byte of a double-byte
// character followed by A1 is never taken for a space.
std::string TrimKeySpaces(std::string_view text);

// Every TAB ends a part; an empty text has no parts; an empty last part (a
// text ending in TAB) is dropped, other empty parts count.
std::vector<std::string> SplitBlanks(std::string_view text);

// The text with every TAB replaced by ",", as pages show keys and answers.
std::string BlanksWithCommas(std::string_view text);

// Whether an answer to a question of type 1, 2 or 3 is right. An empty
// answer never is. Type 1 compares the trimmed key (a full-width letter
// standing for its letter), type 2 the option letters of key and answer
// (whatever else the key holds; a key without any letter matches nothing),
// type 3 the key as stored.
bool IsChoiceAnswerRight(int type, std::string_view key, std::string_view answer);

// Whether a blank is answered as its key part says: the same characters,
// a character GBK cannot hold matching its own reference. A "?" in the key
// also matches such a character: libraries made before keys could hold
// them have "?" where the teacher typed one, and the answers typed then
// became "?" too.
bool IsBlankRight(std::string_view key_part, std::string_view answer_part);

// The blank-by-blank score of a fill-in answer.
struct FillInResult {
    std::vector<std::string> key_parts;
    std::vector<std::string> answer_parts;
    std::vector<bool> blank_right;  // one per compared blank (the smaller part count)
    float sum = 0;                  // single-precision sum of the shares of the right blanks
};
FillInResult ScoreFillIn(std::string_view key, std::string_view answer, float value);

// Full only when the single-precision sum equals the value exactly; none when
// the sum is within the tolerance of 0; partial otherwise.
enum class FillInGrade { kFull, kNone, kPartial };
FillInGrade GradeFillIn(float value, float sum);

}  // namespace examdesk
