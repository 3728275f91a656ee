#pragma once
// Shared by the capture tool's window tests: a frozen screen with known
// pixels and mouse events sent straight to a widget.

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

namespace qbforge::capture_test {

// Every pixel tells its position (red x, green y, blue x + y, each mod 256),
// except a block of red 5, green 120, blue 255 at 400..419, 300..319. No
// pixel has the default frame colour (10, 100, 130).
inline QImage KnownPixels(int width = 640, int height = 480) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    }
    for (int y = 300; y < 320 && y < height; ++y) {
        for (int x = 400; x < 420 && x < width; ++x) image.setPixel(x, y, qRgb(5, 120, 255));
    }
    return image;
}

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

inline void Move(QWidget* w, QPoint at, Qt::MouseButtons held = Qt::NoButton) {
    SendMouse(w, QEvent::MouseMove, at, Qt::NoButton, held);
}
inline void Press(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    SendMouse(w, QEvent::MouseButtonPress, at, button, button);
}
inline void Release(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    SendMouse(w, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}
inline void DoubleClick(QWidget* w, QPoint at) {
    Press(w, at);
    Release(w, at);
    SendMouse(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    Release(w, at);
}
// Press, two moves and a release: a rectangle drawn with the left button.
inline void Drag(QWidget* w, QPoint from, QPoint to) {
    Press(w, from);
    Move(w, (from + to) / 2, Qt::LeftButton);
    Move(w, to, Qt::LeftButton);
    Release(w, to);
}

}  // namespace qbforge::capture_test
