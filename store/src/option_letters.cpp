/*
 * Recognizes answer-option letters in GBK text, in ASCII or full-width and in either case, and
 * splits text into the sorted distinct letters and the other characters. Each other character is
 * kept once, in order of first appearance, and an entity reference that GBK cannot hold counts as
 * one character.
 */
#include "store/option_letters.h"

#include <algorithm>
#include <set>
#include <vector>

#include "store/gbk.h"
#include "store/gbk_chars.h"

namespace store {

char OptionLetterOf(std::string_view gbk_character) {
    const auto upper = [](unsigned char c, unsigned char first_upper, unsigned char first_lower) {
        if (c >= first_upper && c < first_upper + 26) return static_cast<char>('A' + (c - first_upper));
        if (c >= first_lower && c < first_lower + 26) return static_cast<char>('A' + (c - first_lower));
        return '\0';
    };
    if (gbk_character.size() == 1) {
        return upper(static_cast<unsigned char>(gbk_character[0]), 'A', 'a');
    }
    // Row A3 of GBK holds the full-width forms of ASCII at the ASCII value + 0x80.
    if (gbk_character.size() == 2 && static_cast<unsigned char>(gbk_character[0]) == 0xA3) {
        // For the bytes A3 C1 the second byte is 'A' + 0x80, so the result is 'A'; A3 E1 gives 'A'
        // as well.
        return upper(static_cast<unsigned char>(gbk_character[1]), 'A' + 0x80, 'a' + 0x80);
    }
    return '\0';
}

OptionLetterSplit SplitOptionLetters(std::string_view gbk_text) {
    // The set sorts and drops duplicates, so "cAbC" yields the letters A, B, C.
    std::set<char> letters;
    std::vector<std::string_view> others;
    for (size_t pos = 0; pos < gbk_text.size();) {
        size_t length = GbkCharLength(gbk_text, pos);
        if (gbk_text[pos] == '&') {
            if (auto reference = ReadReferenceGbkCannotHold(gbk_text.substr(pos))) {
                length = reference->length;
            }
        }
        const std::string_view character = gbk_text.substr(pos, length);
        pos += length;
        if (const char letter = OptionLetterOf(character)) {
            letters.insert(letter);
        } else if (std::find(others.begin(), others.end(), character) == others.end()) {
            others.push_back(character);
        }
    }
    OptionLetterSplit split;
    split.letters.assign(letters.begin(), letters.end());
    for (std::string_view character : others) split.others += character;
    return split;
}

}  // namespace store
