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
    // What a multiple-choice key lost because it names no option (GBK,
    // each character once): the teacher is told.
    std::string dropped = {};

    bool operator==(const StoredKey&) const = default;
};

// `key_text` is the key box (already trimmed when the trim box is ticked),
// `option_count_text` the option-count box, `yes_checked` the true/false
// radio "√".
//  1 single choice: the option letter the first character names (an ASCII
//    or full-width letter, upper-cased), else the first byte of the
//    upper-cased key;
//  2 multiple choice: every option letter of the key (ASCII or full-width),
//    upper-cased, once, ascending ("a, c" and "ＡＣ" give "AC"); the other
//    characters are dropped, for a key that held them could never match
//    what a student ticks;
//  3 true/false: "√" or "×", keycount 2;
//  5 fill-in: "*" separates blanks and "**" is a literal "*"; blanks are
//    stored TAB-separated, keycount the number of pieces (an empty last one
//    not counted, at least 1);
//  7 subjective (and any other code): the key as typed.
// Single choice, multiple choice and subjective take keycount from the
// option-count box, at least 1.
StoredKey NormaliseKey(int type, std::string_view key_text, std::string_view option_count_text,
                       bool yes_checked);

// The box that tells what a multiple-choice key lost (UTF-8): each dropped
// character between quotes, then the key as stored.
inline constexpr const char* kDroppedKeyCharactersCaption = "答案已整理";
std::string DroppedKeyCharactersText(const StoredKey& key);

// The key as the editor's key box shows it: blanks separated by "*". A
// fill-in key shows in the form it is typed in, a "*" of an answer as "**",
// so that saving it again stores the same key.
std::string KeyForEditor(int type, std::string_view stored_key);

}  // namespace qbforge
