#include "core/gbk_like.h"

#include <algorithm>
#include <cstdint>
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

// Sixteen text positions at a time: where both the first and the last byte
// of the run could stand (a letter in either case), the run is compared
// there. Rows of pictures are 150 KB of Base64, so most blocks hold no
// candidate at all.
using Block = uint8_t __attribute__((vector_size(16)));

Block Splat(uint8_t byte) {
    Block block;
    for (int i = 0; i < 16; ++i) block[i] = byte;
    return block;
}

Block Load(const unsigned char* at) {
    Block block;
    std::memcpy(&block, at, sizeof block);
    return block;
}

bool AnySet(Block block) {
    uint64_t halves[2];
    std::memcpy(halves, &block, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// The first position from `from` on where `run` (its letters upper-cased)
// occurs in `text` with the text's letters upper-cased too, or npos. Byte
// positions, not characters: a hit may lie across two characters, which the
// callers then reject.
size_t FindFolded(std::string_view text, std::string_view run, size_t from) {
    constexpr size_t kNone = std::string_view::npos;
    if (run.empty()) return from <= text.size() ? from : kNone;
    if (run.size() > text.size()) return kNone;
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const size_t last_start = text.size() - run.size();
    const auto first = static_cast<unsigned char>(run.front());
    const auto last = static_cast<unsigned char>(run.back());
    // A letter's two cases differ in bit 0x20 only; other bytes stand for
    // themselves.
    const uint8_t first_mask = IsAsciiLetter(first) ? 0x20 : 0;
    const uint8_t last_mask = IsAsciiLetter(last) ? 0x20 : 0;
    const Block first_want = Splat(first | first_mask);
    const Block last_want = Splat(last | last_mask);
    const Block first_fold = Splat(first_mask);
    const Block last_fold = Splat(last_mask);
    size_t i = from;
    for (; i + 16 <= last_start + 1; i += 16) {
        const Block candidates = reinterpret_cast<Block>(
            ((Load(t + i) | first_fold) == first_want) &
            ((Load(t + i + run.size() - 1) | last_fold) == last_want));
        if (!AnySet(candidates)) continue;
        for (size_t k = 0; k < 16; ++k) {
            if (candidates[k] != 0 && FoldedEqual(t + i + k, run)) return i + k;
        }
    }
    for (; i <= last_start; ++i) {
        if ((t[i] | first_mask) == (first | first_mask) && FoldedEqual(t + i, run)) return i;
    }
    return kNone;
}

bool ContainsFolded(std::string_view text, std::string_view run) {
    return FindFolded(text, run, 0) != std::string_view::npos;
}

// Whether a character of the text begins at a position, as GbkCharLength
// reads the text from its start, asked for positions that never decrease.
// Two bytes in a row that start no double-byte character end a character
// wherever the reading started, so the reading resumes after the last such
// pair before the position (a hit far into a long row costs little); it
// never goes back behind where the last answer left it, so all the answers
// of one row cost one walk over it, however many hits there are.
class CharacterStarts {
public:
    explicit CharacterStarts(std::string_view text) : text_(text) {}

    bool At(size_t pos) {
        if (reached_ < pos) {
            size_t from = pos;
            while (from >= reached_ + 2 && !(SingleByte(from - 1) && SingleByte(from - 2))) --from;
            if (from < reached_ + 2) from = reached_;
            while (from < pos) from += GbkCharLength(text_, from);
            reached_ = from;
        }
        return reached_ == pos;
    }

private:
    bool SingleByte(size_t i) const { return !store::IsGbkLeadByte(static_cast<unsigned char>(text_[i])); }

    std::string_view text_;
    // A character start with none between the last position asked and it.
    size_t reached_ = 0;
};

// Whether the characters of `run` (as typed, not folded) are those of
// `text` from `pos` on, `pos` starting a character.
bool CharactersMatchAt(std::string_view text, size_t pos, std::string_view run) {
    for (size_t r = 0; r < run.size();) {
        if (pos >= text.size()) return false;
        const size_t r_len = GbkCharLength(run, r);
        const size_t t_len = GbkCharLength(text, pos);
        if (!SameChar(run.substr(r, r_len), text.substr(pos, t_len))) return false;
        r += r_len;
        pos += t_len;
    }
    return true;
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

bool IsWildcard(std::string_view pattern, size_t p, size_t len) {
    return len == 1 && (pattern[p] == '%' || pattern[p] == '_');
}

}  // namespace

bool GbkLike(std::string_view pattern, std::string_view text) {
    constexpr size_t kNone = std::string_view::npos;
    // Where the pattern's closing run of "%" begins: once the match gets
    // there, the rest of the text matches whatever it holds.
    size_t open_end = 0;
    for (size_t p = 0; p < pattern.size();) {
        const size_t len = GbkCharLength(pattern, p);
        p += len;
        if (!(len == 1 && pattern[p - 1] == '%')) open_end = p;
    }
    size_t p = 0;
    size_t t = 0;
    size_t star_p = kNone;
    size_t star_t = 0;
    while (t < text.size()) {
        if (p >= open_end && p < pattern.size()) return true;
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
    size_t leading = 0;
    size_t trailing = 0;
    bool underscore = false;
    for (size_t p = 0; p < pattern_.size();) {
        const size_t len = GbkCharLength(pattern_, p);
        if (IsWildcard(pattern_, p, len)) {
            if (pattern_[p] == '_') underscore = true;
            if (runs_.empty() && run.empty()) ++leading;
            ++trailing;
            if (!run.empty()) runs_.push_back(std::move(run));
            run.clear();
        } else {
            trailing = 0;
            for (size_t i = p; i < p + len; ++i) run.push_back(Fold(pattern_[i]));
        }
        p += len;
    }
    if (!run.empty()) runs_.push_back(std::move(run));
    // "%term%", the pattern of every search for one term without wildcards
    // of its own.
    if (!underscore && runs_.size() == 1 && leading > 0 && trailing > 0) {
        term_ = pattern_.substr(leading, pattern_.size() - leading - trailing);
    }
}

bool GbkLikePattern::Matches(std::string_view text) const {
    if (!term_.empty()) {
        // The term matches where its bytes stand at the start of a character
        // and agree character by character; the first such place decides.
        const std::string& run = runs_.front();
        CharacterStarts starts(text);
        for (size_t at = FindFolded(text, run, 0); at != std::string_view::npos;
             at = FindFolded(text, run, at + 1)) {
            if (starts.At(at) && CharactersMatchAt(text, at, term_)) return true;
        }
        return false;
    }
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
