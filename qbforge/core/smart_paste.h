#pragma once
// Smart paste: a plain text from the clipboard cut into one question per
// piece at every run of two empty lines.

#include <string>
#include <string_view>
#include <vector>

#include "core/question_draft.h"
#include "store/dialogs.h"

namespace qbforge {

// The pieces of a GBK text between the separators "\r\n\r\n\r\n"; the
// separator is never matched inside a double-byte character, two separators
// in a row give an empty piece, and what follows the last one is a piece only
// when it is not empty.
std::vector<std::string> SplitSmartPaste(std::string_view gbk_text);

// The title of a piece: as much of its start as fits in 127 bytes, cut
// between characters.
std::string SmartPasteTitle(std::string_view piece);

// A piece as the HTML of its text: "&", "<" and ">" become references, so
// that what was copied is what is stored and nothing in it becomes markup.
// Works on GBK and UTF-8 alike (no trail byte of either is one of these).
std::string SmartPasteHtml(std::string_view text);

// The boxes an empty key, score or option count get before each piece: "A",
// "4", "4".
void ApplySmartPasteDefaults(QuestionDraft& draft);

// The question before a paste; true on Yes.
bool AskSmartPaste(store::Dialogs& dialogs);
// The closing box.
void ShowSmartPasteDone(store::Dialogs& dialogs);

}  // namespace qbforge
