/*
 * Lays out the hint panel's text boxes: the colour line at a fixed top, then the instructions for
 * the HintState stacked below it, each box placed from the bottom of the one before. It also gives
 * the panel's left position when it moves aside.
 */
#include "capture/screen_capture_hint_layout.h"

namespace qbforge {

namespace {

constexpr int kTextMargin = 5;
constexpr int kColourLineTop = 30;
constexpr int kOneRow = 12;
constexpr int kTwoRows = 24;
constexpr int kLineGap = 10;

// Pads with two spaces and keeps the last three characters, so 7 gives "  7" and 255 gives "255".
std::string RightAligned3(int value) {
    const std::string padded = "  " + std::to_string(value);
    return padded.substr(padded.size() - 3);
}

struct StateLine {
    const char* text;
    int height;
};

std::vector<StateLine> StateLines(HintState state) {
    switch (state) {
        case HintState::kSelected:
            return {{"·用鼠标左键调整截取范围的大小和位置", kTwoRows},
                    {"·截取范围内双击鼠标左键保存图像，结束操作", kTwoRows},
                    {"·点击鼠标右键重新选择", kOneRow}};
        case HintState::kDrawing:
            return {{"·松开鼠标左键确定截取范围", kOneRow}, {"·按'ESC'键退出", kOneRow}};
        case HintState::kNeither:
            break;
    }
    // kNeither, and any value the switch does not name, falls through to the idle instructions.
    return {{"·按下鼠标左键不放选择截取范围", kTwoRows}, {"·按'ESC'键或鼠标右键退出", kOneRow}};
}

}  // namespace

std::string ColourLine(int red, int green, int blue) {
    return "·当前像素RGB(" + RightAligned3(red) + "," + RightAligned3(green) + "," +
           RightAligned3(blue) + ")";
}

std::vector<HintLine> HintPanelLines(HintState state, int red, int green, int blue) {
    // Every box is the panel's width less a 5-pixel margin on each side: 172 - 10 = 162.
    const int width = kHintPanelWidth - 2 * kTextMargin;
    std::vector<HintLine> lines;
    lines.push_back({ColourLine(red, green, blue), kTextMargin, kColourLineTop, width, kOneRow});
    for (const StateLine& line : StateLines(state)) {
        // For kSelected the tops are 30, 52, 86 and 120, and the last box ends at 132, inside the
        // 146-pixel panel.
        const int top = lines.back().top + lines.back().height + kLineGap;
        lines.push_back({line.text, kTextMargin, top, width, line.height});
    }
    return lines;
}

std::int32_t PanelLeftAside(std::int32_t pointer_x, std::int32_t screen_width) {
    // On a 1920-pixel screen, a pointer at x 960 or more puts the panel at 8, and any smaller x
    // puts it at 1920 - 172 - 8 = 1740.
    if (pointer_x >= screen_width / 2) return kPanelAsideMargin;
    return screen_width - kHintPanelWidth - kPanelAsideMargin;
}

}  // namespace qbforge
