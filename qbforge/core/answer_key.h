#pragma once
// How a typed answer becomes the stored key and keycount of each question
// type. The exam client compares answers with these keys byte for byte, so
// the encodings are part of the library format.

#include <cstdint>
#include <string>
#include <string_view>

namespace qbforge {

struct StoredKey {
    std::string key;  // GBK
    int32_t keycount = 1;

    bool operator==(const StoredKey&) const = default;
};

// `key_text` is the key box (already trimmed when the trim box is ticked),
// `option_count_text` the option-count box, `yes_checked` the true/false
// radio "√".
//  1 single choice: the first byte of the upper-cased key;
//  2 multiple choice: every byte of the upper-cased key once, ascending by
//    byte value (separators count too: "a, c" gives " ,AC");
//  3 true/false: "√" or "×", keycount 2;
//  5 fill-in: "*" separates blanks and "**" is a literal "*"; blanks are
//    stored TAB-separated, keycount the number of pieces (an empty last one
//    not counted, at least 1);
//  7 subjective (and any other code): the key as typed.
// Single choice, multiple choice and subjective take keycount from the
// option-count box, at least 1.
StoredKey NormaliseKey(int type, std::string_view key_text, std::string_view option_count_text,
                       bool yes_checked);

// The key as the editor's key box shows it: blanks separated by "*".
std::string KeyForEditor(std::string_view stored_key);

}  // namespace qbforge
