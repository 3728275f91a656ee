#include "clipboard_wall.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QWebEnginePage>

#include <dlfcn.h>
#include <execinfo.h>

#include <array>
#include <memory>

namespace platform {
namespace {

std::unique_ptr<QMimeData> CopyOf(const QMimeData& data) {
    auto copy = std::make_unique<QMimeData>();
    for (const QString& format : data.formats()) copy->setData(format, data.data(format));
    return copy;
}

// Whether the buffer holds what this process put there. A window system
// that keeps track says so; another program's data comes through one of
// Qt's stand-ins for it (QInternalMimeData), read from that program on use.
bool HoldsOwnData(QClipboard* clipboard, QClipboard::Mode mode, const QMimeData& data) {
    const bool owned = mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
    return owned || !data.inherits("QInternalMimeData");
}

// The loaded library an address belongs to; null when none.
const void* LibraryOf(const void* address) {
    Dl_info info{};
    return dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

// Whether the engine's library is among the callers of this call.
bool CalledFromTheEngine() {
    static const void* const engine = LibraryOf(&QWebEnginePage::staticMetaObject);
    if (engine == nullptr) return false;
    std::array<void*, 48> callers{};
    const int depth = backtrace(callers.data(), static_cast<int>(callers.size()));
    for (int i = 0; i < depth; ++i) {
        if (LibraryOf(callers[static_cast<size_t>(i)]) == engine) return true;
    }
    return false;
}

class ClipboardWall : public QObject {
public:
    ClipboardWall() {
        connect(QGuiApplication::clipboard(), &QClipboard::changed, this, &ClipboardWall::Changed);
        Keep(QClipboard::Clipboard);
        Keep(QClipboard::Selection);
    }

private:
    void Changed(QClipboard::Mode mode) {
        if (restoring_ || (mode != QClipboard::Clipboard && mode != QClipboard::Selection)) return;
        if (!CalledFromTheEngine()) {
            Keep(mode);
            return;
        }
        QClipboard* clipboard = QGuiApplication::clipboard();
        restoring_ = true;
        if (kept_[mode]) {
            clipboard->setMimeData(CopyOf(*kept_[mode]).release(), mode);
        } else {
            clipboard->clear(mode);
        }
        restoring_ = false;
    }

    // What this process put there (the program, a text field of its
    // windows): it comes back after the engine's write.
    void Keep(QClipboard::Mode mode) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        const QMimeData* data = clipboard->mimeData(mode);
        kept_[mode] = data != nullptr && HoldsOwnData(clipboard, mode, *data) ? CopyOf(*data) : nullptr;
    }

    std::unique_ptr<QMimeData> kept_[2];
    bool restoring_ = false;
};

}  // namespace

void WallClipboardAgainstTheEngine() {
    static ClipboardWall* const wall = new ClipboardWall;
    Q_UNUSED(wall);
}

}  // namespace platform
