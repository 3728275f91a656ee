/*
 * Text operations over GBK byte strings that only start or end a match on a character boundary.
 * Most loops step by GbkCharLength, so every position they test starts a character. MatchesAt is
 * the shared test behind search, replace and split: it compares one character at a time, folding
 * single-byte letters when asked, and then requires the match to end on a boundary of the text
 * too. No state is kept between calls.
 */
#include "core/gbk_text.h"

namespace qbforge {
namespace {

constexpr std::string_view kFullWidthSpace = "\xA1\xA1";

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares `needle` with the text at `pos`, character by character.
bool MatchesAt(std::string_view text, size_t pos, std::string_view needle, bool ignore_case) {
    // Callers pass pos below text.size(), so this cannot wrap; a text too short for the needle
    // fails at once.
    if (text.size() - pos < needle.size()) return false;
    for (size_t i = 0; i < needle.size();) {
        // Lengths come from the needle, so a double-byte needle character is compared byte for
        // byte and never folded.
        const size_t len = GbkCharLength(needle, i);
        if (len == 1 && ignore_case) {
            if (FoldAscii(text[pos + i]) != FoldAscii(needle[i])) return false;
        } else if (text.substr(pos + i, len) != needle.substr(i, len)) {
            return false;
        }
        i += len;
    }
    // The match must end on a character boundary of the text as well.
    size_t p = pos;
    while (p < pos + needle.size()) p += GbkCharLength(text, p);
    return p == pos + needle.size();
}

}  // namespace

std::string TrimSpaces(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        if (text[begin] == ' ') {
            ++begin;
        } else if (text.substr(begin, 2) == kFullWidthSpace) {
            begin += 2;
        } else {
            break;
        }
    }
    // Walk forward so that a full-width space is only recognised where a
    // character starts; remember where the last non-space character ends.
    size_t end = begin;
    for (size_t pos = begin; pos < text.size();) {
        const size_t len = GbkCharLength(text, pos);
        const std::string_view ch = text.substr(pos, len);
        pos += len;
        // If only spaces follow begin, end stays at begin and the result is empty.
        if (ch != " " && ch != kFullWidthSpace) end = pos;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (size_t pos = 0; pos < out.size();) {
        const size_t len = GbkCharLength(out, pos);
        // A trailing byte of a double-byte character is skipped even when its value lies in a-z.
        if (len == 1) out[pos] = FoldAscii(out[pos]);
        pos += len;
    }
    return out;
}

size_t FindGbk(std::string_view text, std::string_view needle, size_t from, bool ignore_case) {
    if (needle.empty()) return std::string_view::npos;
    // The scan starts at 0 to keep boundaries; a `from` inside a character skips to the next one.
    // With characters at 0, 2 and 4 and from = 3, the first test is at 4.
    for (size_t pos = 0; pos < text.size(); pos += GbkCharLength(text, pos)) {
        if (pos >= from && MatchesAt(text, pos, needle, ignore_case)) return pos;
    }
    return std::string_view::npos;
}

std::string ReplaceAllGbk(std::string_view text, std::string_view from, std::string_view to,
                          bool ignore_case) {
    if (from.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        if (MatchesAt(text, pos, from, ignore_case)) {
            out.append(to);
            // The matched bytes are skipped: "aaa" with "aa" replaced by "b" gives "ba".
            pos += from.size();
        } else {
            const size_t len = GbkCharLength(text, pos);
            out.append(text.substr(pos, len));
            pos += len;
        }
    }
    return out;
}

std::vector<std::string> SplitGbk(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        if (!text.empty()) pieces.emplace_back(text);
        return pieces;
    }
    size_t start = 0;
    for (size_t pos = 0; pos < text.size();) {
        // Separators compare exactly: "a,,b," split on "," gives "a", "" and "b".
        if (MatchesAt(text, pos, separator, false)) {
            pieces.emplace_back(text.substr(start, pos - start));
            pos += separator.size();
            start = pos;
        } else {
            pos += GbkCharLength(text, pos);
        }
    }
    if (start < text.size()) pieces.emplace_back(text.substr(start));
    return pieces;
}

std::string_view FirstWholeChars(std::string_view text, size_t max_bytes) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t next = end + GbkCharLength(text, end);
        // "ab" followed by a double-byte character, cut to 3 bytes, gives "ab".
        if (next > max_bytes) break;
        end = next;
    }
    return text.substr(0, end);
}

std::string_view UpToNul(std::string_view bytes) {
    const size_t nul = bytes.find('\0');
    return nul == std::string_view::npos ? bytes : bytes.substr(0, nul);
}

}  // namespace qbforge
