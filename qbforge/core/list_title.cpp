/*
 * Copies the title byte by byte, turning each line break into a single space.
 */
#include "core/list_title.h"

namespace qbforge {

std::string TitleOnOneLine(std::string_view gbk_title) {
    std::string line;
    line.reserve(gbk_title.size());
    for (size_t pos = 0; pos < gbk_title.size(); ++pos) {
        const char c = gbk_title[pos];
        if (c == '\r' || c == '\n') {
            line.push_back(' ');
            // CR LF is one break, so skipping its LF keeps it to one space.
            if (c == '\r' && pos + 1 < gbk_title.size() && gbk_title[pos + 1] == '\n') ++pos;
        } else {
            line.push_back(c);
        }
    }
    return line;
}

}  // namespace qbforge
