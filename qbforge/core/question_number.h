#pragma once
// Question numbers: the creation time yymmddhhmmss, "_", and a random number
// from 100000 to 999999; 19 characters. Numbers are not checked for being
// unique.

#include <string>

#include "store/clock.h"

namespace qbforge {

std::string FormatQuestionNumber(const store::LocalDateTime& when, int random_part);

// From the installed clock and random source.
std::string MakeQuestionNumber();

}  // namespace qbforge
