#include "store/gbk.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>

namespace store {
namespace {

constexpr std::string_view kUtf8ReplacementCharacter = "\xEF\xBF\xBD";

// What a conversion writes in place of one input unit it cannot convert.
using Replace = std::function<void(std::string_view unit, std::string& out)>;

// Code page 936 as the C library has it lacks double-byte codes that the
// full Chinese code page maps (0xA8BF "ǹ", 0xA989, 0xA98A-0xA995): libraries
// made elsewhere hold them. GB18030 maps the same double-byte codes to the
// same characters and these besides, so it stands in for exactly those codes
// in both directions; its four-byte codes are no GBK and are never used.
constexpr const char* kGbk = "CP936";
constexpr const char* kDoubleByteSuperset = "GB18030";

// A double-byte code whose GB18030 character code page 936 holds at another
// code: GB18030 reads 0xA2E3 as "€", which code page 936 writes as 0x80.
// Code page 936 gives it the private-use character of its place in its row
// (its neighbours 0xA2AB-0xA2B0 and 0xA2E4 are U+E766-U+E76B and U+E76D),
// so that it reads in as a character of its own and writes back as itself.
struct PrivateUseCode {
    std::string_view gbk;
    std::string_view utf8;
};
constexpr PrivateUseCode kPrivateUseCodes[] = {{"\xA2\xE3", "\xEE\x9D\xAC"}};  // U+E76C

// What a unit that iconv refused converts to by that table, or nullopt.
std::optional<std::string_view> PrivateUseConversion(std::string_view unit, bool from_utf8) {
    for (const PrivateUseCode& code : kPrivateUseCodes) {
        if (unit == (from_utf8 ? code.utf8 : code.gbk)) return from_utf8 ? code.gbk : code.utf8;
    }
    return std::nullopt;
}

bool IsDoubleByteCode(std::string_view bytes) {
    if (bytes.size() != 2) return false;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const auto trail = static_cast<unsigned char>(bytes[1]);
    return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

// `unit` converted whole by `cd`, or nullopt.
std::optional<std::string> ConvertWhole(iconv_t cd, std::string_view unit) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(unit.data());
    size_t src_left = unit.size();
    char buffer[16];
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1) || src_left != 0) {
        return std::nullopt;
    }
    return std::string(buffer, static_cast<size_t>(dst - buffer));
}

// What GB18030 makes of a unit that code page 936 refused, when that is one
// GBK double-byte code: decoding, the unit is such a code; encoding, the
// result is.
class DoubleByteSuperset {
public:
    DoubleByteSuperset(const char* to, const char* from)
        : decoding_(std::string_view(from) == kGbk),
          cd_(iconv_open(decoding_ ? to : kDoubleByteSuperset, decoding_ ? kDoubleByteSuperset : from)) {}
    ~DoubleByteSuperset() {
        if (cd_ != kNone) iconv_close(cd_);
    }
    DoubleByteSuperset(const DoubleByteSuperset&) = delete;
    DoubleByteSuperset& operator=(const DoubleByteSuperset&) = delete;

    std::optional<std::string> Convert(std::string_view unit) const {
        if (cd_ == kNone || (decoding_ && !IsDoubleByteCode(unit))) return std::nullopt;
        std::optional<std::string> converted = ConvertWhole(cd_, unit);
        if (converted && !decoding_ && !IsDoubleByteCode(*converted)) return std::nullopt;
        return converted;
    }

private:
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
    bool decoding_;
    iconv_t cd_;
};

// How many bytes from the start of `bytes` are ASCII.
size_t AsciiRun(std::string_view bytes) {
    size_t n = 0;
    while (n < bytes.size() && static_cast<unsigned char>(bytes[n]) < 0x80) ++n;
    return n;
}

// How far the characters that start with a byte beyond ASCII reach from the
// start of `bytes`: in UTF-8 its continuation bytes are beyond ASCII too; in
// GBK a lead byte takes the next byte with it, whatever it is.
size_t NonAsciiSpan(std::string_view bytes, bool utf8) {
    size_t n = 0;
    while (n < bytes.size() && static_cast<unsigned char>(bytes[n]) >= 0x80) {
        const auto byte = static_cast<unsigned char>(bytes[n]);
        n += utf8 || byte == 0x80 || byte == 0xFF ? 1 : 2;
    }
    return std::min(n, bytes.size());
}

// One conversion between GBK and UTF-8 with iconv, replacing what cannot be
// converted. A failing UTF-8 sequence is taken whole as one unit, so that one
// unconvertible character gives one replacement; a failing GBK byte is one
// unit, unless it starts a double-byte code that the superset converts.
std::string Convert(const char* to, const char* from, std::string_view in, const Replace& replace) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    std::optional<DoubleByteSuperset> superset;

    std::string out;
    out.reserve(in.size() * 3 / 2 + 4);
    const bool from_utf8 = std::string_view(from) == "UTF-8";
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char buffer[4096];
    bool whole_rest = false;
    while (src_left > 0) {
        // Pages are mostly ASCII (markup, pictures in base64): at a
        // character's start it is the same in both encodings, and is copied
        // past iconv, which is slow on it.
        if (!whole_rest) {
            const size_t ascii = AsciiRun(std::string_view(src, src_left));
            out.append(src, ascii);
            src += ascii;
            src_left -= ascii;
            if (src_left == 0) break;
        }
        // What iconv is given ends at a character's start, as far as the
        // bytes tell; a sequence it finds cut there is given again with the
        // rest.
        const size_t span = whole_rest ? src_left : NonAsciiSpan(std::string_view(src, src_left), from_utf8);
        char* dst = buffer;
        size_t dst_left = sizeof buffer;
        size_t span_left = span;
        size_t r = iconv(cd, &src, &span_left, &dst, &dst_left);
        const size_t taken = span - span_left;
        src_left -= taken;
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (r != static_cast<size_t>(-1)) {
            whole_rest = false;
            continue;
        }
        if (errno == E2BIG) continue;
        if (errno == EINVAL && span_left < src_left) {
            whole_rest = true;
            continue;
        }
        whole_rest = false;
        // EILSEQ or EINVAL (a truncated sequence at the end): convert or
        // replace one input unit and go on.
        size_t unit = from_utf8 ? 0 : std::min<size_t>(2, src_left);
        if (from_utf8) {
            unsigned char lead = static_cast<unsigned char>(*src);
            unit = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (unit > src_left) unit = src_left;
            for (size_t i = 1; i < unit; ++i) {
                if ((static_cast<unsigned char>(src[i]) & 0xC0) != 0x80) {
                    unit = i;
                    break;
                }
            }
        }
        if (!superset) superset.emplace(to, from);
        if (std::optional<std::string_view> own = PrivateUseConversion(std::string_view(src, unit), from_utf8)) {
            out.append(*own);
        } else if (std::optional<std::string> converted = superset->Convert(std::string_view(src, unit))) {
            out.append(*converted);
        } else {
            if (!from_utf8) unit = 1;
            replace(std::string_view(src, unit), out);
        }
        src += unit;
        src_left -= unit;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

// The code point of one whole, well-formed UTF-8 sequence; nullopt for a
// broken, overlong or surrogate sequence.
std::optional<uint32_t> CodePoint(std::string_view unit) {
    if (unit.empty()) return std::nullopt;
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(unit[i])); };
    const uint32_t lead = byte(0);
    size_t length = 0;
    uint32_t value = 0;
    if (lead < 0x80) {
        length = 1;
        value = lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        length = 4;
        value = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (unit.size() != length) return std::nullopt;
    for (size_t i = 1; i < length; ++i) value = (value << 6) | (byte(i) & 0x3F);
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return value;
}

std::string Utf8ToGbkReplacing(std::string_view utf8, const Replace& replace) {
    return Convert(kGbk, "UTF-8", utf8, replace);
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
    return Convert("UTF-8", kGbk, gbk,
                   [](std::string_view, std::string& out) { out.append(kUtf8ReplacementCharacter); });
}

std::string Utf8ToGbk(std::string_view utf8) {
    return Utf8ToGbkReplacing(utf8, [](std::string_view, std::string& out) { out.push_back('?'); });
}

std::string Utf8HtmlToGbk(std::string_view utf8_html) {
    return Utf8ToGbkReplacing(utf8_html, [](std::string_view unit, std::string& out) {
        const std::optional<uint32_t> code = CodePoint(unit);
        if (code) {
            out.append("&#").append(std::to_string(*code)).push_back(';');
        } else {
            out.push_back('?');
        }
    });
}

namespace {

std::string EncodeUtf8(uint32_t code) {
    std::string out;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    return out;
}

}  // namespace

std::optional<CharacterReference> ReadReferenceGbkCannotHold(std::string_view text) {
    // "&#" + at most seven digits + ";": U+10FFFF is 1114111.
    constexpr std::size_t kMaxDigits = 7;
    if (text.substr(0, 2) != "&#") return std::nullopt;
    uint32_t code = 0;
    std::size_t at = 2;
    while (at < text.size() && at - 2 < kMaxDigits && text[at] >= '0' && text[at] <= '9') {
        code = code * 10 + static_cast<uint32_t>(text[at] - '0');
        ++at;
    }
    if (at == 2 || at >= text.size() || text[at] != ';') return std::nullopt;
    // Utf8HtmlToGbk writes no leading zeros.
    if (text[2] == '0') return std::nullopt;
    const std::string utf8 = EncodeUtf8(code);
    if (!CodePoint(utf8) || CharactersGbkCannotHold(utf8).empty()) return std::nullopt;
    return CharacterReference{at + 1, utf8};
}

std::string GbkWithReferencesToUtf8(std::string_view gbk) {
    const std::string utf8 = GbkToUtf8(gbk);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        if (utf8[at] == '&') {
            if (auto reference = ReadReferenceGbkCannotHold(std::string_view(utf8).substr(at))) {
                out += reference->utf8;
                at += reference->length;
                continue;
            }
        }
        out.push_back(utf8[at++]);
    }
    return out;
}

std::string CharactersGbkCannotHold(std::string_view utf8) {
    std::string found;
    Utf8ToGbkReplacing(utf8, [&found](std::string_view unit, std::string&) {
        if (found.find(unit) == std::string::npos) found.append(unit);
    });
    return found;
}

}  // namespace store
