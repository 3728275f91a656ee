#pragma once
// LIKE over GBK bytes. The bank keeps `content` as GBK in a BLOB, which
// SQLite's own LIKE would read as UTF-8 and so never match a Chinese term; the
// content search uses this function instead, with the same wildcards.

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace qbforge {

// "%" matches any run of characters, "_" one character (a double-byte GBK
// character counts as one); ASCII letters compare without regard to case.
bool GbkLike(std::string_view pattern, std::string_view text);

// A pattern made ready for many texts: GbkLike's answer, found quickly.
// Every run of characters between the wildcards must occur somewhere in a
// text that matches, so a byte search for each run (letters folded) rules
// most texts out. A pattern of one term between "%" signs then only needs a
// byte hit that starts a character and agrees character by character: the
// first one answers, however long the rest of the text. Other patterns are
// matched character by character in the texts that hold every run.
class GbkLikePattern {
public:
    explicit GbkLikePattern(std::string_view pattern);
    bool Matches(std::string_view text) const;

private:
    std::string pattern_;
    std::vector<std::string> runs_;  // letters upper-cased
    std::string term_;  // of a "%term%" pattern, as typed; "" for other patterns
};

// The SQL function name under which the bank's connection offers GbkLike:
// gbk_like(pattern, value); NULL when either is NULL.
inline constexpr const char* kGbkLikeFunction = "gbk_like";
bool RegisterGbkLike(sqlite3* db);

}  // namespace qbforge
