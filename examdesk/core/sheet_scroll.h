#pragma once
// Scrolling a canvas inside a fixed viewport (the answer sheet, the answer
// area of the single-question window): the canvas's top is 0 or negative and
// the scroll bar runs from 1 to canvas height - viewport height.

namespace examdesk {

inline constexpr int kScrollMinimum = 1;
inline constexpr int kPixelsPerWheelNotch = 10;

inline int ScrollMaximum(int page_height, int viewport_height) {
    return page_height - viewport_height;
}

struct ScrollPlace {
    int top = 0;       // the canvas's top within the viewport
    int position = 0;  // what the scroll bar is set to
    friend bool operator==(const ScrollPlace&, const ScrollPlace&) = default;
};

// The wheel turned by `notches` (positive away from the student, which moves
// the canvas down towards its start), 10 pixels a notch. The canvas stops at
// its start and with its bottom edge at the viewport's bottom; a canvas
// shorter than the viewport stays at its start rather than dropping to the
// viewport's bottom.
inline ScrollPlace ScrollByWheel(int top, int position, int viewport_height, int page_height,
                                 int notches) {
    const int moved = top + notches * kPixelsPerWheelNotch;
    if (moved > 0) return {0, 0};
    const int lowest = viewport_height - page_height;
    if (lowest >= 0) return {0, 0};
    if (moved < lowest) return {lowest, -lowest};
    return {moved, position - notches * kPixelsPerWheelNotch};
}

// The canvas's top after the scroll bar moved from `last_position` to
// `position`.
inline int TopAfterScrollBar(int top, int position, int last_position) {
    return top - (position - last_position);
}

}  // namespace examdesk
