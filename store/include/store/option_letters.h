#pragma once
// The letters that name the options of a choice question (A, B, C, ...).
// A multiple-choice key is a set of them: the authoring program keeps only
// these when it stores a key, and the exam client compares only these, so a
// key stored with separators by an older library ("c, a" as " ,AC") still
// scores a student who ticks A and C. A full-width letter ("Ａ", as a Chinese
// input method types it) names the same option as its ASCII letter.

#include <string>
#include <string_view>

namespace store {

// The option letter (upper-case ASCII) that one GBK character names: an
// ASCII letter or a full-width one (GBK A3 C1..DA, A3 E1..FA), in either
// case; 0 for any other character.
char OptionLetterOf(std::string_view gbk_character);

struct OptionLetterSplit {
    // Every option letter of the text, each once, in ascending order.
    std::string letters;
    // Every other character (GBK, a double-byte character whole, a numeric
    // character reference to a character GBK cannot hold whole), each once,
    // in the order it first appears.
    std::string others;
};

// Walks the GBK text character by character: the trail byte of a
// double-byte character is never taken for a letter.
OptionLetterSplit SplitOptionLetters(std::string_view gbk_text);

}  // namespace store
