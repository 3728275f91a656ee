/*
 * Compares two GBK cell texts of the question list in one of three ways chosen by SortKind.
 * Numbers compare by IntegerValue, texts by a single process-wide ICU Chinese collator after
 * conversion to UTF-8, and dates by DateValue. DateValue pulls the runs of digits out of the text,
 * splits a compact eight- or fourteen-digit date into its fields, checks the ranges and counts
 * days from 30 December 1899. CompareListRows swaps its arguments for a descending sort and
 * reduces every result to -1, 0 or 1.
 */
#include "core/list_sort.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text_numbers.h"
#include "store/gbk.h"

namespace qbforge {
namespace {

// Every unreadable text also takes this value, so in ascending order such texts come before any
// real date and compare equal to each other.
constexpr double kEarliestDay = -657434.0;  // 1 January 100
constexpr double kLatestDay = 2958465.0;    // 31 December 9999

int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Days from 1 January 1970 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Worked example: (1970, 1, 1) moves to year 1969, with era 4, yoe 369, doy 306 and doe
    // 135080. 4 × 146097 + 135080 − 719468 gives 0.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// m must be 1..12; DateValue checks that before calling.
int DaysInMonth(int64_t y, int64_t m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

// The runs of decimal digits of a text, in order.
std::vector<std::string> DigitGroups(std::string_view text) {
    std::vector<std::string> groups;
    std::string current;
    // "2024年3月5日" gives {"2024", "3", "5"}; any non-digit byte ends a run.
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            current.push_back(c);
        } else if (!current.empty()) {
            groups.push_back(std::move(current));
            current.clear();
        }
    }
    if (!current.empty()) groups.push_back(std::move(current));
    return groups;
}

// "20240305" and "20240305103000" stand for their separated forms.
std::vector<std::string> SplitCompactDate(std::vector<std::string> groups) {
    // {"20240305", "103000"} becomes {"2024", "03", "05", "10", "30", "00"}. {"20240305", "10",
    // "20"} becomes the three date fields followed by "10" and "20". A first group of any other
    // length is returned unchanged.
    if (groups.empty()) return groups;
    const std::string first = groups.front();
    if (first.size() != 8 && first.size() != 14) return groups;
    std::vector<std::string> split = {first.substr(0, 4), first.substr(4, 2), first.substr(6, 2)};
    if (first.size() == 14) {
        split.insert(split.end(), {first.substr(8, 2), first.substr(10, 2), first.substr(12, 2)});
    } else if (groups.size() == 2 && groups[1].size() == 6) {
        split.insert(split.end(), {groups[1].substr(0, 2), groups[1].substr(2, 2),
                                   groups[1].substr(4, 2)});
        return split;
    }
    split.insert(split.end(), groups.begin() + 1, groups.end());
    return split;
}

// Titles are Chinese: they sort in the Chinese (pinyin) order whatever
// locale the process runs in, behind digits and Latin letters as the
// comparison of the teachers' systems has them. ICU's Chinese tailoring moves
// Han before every other script; the root order of scripts (digits, Latin,
// ..., Han) is put back while the pinyin order of Han stays. Without the
// collation data, code order.
int CompareChineseText(std::string_view a_utf8, std::string_view b_utf8) {
    // Built once on first use and shared by every call. Resetting the reorder codes to NONE drops
    // the Chinese tailoring's reordering of scripts. On any failure the collator is null.
    static UCollator* const collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* opened = ucol_open("zh", &status);
        const int32_t no_reordering = UCOL_REORDER_CODE_NONE;
        if (U_SUCCESS(status)) ucol_setReorderCodes(opened, &no_reordering, 1, &status);
        if (U_FAILURE(status)) {
            ucol_close(opened);
            return static_cast<UCollator*>(nullptr);
        }
        return opened;
    }();
    // Without a collator, or when a comparison fails, byte order is used.
    if (collator == nullptr) return a_utf8.compare(b_utf8);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        ucol_strcollUTF8(collator, a_utf8.data(), static_cast<int32_t>(a_utf8.size()),
                         b_utf8.data(), static_cast<int32_t>(b_utf8.size()), &status);
    if (U_FAILURE(status)) return a_utf8.compare(b_utf8);
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

}  // namespace

SortKind SortKindFromItemData(int item_data) {
    if (item_data == 0) return SortKind::kNumber;
    if (item_data == 2) return SortKind::kDate;
    return SortKind::kText;
}

double DateValue(std::string_view gbk_text) {
    const std::vector<std::string> groups = SplitCompactDate(DigitGroups(gbk_text));
    // Fewer than three fields (no full date) or more than six is unreadable. So is any field over
    // four digits, which catches an unsplit compact date of another length.
    if (groups.size() < 3 || groups.size() > 6) return kEarliestDay;
    std::vector<int64_t> parts;
    for (const std::string& group : groups) {
        if (group.size() > 4) return kEarliestDay;
        parts.push_back(IntegerValue(group));
    }
    // Missing hour, minute and second fields count as 0.
    parts.resize(6, 0);
    const int64_t y = parts[0], m = parts[1], d = parts[2];
    const int64_t h = parts[3], mi = parts[4], s = parts[5];
    if (m < 1 || m > 12 || d < 1 || h > 23 || mi > 59 || s > 59) return kEarliestDay;
    if (y > 9999) return kLatestDay;
    // A day beyond the month, such as "2023-2-29", counts as unreadable.
    if (y < 100 || d > DaysInMonth(y, m)) return kEarliestDay;
    const double days = static_cast<double>(DaysFromCivil(y, m, d) - DaysFromCivil(1899, 12, 30));
    // The upper bound is one day past the last, so times of day on 31 December 9999 keep their
    // fraction.
    return std::clamp(days + static_cast<double>(h * 3600 + mi * 60 + s) / 86400.0, kEarliestDay,
                      kLatestDay + 1.0);
}

int CompareListRows(SortKind kind, bool ascending, std::string_view x, std::string_view y) {
    // Swapping the operands reverses every comparison below.
    if (!ascending) std::swap(x, y);
    switch (kind) {
        case SortKind::kNumber:
            // The two values are subtracted in 64 bits, so values at the opposite ends of the
            // 32-bit range cannot overflow.
            return Sign(static_cast<double>(int64_t{IntegerValue(x)} - int64_t{IntegerValue(y)}));
        case SortKind::kDate:
            return Sign(DateValue(x) - DateValue(y));
        case SortKind::kText:
        default: {
            return Sign(CompareChineseText(store::GbkToUtf8(x), store::GbkToUtf8(y)));
        }
    }
}

}  // namespace qbforge
