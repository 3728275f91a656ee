/*
 * Turns local files dragged onto a window, or onto any widget inside it, into one text of paths
 * and hands that text to a handler. The target filters drag events for the whole application, and
 * on destruction it restores the window's earlier drop setting.
 */
#include "platform/drop_target.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace platform {

QString DroppedPathsText(const QMimeData& data) {
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) paths << url.toLocalFile();
    }
    // Paths are joined with CRLF, so two files give "/a/x.txt\r\n/b/y.txt"; when no URL is a local
    // file, the text is empty.
    return paths.join("\r\n");
}

DropTarget::DropTarget(QWidget* window, Handler handler)
    : QObject(window),
      window_(window),
      handler_(std::move(handler)),
      accepted_drops_before_(window->acceptDrops()) {
    window->setAcceptDrops(true);
    // Watched for the whole application: controls that take drops of their
    // own (edit boxes, the browser) would otherwise keep files from the window.
    qApp->installEventFilter(this);
}

DropTarget::~DropTarget() {
    qApp->removeEventFilter(this);
    if (window_) window_->setAcceptDrops(accepted_drops_before_);
}

bool DropTarget::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || !window_ || (widget != window_ && !window_->isAncestorOf(widget))) {
        return false;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    const QString paths = drop->mimeData() ? DroppedPathsText(*drop->mimeData()) : QString();
    // Drags that carry no local file fall through to the widget's own handling.
    if (paths.isEmpty()) return false;
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    // Enter and move events are only accepted; the handler runs on the drop alone.
    if (type == QEvent::Drop && handler_) handler_(paths);
    return true;
}

}  // namespace platform
