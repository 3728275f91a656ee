#pragma once
// Text that the student typed, made safe to stand in a generated page.

#include <string>
#include <string_view>

namespace examdesk {

// The text with "&", "<", ">" and '"' written as character references, so
// that it shows as typed and never becomes markup. GBK trail bytes never
// take these four values, so the text is walked byte by byte; a text without
// them comes back unchanged. A character GBK cannot hold stands in the
// student's text as its numeric character reference (store::Utf8HtmlToGbk)
// and is left as it is, so that the page shows that character.
std::string EscapeHtmlText(std::string_view text);

}  // namespace examdesk
