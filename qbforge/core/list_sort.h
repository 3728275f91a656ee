#pragma once
// How the question list compares two rows when a column header is clicked:
// by the column's text read as a number, as text, or as a date.

#include <string_view>

namespace qbforge {

// Item data of the sort-kind box; anything else sorts as text.
enum class SortKind { kNumber = 0, kText = 1, kDate = 2 };
SortKind SortKindFromItemData(int item_data);

// CompareListRows: negative when x goes before y, 0 when equal, positive
// when after; `ascending` false reverses the order. Texts are GBK.
//  - number: the 32-bit values of the leading decimal digits;
//  - text: the Chinese (pinyin) collation, whatever the process locale;
//  - date: the texts read as dates (see DateValue).
int CompareListRows(SortKind kind, bool ascending, std::string_view x, std::string_view y);

// A text read as a date-time in days (fractions are the time of day), on a
// linear scale whose day 0 is 30 December 1899. Understood: "2024-3-5",
// "2024/3/5", "2024.3.5", "2024年3月5日" and "20240305", each optionally
// followed by a time "10:20[:30]" or "10时20分[30秒]" (or "hhmmss" after
// eight digits). Anything else, like a date before 1 January 100, counts as
// that earliest day; dates after 31 December 9999 as that day.
double DateValue(std::string_view gbk_text);

}  // namespace qbforge
