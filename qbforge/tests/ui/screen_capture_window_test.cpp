// 窗口_截图 over a frozen screen with known pixels: what it shows, what it
// takes, its pointers, keys and hint panel.
#include <QCloseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "screen_capture_test_support.h"
#include "capture/screen_capture_hint_layout.h"
#include "ui/screen_capture_hint_panel.h"
#include "ui/screen_capture_window.h"

namespace qbforge {
namespace {

using namespace capture_test;

// KnownPixels has no pixel of this colour, so finding it proves the frame was drawn.
const QColor kFrame(10, 100, 130);

// The window holds a 640×480 known-pixel screen with default options. Tests show it as needed, and
// mouse and key events go straight to it.
class ScreenCaptureWindowTest : public ::testing::Test {
protected:
    ScreenCaptureWindowTest() : window_(KnownPixels(), CaptureOptions{}) {}

    ScreenCaptureWindow window_;
};

// The hint panel stays at x 10..181 in these tests; checks of what the
// window shows look right of it.
QImage RightOfThePanel(const QImage& image) { return image.copy(200, 0, 440, 480); }

TEST_F(ScreenCaptureWindowTest, TakenPictureEqualsTheFrozenPixelsWithoutFrameLabelOrPanel) {
    window_.show();
    // Drawn from bottom-right to top-left.
    Press(&window_, {500, 400});
    // Grabbing while the button is still held catches the position label, which is only shown
    // during drawing.
    Move(&window_, {300, 250}, Qt::LeftButton);
    const QImage while_drawing = window_.grab().toImage();
    Release(&window_, {300, 250});
    // The selection is normalised to top-left and bottom-right, whichever way it was drawn, and
    // both corners are included.
    EXPECT_EQ(window_.state().selection(), (CaptureRect{300, 250, 500, 400}));

    // On the screen: the frame, a handle and, while drawing, the position
    // label (pointer at 300, 250: label frame from 305, 167 to 362, 244).
    const QImage shown = window_.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(300, 300)), kFrame);  // left edge
    EXPECT_EQ(QColor(shown.pixel(500, 400)), kFrame);  // bottom-right corner
    // The handle reaches 2 pixels past the corner, and the pixel at 503,403 shows it ends there.
    EXPECT_EQ(QColor(shown.pixel(502, 402)), kFrame);  // its handle
    EXPECT_EQ(shown.pixel(503, 403), window_.frozen_screen().pixel(503, 403));
    EXPECT_EQ(QColor(while_drawing.pixel(305, 200)), QColor(Qt::black));
    EXPECT_NE(QColor(shown.pixel(305, 200)), QColor(Qt::black));  // gone after release

    DoubleClick(&window_, {400, 300});
    EXPECT_FALSE(window_.isVisible());
    EXPECT_EQ(window_.result(), QDialog::Accepted);
    const QImage taken = window_.taken_picture();
    // 300..500 × 250..400 inclusive is 201 × 151 pixels.
    ASSERT_EQ(taken.size(), QSize(201, 151));
    EXPECT_EQ(taken, window_.frozen_screen().copy(300, 250, 201, 151));
}

TEST_F(ScreenCaptureWindowTest, WhatChangesUnderneathDoesNotReachThePicture) {
    QImage frozen = KnownPixels();
    ScreenCaptureWindow window(frozen, CaptureOptions{});
    // Changed after construction, so the window must be holding its own copy of the picture.
    frozen.fill(Qt::white);  // the caller's picture changes after the tool opened
    Drag(&window, {10, 10}, {40, 30});
    DoubleClick(&window, {20, 20});
    // 10..40 × 10..30 inclusive is 31 × 21 pixels. The window is never shown here, because events
    // are sent to it directly.
    EXPECT_EQ(window.taken_picture(), KnownPixels().copy(10, 10, 31, 21));
}

TEST_F(ScreenCaptureWindowTest, EscapeWhileDrawingCancelsTheRectangleAndKeepsTheToolOpen) {
    window_.show();
    Press(&window_, {250, 50});
    Move(&window_, {320, 90}, Qt::LeftButton);
    // Escape while the button is held only marks the drawing cancelled. The drag goes on, and the
    // release then discards it.
    QTest::keyClick(&window_, Qt::Key_Escape);
    EXPECT_TRUE(window_.isVisible());
    EXPECT_TRUE(window_.state().cancel_pending());
    Move(&window_, {350, 100}, Qt::LeftButton);
    Release(&window_, {350, 100});
    EXPECT_TRUE(window_.isVisible());
    EXPECT_FALSE(window_.state().selected());
    EXPECT_FALSE(window_.state().dragging());
    EXPECT_EQ(window_.hint_panel()->state(), HintState::kNeither);
    // Nothing of the cancelled rectangle is shown.
    EXPECT_EQ(RightOfThePanel(window_.grab().toImage()), RightOfThePanel(window_.frozen_screen()));

    // With no selection left, a second Escape closes the tool as Rejected, with no picture taken.
    QTest::keyClick(&window_, Qt::Key_Escape);
    EXPECT_FALSE(window_.isVisible());
    EXPECT_EQ(window_.result(), QDialog::Rejected);
    EXPECT_TRUE(window_.taken_picture().isNull());
}

TEST_F(ScreenCaptureWindowTest, ArrowsMoveTheSelectionAndEnterTakesItClampedToTheScreen) {
    window_.show();
    Drag(&window_, {5, 6}, {24, 25});
    for (int i = 0; i < 8; ++i) QTest::keyClick(&window_, Qt::Key_Left);
    QTest::keyClick(&window_, Qt::Key_Up);
    // The 20×20 selection at 5,6 moved 8 left and 1 up gives −3..16 × 5..24.
    EXPECT_EQ(window_.state().selection(), (CaptureRect{-3, 5, 16, 24}));
    QTest::keyClick(&window_, Qt::Key_Return);
    EXPECT_FALSE(window_.isVisible());
    // Clamping to the screen cuts x to 0..16, so 17 × 20 pixels are taken.
    EXPECT_EQ(window_.taken_picture(), window_.frozen_screen().copy(0, 5, 17, 20));
}

TEST_F(ScreenCaptureWindowTest, ACloseRequestWithASelectionOnlyClearsIt) {
    window_.show();
    Drag(&window_, {10, 10}, {60, 60});
    // The first close request is refused and only clears the selection. The second one closes the
    // window.
    EXPECT_FALSE(window_.close());
    EXPECT_TRUE(window_.isVisible());
    EXPECT_FALSE(window_.state().selected());
    EXPECT_TRUE(window_.close());
    EXPECT_FALSE(window_.isVisible());
}

TEST_F(ScreenCaptureWindowTest, RightButtonClearsASelectionThenCloses) {
    window_.show();
    Drag(&window_, {10, 10}, {60, 60});
    Release(&window_, {30, 30}, Qt::RightButton);
    EXPECT_TRUE(window_.isVisible());
    EXPECT_FALSE(window_.state().selected());
    Release(&window_, {30, 30}, Qt::RightButton);
    EXPECT_FALSE(window_.isVisible());
}

TEST_F(ScreenCaptureWindowTest, PointerFollowsTheRegionUnderIt) {
    window_.show();
    // Outside any selection the tool shows its own bitmap pointer with its hot spot at the
    // top-left.
    EXPECT_EQ(window_.cursor().shape(), Qt::BitmapCursor);  // the tool's own pointer
    EXPECT_EQ(window_.cursor().hotSpot(), QPoint(0, 0));
    Drag(&window_, {100, 100}, {200, 160});
    struct Case {
        QPoint at;
        Qt::CursorShape shape;
    };
    // The selection spans 100..200 × 100..160. Corners give diagonal pointers, edges give vertical
    // or horizontal ones, the inside gives the move pointer, and outside gives the tool's own.
    const Case cases[] = {
        {{200, 160}, Qt::SizeFDiagCursor}, {{100, 100}, Qt::SizeFDiagCursor},
        {{200, 100}, Qt::SizeBDiagCursor}, {{150, 100}, Qt::SizeVerCursor},
        {{100, 130}, Qt::SizeHorCursor},   {{150, 130}, Qt::SizeAllCursor},
        {{20, 20}, Qt::BitmapCursor},
    };
    for (const Case& c : cases) {
        Move(&window_, c.at);
        EXPECT_EQ(window_.cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(ScreenCaptureWindowTest, PanelSlidesInShowsThePixelColourAndMovesAside) {
    window_.show();
    CaptureHintPanel* panel = window_.hint_panel();
    EXPECT_EQ(panel->objectName(), QStringLiteral("图片框1"));
    EXPECT_EQ(panel->size(), QSize(kHintPanelWidth, kHintPanelHeight));
    // The panel slides in over time, so the test waits up to 5 s for it to reach its top position.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->y() == kHintPanelTop; }, 5000));
    EXPECT_EQ(panel->x(), kHintPanelLeft);

    Move(&window_, {405, 305});
    // 405,305 lies in the block at 400..419 × 300..319, so the panel shows the block's colour.
    EXPECT_EQ(panel->pixel(), QColor(5, 120, 255));
    EXPECT_EQ(panel->state(), HintState::kNeither);

    Move(&window_, {20, 20});  // onto the panel, left half: to the right edge
    // 640 − 172 − 8 = 460, the panel's width subtracted from the window's width less an 8-pixel
    // margin.
    EXPECT_EQ(panel->x(), 640 - 172 - 8);
    // The panel now spans 460..631, so x 500 is in its left half, yet the panel moves back to x 8.
    Move(&window_, {500, 20});  // onto it again, right half: to x 8
    EXPECT_EQ(panel->x(), 8);
    EXPECT_EQ(panel->y(), kHintPanelTop);
}

}  // namespace
}  // namespace qbforge
