/*
 * Builds a question number from a local time and a random integer. FormatQuestionNumber takes the
 * timestamp text without its first two characters, then "_" and the integer.
 */
#include "core/question_number.h"

#include <algorithm>

#include "store/random_source.h"
#include "store/timestamp.h"

namespace qbforge {

std::string FormatQuestionNumber(const store::LocalDateTime& when, int random_part) {
    // A stamp shorter than two characters gives an empty prefix, because the min keeps substr in
    // range.
    const std::string stamp = store::FormatTimestampText(when);
    // The year's first two digits are dropped: yymmddhhmmss.
    return stamp.substr(std::min<size_t>(2, stamp.size())) + "_" +
           std::to_string(random_part);
}

std::string MakeQuestionNumber() {
    return FormatQuestionNumber(store::CurrentClock().Now(),
                                store::CurrentRandomSource().Integer(100000, 999999));
}

}  // namespace qbforge
