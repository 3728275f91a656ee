#pragma once
// The one Dialogs that every window and workflow of the process asks through.
// The programs install the Qt boxes at start (InstallPlatform); tests install
// a store::ScriptedDialogs. Until something is installed the Qt boxes serve,
// so no question is ever lost. Window thread only.

#include "store/dialogs.h"

namespace platform {

// Installs `dialogs`, which is not owned and must outlive its installation;
// nullptr goes back to the built-in Qt boxes.
void SetDialogs(store::Dialogs* dialogs);
store::Dialogs& GetDialogs();

// Installs a Dialogs for the life of the scope and puts back the one that was
// installed before (tests, nested workflows).
class ScopedDialogs {
public:
    explicit ScopedDialogs(store::Dialogs& dialogs);
    ~ScopedDialogs();
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;

private:
    store::Dialogs* previous_;
};

}  // namespace platform
