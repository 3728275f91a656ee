// The capture tool's selection states, hit regions and taking of the area,
// driven the way the window drives them.
#include <gtest/gtest.h>

#include "capture/screen_capture_selection.h"

namespace qbforge {
namespace {

constexpr std::int32_t kScreenWidth = 400;
constexpr std::int32_t kScreenHeight = 300;

// Draws a selection from (x1, y1) to (x2, y2) with the left button.
CaptureEffects Draw(CaptureSelection& s, int x1, int y1, int x2, int y2) {
    s.LeftButtonDown(x1, y1);
    s.MouseMove((x1 + x2) / 2, (y1 + y2) / 2);
    s.MouseMove(x2, y2);
    return s.LeftButtonUp(x2, y2);
}

// Handles are squares of centre ±2, both ends included: the top-left one covers 98..102, so
// (98,98) and (101,101) are region 1 and (97,97) none. Edge lines hit only on the line itself, so
// (120,99) is none, except inside the middle handle, where (150,99) is 2. The top-right handle
// starts at x 198 and the bottom-left at y 158.
TEST(CaptureHitTest, RegionsOfHandlesEdgesAndInside) {
    const CaptureRect s{100, 100, 200, 160};
    struct Case {
        int x, y, region;
    };
    const Case cases[] = {
        {200, 160, 8}, {202, 162, 8}, {100, 100, 1}, {98, 98, 1},  {150, 100, 2},
        {120, 100, 2}, {197, 100, 2}, {198, 100, 3}, {100, 130, 4}, {100, 110, 4},
        {100, 157, 4}, {200, 110, 5}, {100, 160, 6}, {150, 160, 7}, {120, 160, 7},
        {150, 130, 9}, {101, 101, 1}, {97, 97, 0},   {250, 130, 0}, {120, 99, 0},
        {120, 161, 0}, {150, 99, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HitTest(s, c.x, c.y), c.region) << c.x << "," << c.y;
    }
}

TEST(CaptureHitTest, OverlappingHandlesOfATinySelectionFavourBottomRight) {
    // In a 2 by 2 selection all eight handles cover (11,11), which gets 8; (9,9) lies in the
    // top-left, top and left handles and gets 1; (14,8) lies only in the top-right one.
    const CaptureRect s{10, 10, 12, 12};
    EXPECT_EQ(HitTest(s, 11, 11), 8);
    EXPECT_EQ(HitTest(s, 9, 9), 1);
    EXPECT_EQ(HitTest(s, 14, 8), 3);
}

TEST(CaptureHitTest, HandleMiddlesTruncateTowardZero) {
    // The middle of -3 and 0 is -3/2, which C++ truncates to -1; each handle then spans its centre
    // ±2.
    const auto handles = HandleRects({-3, -3, 0, 0});
    EXPECT_EQ(handles[1], (CaptureRect{-3, -5, 1, -1}));  // centre x -1, not -2
    EXPECT_EQ(handles[3], (CaptureRect{-5, -3, -1, 1}));
}

TEST(CaptureSelection, DrawnFromBottomRightToTopLeftIsNormalisedOnRelease) {
    CaptureSelection s(kScreenWidth, kScreenHeight);
    s.LeftButtonDown(300, 200);
    EXPECT_EQ(s.hint_state(), HintState::kDrawing);
    s.MouseMove(100, 50);
    // During the drag the selection holds the press point as left/top and the pointer as
    // right/bottom, unordered.
    EXPECT_EQ(s.selection(), (CaptureRect{300, 200, 100, 50}));
    const CaptureEffects up = s.LeftButtonUp(100, 50);
    EXPECT_TRUE(up.release_mouse);
    EXPECT_TRUE(s.selected());
    EXPECT_FALSE(s.dragging());
    EXPECT_EQ(s.selection(), (CaptureRect{100, 50, 300, 200}));
    EXPECT_EQ(s.hint_state(), HintState::kSelected);
    // The release counts as a move: the pointer sits on the top-left handle.
    EXPECT_EQ(s.pointer_region(), 1);
}

// A release where the press began makes a zero-size drawing, which selects nothing and leaves the
// hint in its idle state.
TEST(CaptureSelection, ReleaseAtThePressPointSelectsNothing) {
    CaptureSelection s(kScreenWidth, kScreenHeight);
    EXPECT_TRUE(s.LeftButtonDown(50, 50).capture_mouse);
    s.LeftButtonUp(50, 50);
    EXPECT_FALSE(s.selected());
    EXPECT_FALSE(s.shows_frame());
    EXPECT_EQ(s.hint_state(), HintState::kNeither);
    EXPECT_FALSE(s.DoubleClick(50, 50).take);
}

TEST(CaptureSelection, ReleaseWithoutAPressOfOursIsIgnored) {
    CaptureSelection s(kScreenWidth, kScreenHeight);
    // No press came first, so this release ends neither a drawing nor a drag and the initial
    // selection stays.
    s.LeftButtonUp(30, 40);
    EXPECT_FALSE(s.selected());
    EXPECT_EQ(s.selection(), CaptureSelection::kInitialSelection);
}

TEST(CaptureSelection, EscapeWhileDrawingCancelsAndLeavesTheToolIdleAfterRelease) {
    CaptureSelection s(kScreenWidth, kScreenHeight);
    s.LeftButtonDown(10, 10);
    s.MouseMove(80, 60);
    // ESC in the middle of a drag does not close: it drops the drawing and marks a cancel pending,
    // which the coming release consumes.
    const CaptureEffects esc = s.KeyDown(CaptureKey::kEscape, false);
    EXPECT_FALSE(esc.close_window);
    EXPECT_TRUE(esc.release_mouse);
    EXPECT_TRUE(s.cancel_pending());
    EXPECT_FALSE(s.dragging());
    EXPECT_EQ(s.selection(), CaptureSelection::kClearedSelection);

    s.MouseMove(120, 90);  // the button is still held: nothing is drawn
    EXPECT_EQ(s.selection(), CaptureSelection::kClearedSelection);
    // The release ends the pending cancel without selecting or closing.
    const CaptureEffects up = s.LeftButtonUp(120, 90);
    EXPECT_FALSE(up.close_window);
    EXPECT_FALSE(s.selected());
    EXPECT_FALSE(s.cancel_pending());
    EXPECT_FALSE(s.picture_taken());
    EXPECT_EQ(s.hint_state(), HintState::kNeither);

    // Idle: the next ESC closes the tool with nothing taken.
    EXPECT_TRUE(s.KeyDown(CaptureKey::kEscape, false).close_window);
    EXPECT_FALSE(s.picture_taken());
}

TEST(CaptureSelection, EscapeWithAModifierDoesNothing) {
    CaptureSelection s(kScreenWidth, kScreenHeight);
    Draw(s, 10, 10, 50, 50);
    const CaptureEffects e = s.KeyDown(CaptureKey::kEscape, true);
    EXPECT_FALSE(e.close_window);
    EXPECT_TRUE(s.selected());
}

TEST(CaptureSelection, ClearingASelectionKeepsTheToolOpenClearingNothingClosesIt) {
    struct Case {
        const char* name;
        CaptureEffects (*clear)(CaptureSelection&);
    };
    // Each case clears a fresh selection. With something selected the three inputs only clear;
    // CloseRequest refuses the close by returning false and reports its effects through the
    // pointer.
    const Case cases[] = {
        {"right button", [](CaptureSelection& s) { return s.RightButtonUp(); }},
        {"escape", [](CaptureSelection& s) { return s.KeyDown(CaptureKey::kEscape, false); }},
        {"close request",
         [](CaptureSelection& s) {
             CaptureEffects e;
             EXPECT_FALSE(s.CloseRequest(&e));
             return e;
         }},
    };
    for (const Case& c : cases) {
        CaptureSelection s(kScreenWidth, kScreenHeight);
        Draw(s, 10, 10, 50, 50);
        const CaptureEffects e = c.clear(s);
        EXPECT_FALSE(e.close_window) << c.name;
        EXPECT_TRUE(e.repaint_window) << c.name;
        EXPECT_FALSE(s.selected()) << c.name;
        EXPECT_EQ(s.selection(), CaptureSelection::kClearedSelection) << c.name;
        EXPECT_EQ(s.pointer_region(), kRegionNone) << c.name;
    }
    // With nothing selected the same right button closes, and CloseRequest allows the close, here
    // with no effects pointer.
    CaptureSelection idle(kScreenWidth, kScreenHeight);
    EXPECT_TRUE(idle.RightButtonUp().close_window);
    CaptureSelection closing(kScreenWidth, kScreenHeight);
    EXPECT_TRUE(closing.CloseRequest(nullptr));
}

TEST(CaptureSelection, DeleteClearsOnlyASelection) {
    CaptureSelection s(kScreenWidth, kScreenHeight);
    // Delete without a selection does not close, unlike ESC and the right button.
    EXPECT_FALSE(s.KeyDown(CaptureKey::kDelete, false).close_window);
    Draw(s, 10, 10, 50, 50);
    s.KeyDown(CaptureKey::kDelete, false);
    EXPECT_FALSE(s.selected());
}

TEST(CaptureSelection, HandlesResizeAndInsideMovesTheSelection) {
    CaptureSelection s(kScreenWidth, kScreenHeight);
    Draw(s, 100, 100, 200, 160);

    // Bottom-right handle: the hover sets the pointer, the press locks it.
    s.MouseMove(200, 160);
    EXPECT_EQ(s.pointer_region(), 8);
    EXPECT_FALSE(s.region_locked());
    s.LeftButtonDown(200, 160);
    EXPECT_TRUE(s.region_locked());
    EXPECT_EQ(s.locked_region(), 8);
    EXPECT_EQ(s.hint_state(), HintState::kSelected);
    s.MouseMove(250, 190);
    s.LeftButtonUp(250, 190);
    // The bottom-right handle moves only the right and bottom sides: (200,160) becomes (250,190).
    EXPECT_EQ(s.selection(), (CaptureRect{100, 100, 250, 190}));

    // Top-left handle dragged past the opposite corner: normalised on release.
    s.MouseMove(100, 100);
    s.LeftButtonDown(100, 100);
    s.MouseMove(300, 200);
    // The dragged corner may pass the fixed one; the rectangle stays inverted until the release
    // orders it.
    EXPECT_EQ(s.selection(), (CaptureRect{300, 200, 250, 190}));
    s.LeftButtonUp(300, 200);
    EXPECT_EQ(s.selection(), (CaptureRect{250, 190, 300, 200}));

    // Inside: the whole selection follows the pointer, keeping its size.
    s.MouseMove(275, 195);
    EXPECT_EQ(s.pointer_region(), kRegionInside);
    s.LeftButtonDown(275, 195);
    s.MouseMove(265, 205);
    s.LeftButtonUp(265, 205);
    // The pointer moved by (-10, +10), and so did every side: {250,190,300,200} became
    // {240,200,290,210}.
    EXPECT_EQ(s.selection(), (CaptureRect{240, 200, 290, 210}));

    // Edge lines resize one side only.
    s.MouseMove(260, 200);
    EXPECT_EQ(s.pointer_region(), 2);
    s.LeftButtonDown(260, 200);
    s.MouseMove(270, 180);
    s.LeftButtonUp(270, 180);
    // The top edge takes only the pointer's y; the 10-pixel move in x is ignored.
    EXPECT_EQ(s.selection(), (CaptureRect{240, 180, 290, 210}));
}

TEST(CaptureSelection, APressOutsideTheSelectionIsIgnored) {
    CaptureSelection s(kScreenWidth, kScreenHeight);
    Draw(s, 100, 100, 200, 160);
    s.MouseMove(10, 10);
    EXPECT_EQ(s.pointer_region(), kRegionNone);
    // While something is selected, a press in region none neither captures the mouse nor starts a
    // new drawing.
    const CaptureEffects e = s.LeftButtonDown(10, 10);
    EXPECT_FALSE(e.capture_mouse);
    EXPECT_FALSE(s.dragging());
    s.MouseMove(20, 20);
    s.LeftButtonUp(20, 20);
    EXPECT_EQ(s.selection(), (CaptureRect{100, 100, 200, 160}));
}

TEST(CaptureSelection, DoubleClickTakesOnlyInsideTheSelection) {
    CaptureSelection s(kScreenWidth, kScreenHeight);
    EXPECT_FALSE(s.DoubleClick(5, 5).take);  // nothing selected
    Draw(s, 20, 30, 60, 70);
    // x 61 is one past the right side; the right and bottom sides themselves count as inside, as
    // (60,70) shows.
    EXPECT_FALSE(s.DoubleClick(61, 50).take);
    EXPECT_TRUE(s.selected());

    const CaptureEffects e = s.DoubleClick(60, 70);
    ASSERT_TRUE(e.take);
    EXPECT_EQ(*e.take, (CaptureRect{20, 30, 60, 70}));
    EXPECT_TRUE(e.close_window);
    // Taking clears the selection, marks the picture taken and closes the tool.
    EXPECT_TRUE(s.picture_taken());
    EXPECT_FALSE(s.selected());
}

TEST(CaptureSelection, ArrowsMoveTheSelectionAndTheTakenAreaIsClampedToTheScreen) {
    struct Case {
        CaptureRect drawn;
        CaptureKey key;
        int presses;
        CaptureRect moved;
        CaptureRect taken;
    };
    // Each arrow press moves the whole selection by one pixel, even off the screen. Enter then
    // clamps the area taken to 0..399 and 0..299, so right 401 becomes 399 and bottom 304 becomes
    // 299.
    const Case cases[] = {
        {{2, 2, 11, 11}, CaptureKey::kLeft, 5, {-3, 2, 6, 11}, {0, 2, 6, 11}},
        {{2, 2, 11, 11}, CaptureKey::kUp, 4, {2, -2, 11, 7}, {2, 0, 11, 7}},
        {{390, 20, 398, 40}, CaptureKey::kRight, 3, {393, 20, 401, 40}, {393, 20, 399, 40}},
        {{20, 290, 40, 298}, CaptureKey::kDown, 6, {20, 296, 40, 304}, {20, 296, 40, 299}},
    };
    for (const Case& c : cases) {
        CaptureSelection s(kScreenWidth, kScreenHeight);
        Draw(s, c.drawn.left, c.drawn.top, c.drawn.right, c.drawn.bottom);
        for (int i = 0; i < c.presses; ++i) {
            EXPECT_TRUE(s.KeyDown(c.key, false).repaint_window);
        }
        EXPECT_EQ(s.selection(), c.moved);
        const CaptureEffects e = s.KeyDown(CaptureKey::kEnter, false);
        ASSERT_TRUE(e.take) << static_cast<int>(c.key);
        EXPECT_EQ(*e.take, c.taken);
        EXPECT_TRUE(e.close_window);
    }
}

TEST(CaptureSelection, ArrowsHitTestAtThePointer) {
    CaptureSelection s(kScreenWidth, kScreenHeight);
    Draw(s, 100, 100, 200, 160);
    s.MouseMove(150, 130);
    EXPECT_EQ(s.pointer_region(), kRegionInside);
    // Sixty steps right put the left side at 160. The unmoved pointer at x 150 now lies outside,
    // short of the handles at 158..162, so the region is recomputed as none.
    for (int i = 0; i < 60; ++i) s.KeyDown(CaptureKey::kRight, false);
    EXPECT_EQ(s.pointer_region(), kRegionNone);
}

TEST(CaptureSelection, ASelectionMovedWhollyOffTheScreenIsNotTaken) {
    CaptureSelection s(kScreenWidth, kScreenHeight);
    // Five steps left turn {0,0,3,3} into {-5,0,-2,3}, wholly left of x 0, so clamping leaves
    // nothing: no take, no close, and the selection stays.
    Draw(s, 0, 0, 3, 3);
    for (int i = 0; i < 5; ++i) s.KeyDown(CaptureKey::kLeft, false);
    const CaptureEffects e = s.KeyDown(CaptureKey::kEnter, false);
    EXPECT_FALSE(e.take);
    EXPECT_FALSE(e.close_window);
    EXPECT_FALSE(s.picture_taken());
    EXPECT_TRUE(s.selected());
}

TEST(CaptureSelection, KeysWithoutASelectionDoNothing) {
    CaptureSelection s(kScreenWidth, kScreenHeight);
    // Arrows, Enter, Delete and other keys with nothing selected give no repaint, close or take,
    // and the initial selection is untouched.
    for (CaptureKey key : {CaptureKey::kLeft, CaptureKey::kDown, CaptureKey::kEnter,
                           CaptureKey::kDelete, CaptureKey::kOther}) {
        const CaptureEffects e = s.KeyDown(key, false);
        EXPECT_FALSE(e.repaint_window || e.close_window || e.take);
    }
    EXPECT_EQ(s.selection(), CaptureSelection::kInitialSelection);
}

}  // namespace
}  // namespace qbforge
