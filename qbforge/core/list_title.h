#pragma once
// How the question list shows a title: on one line, whatever the stored
// title holds (smart paste takes the first bytes of a piece, line breaks
// included). The stored title itself is never changed for this.

#include <string>
#include <string_view>

namespace qbforge {

// Every line break (CR LF, CR or LF) of the GBK title as one space. No GBK
// trail byte is CR or LF, so the bytes of Chinese characters stay whole.
std::string TitleOnOneLine(std::string_view gbk_title);

}  // namespace qbforge
