#pragma once
// LIKE over GBK bytes. The bank keeps `content` as GBK in a BLOB, which
// SQLite's own LIKE would read as UTF-8 and so never match a Chinese term; the
// content search uses this function instead, with the same wildcards.

#include <sqlite3.h>

#include <string_view>

namespace qbforge {

// "%" matches any run of characters, "_" one character (a double-byte GBK
// character counts as one); ASCII letters compare without regard to case.
bool GbkLike(std::string_view pattern, std::string_view text);

// The SQL function name under which the bank's connection offers GbkLike:
// gbk_like(pattern, value); NULL when either is NULL.
inline constexpr const char* kGbkLikeFunction = "gbk_like";
bool RegisterGbkLike(sqlite3* db);

}  // namespace qbforge
