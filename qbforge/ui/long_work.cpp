#include "ui/long_work.h"

#include <QCoreApplication>
#include <QEvent>

namespace qbforge {
namespace {

constexpr qint64 kPumpIntervalMs = 40;

bool IsUserAction(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

}  // namespace

LongWork::LongWork() { QCoreApplication::instance()->installEventFilter(this); }

LongWork::~LongWork() {
    // Clicks and keys that came after the last pump were made while the
    // busy pointer showed as well; they go too.
    HandlePending();
    QCoreApplication::instance()->removeEventFilter(this);
}

void LongWork::Pump() {
    // The first call always handles what is pending: the window shows the
    // work's start at once.
    if (since_pump_.isValid() && since_pump_.elapsed() < kPumpIntervalMs) return;
    HandlePending();
}

void LongWork::HandlePending() {
    pumping_ = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    pumping_ = false;
    since_pump_.restart();
}

bool LongWork::eventFilter(QObject* watched, QEvent* event) {
    // Boxes the work shows run their own event loop; they are answered as
    // usual. Only what arrives while the work itself pumps is held off.
    if (!pumping_) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return IsUserAction(event->type());
}

}  // namespace qbforge
