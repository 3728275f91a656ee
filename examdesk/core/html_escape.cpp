/*
 * Escapes the four markup characters byte by byte, except that an ampersand beginning a reference
 * to a character GBK cannot hold is copied whole.
 */
#include "core/html_escape.h"

#include "store/gbk.h"

namespace examdesk {

std::string EscapeHtmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        switch (c) {
            case '&':
                if (auto reference = store::ReadReferenceGbkCannotHold(text.substr(at))) {
                    out.append(text.substr(at, reference->length));
                    // Less one, since the loop's increment also steps: an 8-byte reference moves
                    // at by 8.
                    at += reference->length - 1;
                } else {
                    out += "&amp;";
                }
                break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c; break;
        }
    }
    return out;
}

}  // namespace examdesk
