#pragma once
// The window side of the text rule: GBK bytes of files and messages become
// QStrings in controls and back.

#include <QString>

#include <string>
#include <string_view>

namespace platform {

QString FromGbk(std::string_view gbk);
std::string ToGbk(const QString& text);
// HTML whose characters GBK cannot hold are kept as numeric character
// references (store::Utf8HtmlToGbk).
std::string HtmlToGbk(const QString& html);

// Text a person typed (an answer) kept whole: what GBK cannot hold goes into
// the GBK bytes as a numeric character reference, as in HTML, and comes back
// out of them as the character (store::GbkWithReferencesToUtf8).
std::string TypedToGbk(const QString& text);
QString TypedFromGbk(std::string_view gbk);

}  // namespace platform
