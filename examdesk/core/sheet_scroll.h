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

// The canvas kept in its range after the viewport changed its height: its
// bottom edge does not stay above the viewport's bottom, and a canvas shorter
// than the viewport goes back to its start; a top at or below 0 (the designed
// place) stays. The scroll bar follows the canvas (position = -top), as the
// wheel keeps it.
inline ScrollPlace ClampScroll(int top, int viewport_height, int page_height) {
    const int lowest = viewport_height - page_height;
    if (lowest >= 0) return top < 0 ? ScrollPlace{0, 0} : ScrollPlace{top, 0};
    if (top < lowest) return {lowest, -lowest};
    return {top, top < 0 ? -top : 0};
}

// The least scroll that shows the rows item_top .. item_top + item_height of
// the canvas in the viewport (its top when the item is taller than the
// viewport); an item already in view leaves the canvas where it is.
inline ScrollPlace ScrollIntoView(int top, int item_top, int item_height, int viewport_height,
                                  int page_height) {
    int wanted = top;
    if (item_top + item_height + top > viewport_height) wanted = viewport_height - item_top - item_height;
    if (item_top + wanted < 0) wanted = -item_top;
    return ClampScroll(wanted, viewport_height, page_height);
}

// The canvas's top after the scroll bar moved from `last_position` to
// `position`.
inline int TopAfterScrollBar(int top, int position, int last_position) {
    return top - (position - last_position);
}

}  // namespace examdesk
