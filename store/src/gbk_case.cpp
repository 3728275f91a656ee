/*
 * Folds and matches ASCII letters in GBK text without touching double-byte characters; folding
 * never changes a byte's position, so an offset found in a folded copy points at the same place in
 * the original.
 */
#include "store/gbk_case.h"

namespace store {

std::string FoldAsciiCaseGbk(std::string_view text) {
    std::string folded(text);
    for (size_t i = 0; i < folded.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(folded[i]);
        if (IsGbkLeadByte(c)) {
            ++i;  // the trail byte is part of the character, never a letter
        } else if (c >= 'A' && c <= 'Z') {
            folded[i] = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

bool EqualIgnoringAsciiCaseGbk(std::string_view a, std::string_view b) {
    // Equal sizes are tested first to skip folding when the texts cannot match.
    return a.size() == b.size() && FoldAsciiCaseGbk(a) == FoldAsciiCaseGbk(b);
}

size_t ReplaceAllIgnoringAsciiCase(std::string& text, std::string_view from,
                                   std::string_view to) {
    if (from.empty()) return 0;
    const std::string folded_text = FoldAsciiCaseGbk(text);
    const std::string folded_from = FoldAsciiCaseGbk(from);
    std::string result;
    size_t count = 0;
    size_t done = 0;
    size_t char_start = 0;  // walks the character starts, never a trail byte
    // Matches are looked for in the folded copies, but the pieces kept are taken from the
    // original, so text outside the matches keeps its case.
    size_t at = folded_text.find(folded_from);
    while (at != std::string::npos) {
        while (char_start < at) {
            char_start += GbkCharLength(text, char_start);
        }
        if (char_start != at) {  // the match begins inside a double-byte character
            // A match that starts on a trail byte is skipped by searching again one byte later.
            at = folded_text.find(folded_from, at + 1);
            continue;
        }
        result.append(text, done, at - done);
        result.append(to);
        done = at + from.size();
        char_start = done;
        ++count;
        at = folded_text.find(folded_from, done);
    }
    if (count == 0) return 0;
    result.append(text, done, std::string::npos);
    text = std::move(result);
    return count;
}

}  // namespace store
