#pragma once
// A text as a JavaScript string literal, in one pass over its UTF-16 code
// units: a whole page (a paper with its pictures runs to megabytes) goes
// into a script as fast as it can be copied, where a round through a JSON
// document took a tenth of a second per megabyte.

#include <QString>

namespace platform {

// The double-quoted literal of `text`: quotes, backslashes, control
// characters, the line and paragraph separators and lone surrogates are
// escaped, everything else stands as it is. Also a JSON string.
QString ScriptTextLiteral(const QString& text);

}  // namespace platform
