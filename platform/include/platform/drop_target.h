#pragma once
// Files dropped anywhere on a window, over any of its controls, reach one
// handler as the text the programs split: the full paths joined by CR LF, in
// the order they were dropped. A drop without local files is refused and
// passes on to the control under it as before. Deleting the DropTarget, or
// its window, ends the registration.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QMimeData;

namespace platform {

class DropTarget : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString& paths)>;

    // The DropTarget lives as a child of `window`.
    DropTarget(QWidget* window, Handler handler);
    ~DropTarget() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    Handler handler_;
    bool accepted_drops_before_;
};

// The local files' full paths joined by CR LF; empty when there are none.
QString DroppedPathsText(const QMimeData& data);

}  // namespace platform
