/*
 * Copies the text byte by byte, swapping each comma for the full-width comma and each CR or LF for
 * a space.
 */
#include "core/csv_field_text.h"

#include "store/gbk.h"

namespace examdesk {

std::string CsvFieldText(std::string_view text) {
    static const std::string kFullWidthComma = store::gbk("，");
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ',') {
            out += kFullWidthComma;
        } else if (c == '\r' || c == '\n') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace examdesk
