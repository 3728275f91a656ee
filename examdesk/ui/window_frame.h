#pragma once
// The windows are designed by their outer size (frame included), and their
// layout rules compute with that size; Qt sizes a widget by its client area.
// The designed frame is 6 pixels wide and 32 high, so a window designed
// 780 x 550 gets a client area of 774 x 518, which is where the designed
// status bar (top 498, height 20) ends.

#include <QRect>
#include <QSize>
#include <QWidget>

#include "core/sheet_layout.h"

namespace examdesk {

inline constexpr int kFrameWidth = 6;
inline constexpr int kFrameHeight = 32;

inline QSize ClientSizeOfDesign(int outer_width, int outer_height) {
    return {outer_width - kFrameWidth, outer_height - kFrameHeight};
}
inline int DesignWidth(const QWidget& window) { return window.width() + kFrameWidth; }
inline int DesignHeight(const QWidget& window) { return window.height() + kFrameHeight; }

inline QRect ToQRect(const SheetRect& r) { return {r.left, r.top, r.width, r.height}; }

}  // namespace examdesk
