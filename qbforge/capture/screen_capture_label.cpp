#include "capture/screen_capture_label.h"

#include <cstdlib>

namespace qbforge {

namespace {

std::string Pair(std::int64_t a, std::int64_t b, bool close) {
    return "(" + std::to_string(a) + "," + std::to_string(b) + (close ? ")" : "");
}

}  // namespace

PositionLabel MakePositionLabel(const CaptureRect& selection, std::int32_t pointer_x,
                                std::int32_t pointer_y, std::int32_t screen_width) {
    const CaptureRect s = Normalised(selection);
    PositionLabel label;
    // Near the right edge the label goes to the left of the pointer, near the
    // top below it, so it stays on the screen.
    label.x = pointer_x > screen_width - 70 ? pointer_x - 64 : pointer_x + 8;
    label.y = pointer_y > 83 ? pointer_y - 80 : pointer_y + 8;

    const std::int64_t width = std::llabs(std::int64_t{s.right} - s.left + 1);
    const std::int64_t height = std::llabs(std::int64_t{s.bottom} - s.top + 1);
    // The label is narrow: four-digit numbers push the closing parenthesis out.
    label.lines = {"顶点位置",
                   Pair(s.left, s.top, true),
                   "矩形大小",
                   Pair(width, height, width < 1000),
                   "光标坐标",
                   Pair(pointer_x, pointer_y, pointer_x <= 999)};
    label.frame = {label.x - 3, label.y - 3, label.x + 54, label.y + 74};
    return label;
}

}  // namespace qbforge
