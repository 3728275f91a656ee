#include "store/option_letters.h"

#include <algorithm>
#include <set>
#include <vector>

#include "store/gbk_case.h"

namespace store {

OptionLetterSplit SplitOptionLetters(std::string_view gbk_text) {
    std::set<char> letters;
    std::vector<std::string_view> others;
    for (size_t pos = 0; pos < gbk_text.size();) {
        const bool wide = IsGbkLeadByte(static_cast<unsigned char>(gbk_text[pos])) &&
                          pos + 1 < gbk_text.size();
        const std::string_view character = gbk_text.substr(pos, wide ? 2 : 1);
        pos += character.size();
        const char c = character.front();
        if (!wide && c >= 'a' && c <= 'z') {
            letters.insert(static_cast<char>(c - 'a' + 'A'));
        } else if (!wide && c >= 'A' && c <= 'Z') {
            letters.insert(c);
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
