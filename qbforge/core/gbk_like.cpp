#include "core/gbk_like.h"

#include <algorithm>
#include <cstring>

#include "core/gbk_text.h"

namespace qbforge {
namespace {

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameChar(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.size() == 1) return Fold(a[0]) == Fold(b[0]);
    return a == b;
}

bool IsAsciiLetter(unsigned char c) {
    const unsigned char lower = c | 0x20;
    return lower >= 'a' && lower <= 'z';
}

bool FoldedEqual(const unsigned char* text, std::string_view run) {
    for (size_t i = 0; i < run.size(); ++i) {
        if (Fold(static_cast<char>(text[i])) != run[i]) return false;
    }
    return true;
}

// Whether `run` (its letters upper-cased) occurs in `text` when the text's
// letters are upper-cased too. Byte positions, not characters: a hit may lie
// across two characters, which the character match then rejects.
bool ContainsFolded(std::string_view text, std::string_view run) {
    if (run.size() > text.size()) return false;
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const size_t last_start = text.size() - run.size();
    size_t anchor = 0;
    while (anchor < run.size() && IsAsciiLetter(static_cast<unsigned char>(run[anchor]))) ++anchor;
    if (anchor == run.size()) {
        // Letters only: either case of the first one starts a candidate.
        const unsigned char first = static_cast<unsigned char>(run[0]) | 0x20;
        for (size_t i = 0; i <= last_start; ++i) {
            if ((t[i] | 0x20) == first && FoldedEqual(t + i, run)) return true;
        }
        return false;
    }
    const bool has_letters = std::any_of(run.begin(), run.end(), [](char c) {
        return IsAsciiLetter(static_cast<unsigned char>(c));
    });
    if (!has_letters) return ::memmem(text.data(), text.size(), run.data(), run.size()) != nullptr;
    // A byte that is no letter stands for itself; find it and compare around.
    const unsigned char anchor_byte = static_cast<unsigned char>(run[anchor]);
    size_t from = anchor;
    while (from <= last_start + anchor) {
        const void* hit = std::memchr(t + from, anchor_byte, last_start + anchor + 1 - from);
        if (hit == nullptr) return false;
        const size_t at = static_cast<size_t>(static_cast<const unsigned char*>(hit) - t);
        if (FoldedEqual(t + at - anchor, run)) return true;
        from = at + 1;
    }
    return false;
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
    // The pattern is the same for every row of a statement; it is made
    // ready once and kept with the statement. Its bytes are read before the
    // value's: each read may convert.
    auto* pattern = static_cast<GbkLikePattern*>(sqlite3_get_auxdata(context, 0));
    if (pattern == nullptr) {
        pattern = new GbkLikePattern(BytesOf(argv[0]));
        sqlite3_set_auxdata(context, 0, pattern,
                            [](void* kept) { delete static_cast<GbkLikePattern*>(kept); });
        // SQLite may have dropped it again at once (out of memory).
        pattern = static_cast<GbkLikePattern*>(sqlite3_get_auxdata(context, 0));
        if (pattern == nullptr) {
            const std::string bytes(BytesOf(argv[0]));
            sqlite3_result_int(context, GbkLike(bytes, BytesOf(argv[1])) ? 1 : 0);
            return;
        }
    }
    sqlite3_result_int(context, pattern->Matches(BytesOf(argv[1])) ? 1 : 0);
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

GbkLikePattern::GbkLikePattern(std::string_view pattern) : pattern_(pattern) {
    // The runs as GbkLike reads the pattern: character by character, a
    // single-byte "%" or "_" being a wildcard.
    std::string run;
    for (size_t p = 0; p < pattern_.size();) {
        const size_t len = GbkCharLength(pattern_, p);
        if (len == 1 && (pattern_[p] == '%' || pattern_[p] == '_')) {
            if (!run.empty()) runs_.push_back(std::move(run));
            run.clear();
        } else {
            for (size_t i = p; i < p + len; ++i) run.push_back(Fold(pattern_[i]));
        }
        p += len;
    }
    if (!run.empty()) runs_.push_back(std::move(run));
}

bool GbkLikePattern::Matches(std::string_view text) const {
    for (const std::string& run : runs_) {
        if (!ContainsFolded(text, run)) return false;
    }
    return GbkLike(pattern_, text);
}

bool RegisterGbkLike(sqlite3* db) {
    return sqlite3_create_function_v2(db, kGbkLikeFunction, 2,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      GbkLikeFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace qbforge
