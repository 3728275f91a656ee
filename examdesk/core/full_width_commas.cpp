/*
 * Copies the text byte by byte, writing the full-width comma for each ',' and every other byte
 * unchanged, so CR and LF pass through.
 */
#include "core/full_width_commas.h"

#include "store/gbk.h"

namespace examdesk {

std::string WithFullWidthCommas(std::string_view text) {
    static const std::string kFullWidthComma = store::gbk("，");
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ',') {
            out += kFullWidthComma;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace examdesk
