/*
 * Keeps one process-wide dialogs object behind GetDialogs: a null setting falls back to the
 * built-in Qt dialogs, and ScopedDialogs installs one for a scope and restores the previous one
 * after it.
 */
#include "platform/installed_dialogs.h"

#include "platform/qt_dialogs.h"

namespace platform {
namespace {

store::Dialogs* installed = nullptr;

store::Dialogs& BuiltInDialogs() {
    static QtDialogs dialogs;
    return dialogs;
}

}  // namespace

void SetDialogs(store::Dialogs* dialogs) { installed = dialogs; }

store::Dialogs& GetDialogs() { return installed != nullptr ? *installed : BuiltInDialogs(); }

ScopedDialogs::ScopedDialogs(store::Dialogs& dialogs) : previous_(installed) {
    SetDialogs(&dialogs);
}

ScopedDialogs::~ScopedDialogs() { SetDialogs(previous_); }

}  // namespace platform
