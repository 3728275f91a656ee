#pragma once
// Markup that comes into the editor from elsewhere (the clipboard, a drop)
// is rebuilt from what is known to be safe for question content: text,
// formatting, tables, lists, pictures and links. Everything else is left
// out. The scripts run in the control's own script world, which the page's
// scripts cannot reach.

#include <QString>

namespace platform {

// Defines safeMarkup(html): the cleaned markup, or null when the markup does
// not settle into one stable form (it then goes in as its text only).
QString SafeMarkupScript();

// A document-creation script for the editor's pages: a paste or a drop of
// markup goes in cleaned (in place of the engine's own insertion); a drop of
// anything else (files) inserts nothing and never takes the page away.
QString PasteAndDropGuardScript();

// The copied part of a whole document that a program put on the clipboard.
QString ClipboardFragment(const QString& html);

}  // namespace platform
