// CaptureScreenArea and the editor's capture command over a real screen grab:
// a full-screen window with known pixels lies under the tool, and a timer
// drives 窗口_截图 while the tool waits for it.
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "screen_capture_test_support.h"
#include "store/scoped_env.h"
#include "ui/screen_capture_bmp_image.h"
#include "ui/screen_capture_tool.h"
#include "ui/screen_capture_window.h"

namespace qbforge {
namespace {

using namespace capture_test;

// The desktop under the tool: known pixels over the whole screen.
class KnownPixelsScreen : public QWidget {
public:
    // A frameless top-level window, so its pixels can cover the screen without decoration.
    explicit KnownPixelsScreen(QImage picture) : picture_(std::move(picture)) {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    }
    // repaint() paints at once rather than scheduling a paint, so the new picture is on screen
    // before the script's next step.
    void Show(QImage picture) {
        picture_ = std::move(picture);
        repaint();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, picture_); }

private:
    QImage picture_;
};

// Reads a little-endian 32-bit value, taking bytes at+3 down to at. For example 3A 00 00 00 gives
// 58. at + 4 must not exceed the string's size.
std::uint32_t U32At(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

// Through our own BMP reader: Qt's refuses the 44-byte info block.
QImage Decoded(const std::string& bmp) { return ImageFromPictureBytes(bmp); }

// SetUp covers the primary screen with known pixels before any capture. Each tool test then
// arranges a script with WhenCaptureWindowOpens before calling into the tool, whose call blocks
// until the window closes.
class ScreenCaptureToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        // Sizing the picture to the screen makes every screen coordinate map directly to the same
        // pixel of known_.
        known_ = KnownPixels(screen->geometry().width(), screen->geometry().height());
        desktop_ = std::make_unique<KnownPixelsScreen>(known_);
        desktop_->setGeometry(screen->geometry());
        desktop_->show();
        // Waiting until the window is exposed means the tool's grab sees the known pixels and not
        // an unpainted desktop.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(desktop_.get()));
    }

    // Runs `script` on 窗口_截图 as soon as the tool has opened it.
    void WhenCaptureWindowOpens(std::function<void(ScreenCaptureWindow*)> script) {
        // Drops the previous script's connection, so only the latest script runs when the timer
        // fires.
        poll_.disconnect();
        poll_.setInterval(5);
        // The timer fires while the tool's blocking call runs its own event loop. Stopping it
        // before running the script means the script runs once, on the first visible capture
        // window found.
        QObject::connect(&poll_, &QTimer::timeout, [this, script] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<ScreenCaptureWindow*>(w);
                if (window != nullptr && window->isVisible()) {
                    poll_.stop();
                    script(window);
                    return;
                }
            }
        });
        poll_.start();
    }

    void TakeArea(QPoint from, QPoint to) {
        // The double-click at `from` lies inside the drawn rectangle, which accepts it.
        WhenCaptureWindowOpens([from, to](ScreenCaptureWindow* w) {
            Drag(w, from, to);
            DoubleClick(w, from);
        });
    }

    void Cancel() {
        // Escape with no selection closes the tool without a picture.
        WhenCaptureWindowOpens([](ScreenCaptureWindow* w) { QTest::keyClick(w, Qt::Key_Escape); });
    }

    QImage known_;
    std::unique_ptr<KnownPixelsScreen> desktop_;
    // Shared by every script. A new call to WhenCaptureWindowOpens replaces the pending one.
    QTimer poll_;
};

TEST_F(ScreenCaptureToolTest, KeptPictureIsTheFrozenAreaAsBmpBytes) {
    CaptureOptions keep;
    keep.keep_picture = kKeepPicture;
    ScreenCaptureTool tool;
    WhenCaptureWindowOpens([this](ScreenCaptureWindow* w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("窗口_截图"));
        EXPECT_TRUE(w->isModal());
        // The desktop changes after the tool opened: the picture does not.
        QImage white(known_.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        desktop_->Show(white);
        // Dragging from 500,400 to 300,250 selects 300..500 × 250..400 inclusive, which is 201 ×
        // 151 pixels.
        Drag(w, {500, 400}, {300, 250});
        QTest::keyClick(w, Qt::Key_Return);
    });
    ASSERT_TRUE(tool.CaptureScreenArea(keep));
    const std::string& bmp = tool.LastCapturedPicture();
    // 58 = 14 bytes of file header plus the 44-byte info block.
    ASSERT_GE(bmp.size(), 58u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // Offset 2 holds the total size, 10 the pixel data offset, 14 the info block size, 18 the
    // width and 22 the height.
    EXPECT_EQ(U32At(bmp, 2), bmp.size());
    EXPECT_EQ(U32At(bmp, 10), 58u);
    EXPECT_EQ(U32At(bmp, 14), 44u);
    EXPECT_EQ(U32At(bmp, 18), 201u);
    EXPECT_EQ(U32At(bmp, 22), 151u);
    EXPECT_EQ(Decoded(bmp), known_.copy(300, 250, 201, 151));
}

TEST_F(ScreenCaptureToolTest, ACancelledCaptureLeavesLastCapturedPictureAsItWas) {
    ScreenCaptureTool tool;
    CaptureOptions keep;
    keep.keep_picture = kKeepPicture;
    // Cancelling before any capture returns false and leaves the kept picture empty.
    Cancel();
    EXPECT_FALSE(tool.CaptureScreenArea(keep));
    EXPECT_TRUE(tool.LastCapturedPicture().empty());

    // 10..29 × 20..49 inclusive gives a 20 × 30 picture.
    TakeArea({10, 20}, {29, 49});
    ASSERT_TRUE(tool.CaptureScreenArea(keep));
    const std::string first = tool.LastCapturedPicture();

    // Drawn, then cancelled twice (clear, then close).
    WhenCaptureWindowOpens([](ScreenCaptureWindow* w) {
        // The first right-button release clears the drawn rectangle and the second closes the
        // tool.
        Drag(w, {100, 100}, {200, 200});
        Release(w, {150, 150}, Qt::RightButton);
        Release(w, {150, 150}, Qt::RightButton);
    });
    EXPECT_FALSE(tool.CaptureScreenArea(keep));
    EXPECT_EQ(tool.LastCapturedPicture(), first);
}

TEST_F(ScreenCaptureToolTest, WithoutKeepThePictureGoesToTheClipboardOnly) {
    ScreenCaptureTool tool;
    // Clearing the clipboard first means the compared image can only come from this capture.
    QGuiApplication::clipboard()->clear();
    // 600..639 × 500..519 inclusive is 40 × 20 pixels.
    TakeArea({600, 500}, {639, 519});
    ASSERT_TRUE(tool.CaptureScreenArea());
    EXPECT_TRUE(tool.LastCapturedPicture().empty());
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              known_.copy(600, 500, 40, 20));
}

TEST_F(ScreenCaptureToolTest, DrawCursorPutsAnArrowIntoTheFrozenScreen) {
    // Skipped where the platform cannot move the pointer.
    QCursor::setPos(QGuiApplication::primaryScreen(), QPoint(600, 500));
    if (QCursor::pos() != QPoint(600, 500)) GTEST_SKIP() << "the pointer cannot be placed here";
    ScreenCaptureTool tool;
    CaptureOptions options;
    options.keep_picture = kKeepPicture;
    options.draw_cursor = true;
    // The area starts at 590,490, so the pointer at 600,500 lands at 10,10 in the picture, and
    // picture pixel 13,15 is screen pixel 603,505.
    TakeArea({590, 490}, {629, 529});
    ASSERT_TRUE(tool.CaptureScreenArea(options));
    const QImage taken = Decoded(tool.LastCapturedPicture());
    EXPECT_EQ(taken.pixel(0, 0), known_.pixel(590, 490));
    EXPECT_EQ(QColor(taken.pixel(13, 15)), QColor(Qt::white));  // inside the arrow at 603, 505
}

// The same screen setup, plus TMPDIR pointed at temp_ for the test, so files written there can be
// counted with FilesInTemp.
class EditorCaptureCommandTest : public ScreenCaptureToolTest {
protected:
    void SetUp() override {
        ScreenCaptureToolTest::SetUp();
        ASSERT_TRUE(temp_.isValid());
        tmpdir_.emplace("TMPDIR", QFile::encodeName(temp_.path()).toStdString());
    }
    // Ends the TMPDIR override before the fixture's members, temp_ among them, are destroyed.
    void TearDown() override { tmpdir_.reset(); }

    // Runs the command; the HTML it inserted, or "" when it inserted nothing.
    QString RunCommand() {
        QString html;
        int calls = 0;
        // The callback receives each inserted text. More than one call per command fails the test.
        tool_.EditorCaptureCommand([&](const QString& text) {
            html = text;
            ++calls;
        });
        EXPECT_LE(calls, 1);
        return html;
    }
    // The file an inserted image points to.
    static QString PictureOf(const QString& html) {
        EXPECT_TRUE(html.startsWith(QStringLiteral("<IMG src=\""))) << html.toStdString();
        EXPECT_TRUE(html.endsWith(QStringLiteral(".jpg\">"))) << html.toStdString();
        // Strips the 10 characters of `<IMG src="` and the 2 of `">`. For example `<IMG
        // src="/t/a.jpg">` gives `/t/a.jpg`.
        return html.mid(10, html.size() - 12);
    }
    QStringList FilesInTemp() const { return QDir(temp_.path()).entryList(QDir::Files); }

    QTemporaryDir temp_{QDir(qEnvironmentVariable("EXAM_TEST_TMP", QDir::tempPath()))
                            .filePath(QStringLiteral("capture_XXXXXX"))};
    std::optional<store::ScopedEnv> tmpdir_;
    ScreenCaptureTool tool_;
};

TEST_F(EditorCaptureCommandTest, ACancelledCaptureInsertsNothingAndWritesNoFile) {
    // Before any capture: ESC, then the right button.
    Cancel();
    EXPECT_TRUE(RunCommand().isEmpty());
    // A right-button release with no selection closes the tool at once.
    WhenCaptureWindowOpens([](ScreenCaptureWindow* w) { Release(w, {50, 50}, Qt::RightButton); });
    EXPECT_TRUE(RunCommand().isEmpty());
    EXPECT_TRUE(FilesInTemp().isEmpty()) << FilesInTemp().join(' ').toStdString();

    // 100..179 × 100..159 inclusive is 80 × 60 pixels.
    TakeArea({100, 100}, {179, 159});
    const QString first = PictureOf(RunCommand());
    QImageReader reader(first);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(80, 60));
    EXPECT_EQ(FilesInTemp().size(), 1);

    // After a picture was taken, a cancel does not bring that picture back.
    Cancel();
    EXPECT_TRUE(RunCommand().isEmpty());
    EXPECT_EQ(FilesInTemp().size(), 1);

    // A new capture never overwrites the file an earlier one left.
    TakeArea({10, 10}, {19, 29});
    // 10..19 × 10..29 inclusive is 10 × 20 pixels. The name must differ from the first, whose file
    // keeps its 80 × 60 size.
    const QString second = PictureOf(RunCommand());
    EXPECT_NE(second, first);
    EXPECT_EQ(QImageReader(second).size(), QSize(10, 20));
    EXPECT_EQ(QImageReader(first).size(), QSize(80, 60));
}

}  // namespace
}  // namespace qbforge
