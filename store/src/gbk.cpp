#include "store/gbk.h"

#include <iconv.h>

#include <cerrno>

namespace store {
namespace {

// One conversion with iconv, replacing what cannot be converted. `skip` says
// how many input bytes a failing sequence consumes before `replacement` is
// appended in its place.
std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);

    std::string out;
    out.reserve(in.size() * 3 / 2 + 4);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char buffer[4096];
    while (src_left > 0) {
        char* dst = buffer;
        size_t dst_left = sizeof buffer;
        size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (r != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (a truncated sequence at the end): replace one
        // input unit and go on. A UTF-8 sequence is skipped whole so that one
        // unconvertible character gives one replacement.
        size_t unit = 1;
        if (std::string_view(from) == "UTF-8") {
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
        src += unit;
        src_left -= unit;
        out.append(replacement);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
    return Convert("UTF-8", "CP936", gbk, "\xEF\xBF\xBD");
}

std::string Utf8ToGbk(std::string_view utf8) {
    return Convert("CP936", "UTF-8", utf8, "?");
}

}  // namespace store
