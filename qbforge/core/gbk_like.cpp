#include "core/gbk_like.h"

#include "core/gbk_text.h"

namespace qbforge {
namespace {

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameChar(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.size() == 1) return Fold(a[0]) == Fold(b[0]);
    return a == b;
}

std::string_view BytesOf(sqlite3_value* value) {
    const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
    const int size = sqlite3_value_bytes(value);
    return data == nullptr ? std::string_view() : std::string_view(data, static_cast<size_t>(size));
}

void GbkLikeFunction(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // Read the pattern's bytes before the value's: each call may convert.
    const std::string pattern(BytesOf(argv[0]));
    sqlite3_result_int(context, GbkLike(pattern, BytesOf(argv[1])) ? 1 : 0);
}

}  // namespace

bool GbkLike(std::string_view pattern, std::string_view text) {
    constexpr size_t kNone = std::string_view::npos;
    size_t p = 0;
    size_t t = 0;
    size_t star_p = kNone;
    size_t star_t = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '%') {
            star_p = ++p;
            star_t = t;
            continue;
        }
        const size_t t_len = GbkCharLength(text, t);
        if (p < pattern.size()) {
            const size_t p_len = GbkCharLength(pattern, p);
            if ((p_len == 1 && pattern[p] == '_') ||
                SameChar(pattern.substr(p, p_len), text.substr(t, t_len))) {
                p += p_len;
                t += t_len;
                continue;
            }
        }
        if (star_p == kNone) return false;
        // Let the last "%" swallow one more character and try again.
        p = star_p;
        star_t += GbkCharLength(text, star_t);
        t = star_t;
    }
    while (p < pattern.size() && pattern[p] == '%') ++p;
    return p == pattern.size();
}

bool RegisterGbkLike(sqlite3* db) {
    return sqlite3_create_function_v2(db, kGbkLikeFunction, 2,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      GbkLikeFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace qbforge
