#include "platform/boxes_never_end_program.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QVariant>

namespace platform {
namespace {

constexpr const char* kInstalled = "boxesNeverEndProgram";

class BoxesLeftOutOfQuitRule : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Every box is shown before it can close; message boxes, input and
        // file dialogs and our own dialogs are all QDialogs.
        if (event->type() == QEvent::Show) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog != nullptr && dialog->isWindow()) {
                dialog->setAttribute(Qt::WA_QuitOnClose, false);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void KeepBoxesFromEndingProgram() {
    auto* app = QCoreApplication::instance();
    if (app == nullptr || app->property(kInstalled).toBool()) return;
    app->setProperty(kInstalled, true);
    app->installEventFilter(new BoxesLeftOutOfQuitRule(app));
}

}  // namespace platform
