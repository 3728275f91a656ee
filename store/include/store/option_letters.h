#pragma once
// The letters that name the options of a choice question (A, B, C, ...).
// A multiple-choice key is a set of them: the authoring program keeps only
// these when it stores a key, and the exam client compares only these, so a
// key stored with separators by an older library ("c, a" as " ,AC") still
// scores a student who ticks A and C.

#include <string>
#include <string_view>

namespace store {

struct OptionLetterSplit {
    // Every single-byte ASCII letter of the text, upper-cased, each once,
    // in ascending order.
    std::string letters;
    // Every other character (GBK, a double-byte character whole), each once,
    // in the order it first appears.
    std::string others;
};

// Walks the GBK text character by character: the trail byte of a
// double-byte character is never taken for a letter.
OptionLetterSplit SplitOptionLetters(std::string_view gbk_text);

}  // namespace store
