#include "ui/screen_capture_tool.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <optional>
#include <string>

#include "store/temp_file_name.h"
#include "ui/screen_capture_bmp_image.h"
#include "ui/screen_capture_pictures.h"
#include "ui/screen_capture_save_picture.h"
#include "ui/screen_capture_window.h"

namespace qbforge {

namespace {

struct FrozenScreen {
    QImage picture;
    QRect geometry;
};

// One picture pixel per window pixel: on a scaled display the grab comes in
// device pixels and is brought to the window's size.
FrozenScreen FreezeScreen(bool draw_cursor) {
    const QPoint pointer = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    const QPixmap grab = screen->grabWindow(0);
    if (grab.isNull()) return {};
    const QRect geometry = screen->geometry();
    QImage picture = grab.toImage().convertToFormat(QImage::Format_RGB32);
    picture.setDevicePixelRatio(1);
    if (picture.size() != geometry.size()) {
        picture = picture.scaled(geometry.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (draw_cursor) {
        QPainter painter(&picture);
        painter.drawImage(pointer - geometry.topLeft(), PlainArrowPicture());
    }
    return {picture, geometry};
}

}  // namespace

bool ScreenCaptureTool::CaptureScreenArea(const CaptureOptions& options) {
    const FrozenScreen frozen = FreezeScreen(options.draw_cursor);
    if (frozen.picture.isNull()) return false;

    ScreenCaptureWindow window(frozen.picture, options);
    window.setGeometry(frozen.geometry);
    window.setWindowState(window.windowState() | Qt::WindowFullScreen);
    window.exec();

    const QImage& picture = window.taken_picture();
    if (!window.state().picture_taken() || picture.isNull()) return false;
    if (options.keep_picture == kKeepPicture) {
        last_captured_picture_ = CapturedBmpFromImage(picture);
    } else {
        QGuiApplication::clipboard()->setImage(picture);
    }
    return true;
}

void ScreenCaptureTool::EditorCaptureCommand(
    const std::function<void(const QString& html)>& replace_selection) {
    CaptureOptions options;
    options.keep_picture = kKeepPicture;
    // A cancelled capture takes nothing: the previous picture is not
    // inserted again, and no file is written.
    if (!CaptureScreenArea(options)) return;

    // The ".jpg" name must not exist either, so an earlier capture that a
    // question still shows is never overwritten; the file is made new here,
    // never through a link, before the picture is written into it.
    const std::optional<std::string> made = store::CreateTempFile("jpg", {});
    if (!made) return;
    const QString name = QFile::decodeName(QByteArray::fromStdString(*made));
    if (!SavePictureAs(last_captured_picture_, kPictureJpeg, name)) {
        QFile::remove(name);
        return;
    }
    replace_selection(QStringLiteral("<IMG src=\"") + name + QStringLiteral("\">"));
    QCoreApplication::processEvents();
}

}  // namespace qbforge
