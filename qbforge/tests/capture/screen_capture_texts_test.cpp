// What the capture tool writes on the screen: the position label and the
// hint panel's lines, and where they go.
#include <gtest/gtest.h>

#include "capture/screen_capture_hint_layout.h"
#include "capture/screen_capture_label.h"

namespace qbforge {
namespace {

// Each component is right-aligned to width 3 with spaces, so 5 shows as two spaces and a 5.
TEST(CaptureColourLine, ComponentsAreRightAlignedInThreeCharacters) {
    EXPECT_EQ(ColourLine(5, 120, 255), "·当前像素RGB(  5,120,255)");
    EXPECT_EQ(ColourLine(0, 0, 0), "·当前像素RGB(  0,  0,  0)");
    EXPECT_EQ(ColourLine(12, 7, 100), "·当前像素RGB( 12,  7,100)");
}

TEST(CapturePositionLabel, ShowsTheNormalisedCornerAndAPositiveSize) {
    // The corner is the smaller end of each side, and the size counts both ends: 300-100+1 = 201
    // by 200-50+1 = 151.
    const PositionLabel label = MakePositionLabel({300, 200, 100, 50}, 100, 50, 1280);
    EXPECT_EQ(label.lines[0], "顶点位置");
    EXPECT_EQ(label.lines[1], "(100,50)");
    EXPECT_EQ(label.lines[2], "矩形大小");
    EXPECT_EQ(label.lines[3], "(201,151)");
    EXPECT_EQ(label.lines[4], "光标坐标");
    EXPECT_EQ(label.lines[5], "(100,50)");
}

TEST(CapturePositionLabel, FourDigitNumbersLoseTheClosingParenthesis) {
    EXPECT_EQ(MakePositionLabel({0, 0, 998, 9}, 999, 5, 2000).lines[3], "(999,10)");
    EXPECT_EQ(MakePositionLabel({0, 0, 999, 9}, 999, 5, 2000).lines[3], "(1000,10");
    EXPECT_EQ(MakePositionLabel({0, 0, 999, 9}, 999, 5, 2000).lines[5], "(999,5)");
    // The cursor line follows the same rule by the cursor's x: 999 keeps the parenthesis, 1000
    // loses it.
    EXPECT_EQ(MakePositionLabel({0, 0, 999, 9}, 1000, 5, 2000).lines[5], "(1000,5");
    // Only the width counts; a tall selection keeps its parenthesis.
    EXPECT_EQ(MakePositionLabel({0, 0, 9, 1199}, 5, 5, 2000).lines[3], "(10,1200)");
}

TEST(CapturePositionLabel, StaysOnTheScreenNearTheRightAndTopEdges) {
    struct Case {
        int px, py, x, y;
    };
    // On a 1280-wide screen the label sits 8 right of the pointer up to x 1210 and 64 left of it
    // beyond. It sits 80 above the pointer from y 84, and 8 below it at 83 or less.
    const Case cases[] = {
        {1210, 84, 1218, 4},   // x not beyond width - 70: to the right; y above
        {1211, 83, 1147, 91},  // beyond: to the left; near the top: below
        {0, 0, 8, 8},
    };
    for (const Case& c : cases) {
        const PositionLabel label = MakePositionLabel({0, 0, 5, 5}, c.px, c.py, 1280);
        EXPECT_EQ(label.x, c.x) << c.px;
        EXPECT_EQ(label.y, c.y) << c.py;
        // The frame starts 3 pixels before the text's top-left corner and ends 54 right and 74
        // down from it.
        EXPECT_EQ(label.frame, (CaptureRect{c.x - 3, c.y - 3, c.x + 54, c.y + 74}));
    }
}

TEST(CaptureHintPanel, LinesFollowTheStateTenPixelsApart) {
    struct Case {
        HintState state;
        std::vector<std::pair<int, int>> tops_and_heights;
        const char* first_state_line;
    };
    // Each line starts 10 pixels below the end of the one before: 30+12+10 = 52, 52+24+10 = 86,
    // 86+24+10 = 120.
    const Case cases[] = {
        {HintState::kSelected,
         {{30, 12}, {52, 24}, {86, 24}, {120, 12}},
         "·用鼠标左键调整截取范围的大小和位置"},
        {HintState::kDrawing, {{30, 12}, {52, 12}, {74, 12}}, "·松开鼠标左键确定截取范围"},
        {HintState::kNeither, {{30, 12}, {52, 24}, {86, 12}}, "·按下鼠标左键不放选择截取范围"},
    };
    for (const Case& c : cases) {
        const auto lines = HintPanelLines(c.state, 5, 120, 255);
        ASSERT_EQ(lines.size(), c.tops_and_heights.size());
        EXPECT_EQ(lines[0].text, ColourLine(5, 120, 255));
        EXPECT_EQ(lines[1].text, c.first_state_line);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].left, 5);
            EXPECT_EQ(lines[i].width, kHintPanelWidth - 10);
            EXPECT_EQ(lines[i].top, c.tops_and_heights[i].first);
            EXPECT_EQ(lines[i].height, c.tops_and_heights[i].second);
        }
    }
    EXPECT_EQ(HintPanelLines(HintState::kDrawing, 0, 0, 0)[2].text, "·按'ESC'键退出");
    EXPECT_EQ(HintPanelLines(HintState::kNeither, 0, 0, 0)[2].text, "·按'ESC'键或鼠标右键退出");
}

TEST(CaptureHintPanel, MovesToTheSideAwayFromThePointer) {
    // A pointer left of the screen's middle (639 of 1280) puts the panel at the right, at 1280 -
    // 172 - 8; from 640 on it goes to the left at 8.
    EXPECT_EQ(PanelLeftAside(639, 1280), 1280 - 172 - 8);
    EXPECT_EQ(PanelLeftAside(640, 1280), 8);
    EXPECT_EQ(kHintPanelTop, 10);
}

}  // namespace
}  // namespace qbforge
