/*
 * Integer rules for the selection rectangle: normalising its corners, inclusive containment, the
 * eight 5-by-5 handle squares, hit-testing a point against the handles, the edge lines and the
 * interior, and clamping to the screen. HitTest builds its squares with HandleRects and tests them
 * with Contains, so every region uses the same inclusive-edge rule. Callers pass a normalised
 * selection, because the edge spans assume left <= right and top <= bottom.
 */
#include "capture/screen_capture_geometry.h"

#include <algorithm>
#include <utility>

namespace qbforge {

// Each axis is swapped on its own, so {50, 10, 20, 40} becomes {20, 10, 50, 40}.
CaptureRect Normalised(const CaptureRect& r) {
    CaptureRect n = r;
    if (n.left > n.right) std::swap(n.left, n.right);
    if (n.top > n.bottom) std::swap(n.top, n.bottom);
    return n;
}

bool Contains(const CaptureRect& r, std::int32_t x, std::int32_t y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

namespace {

CaptureRect HandleAround(std::int64_t x, std::int64_t y) {
    return {static_cast<std::int32_t>(x - kHandleReach), static_cast<std::int32_t>(y - kHandleReach),
            static_cast<std::int32_t>(x + kHandleReach), static_cast<std::int32_t>(y + kHandleReach)};
}

// Strictly between low - 2 and high - 2: the edge lines stop short of the
// far corner, whose handle covers the rest.
bool OnEdgeSpan(std::int64_t v, std::int64_t low, std::int64_t high) {
    return v > low - kHandleReach && v < high - kHandleReach;
}

}  // namespace

std::array<CaptureRect, 8> HandleRects(const CaptureRect& s) {
    // Sums in 64 bits: the selection may have been moved far off the screen.
    const std::int64_t mid_x = (std::int64_t{s.left} + s.right) / 2;
    const std::int64_t mid_y = (std::int64_t{s.top} + s.bottom) / 2;
    // Middles truncate toward zero: for {-5, 0, 0, 10} the middle x is -5 / 2 = -2, not -3.
    return {HandleAround(s.left, s.top),    HandleAround(mid_x, s.top),
            HandleAround(s.right, s.top),   HandleAround(s.left, mid_y),
            HandleAround(s.right, mid_y),   HandleAround(s.left, s.bottom),
            HandleAround(mid_x, s.bottom),  HandleAround(s.right, s.bottom)};
}

// For {10, 10, 100, 50} the top edge line is y == 10 with x from 9 to 97, and x from 98 to 102
// falls to the top-right handle. A one-pixel selection at (5, 5) puts all eight handles on one
// square, so any point within 2 of it returns 8.
int HitTest(const CaptureRect& s, std::int32_t x, std::int32_t y) {
    const auto h = HandleRects(s);
    if (Contains(h[7], x, y)) return 8;
    if (Contains(h[0], x, y)) return 1;
    if (Contains(h[1], x, y) || (y == s.top && OnEdgeSpan(x, s.left, s.right))) return 2;
    if (Contains(h[2], x, y)) return 3;
    if (Contains(h[3], x, y) || (x == s.left && OnEdgeSpan(y, s.top, s.bottom))) return 4;
    if (Contains(h[4], x, y) || (x == s.right && OnEdgeSpan(y, s.top, s.bottom))) return 5;
    if (Contains(h[5], x, y)) return 6;
    if (Contains(h[6], x, y) || (y == s.bottom && OnEdgeSpan(x, s.left, s.right))) return 7;
    if (Contains(s, x, y)) return kRegionInside;
    return kRegionNone;
}

CaptureRect ClampToScreen(const CaptureRect& r, std::int32_t screen_width,
                          std::int32_t screen_height) {
    // Only the outer sides are cut. On a 1920 by 1080 screen, {-30, 10, 2000, 50} becomes {0, 10,
    // 1919, 50}, and {-100, 0, -10, 5} becomes {0, 0, -10, 5}, which IsEmpty reports.
    return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, screen_width - 1),
            std::min(r.bottom, screen_height - 1)};
}

bool IsEmpty(const CaptureRect& r) { return r.right < r.left || r.bottom < r.top; }

}  // namespace qbforge
