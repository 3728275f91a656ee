#pragma once
// Geometry of the capture tool's selection, in screen pixels. Qt-free so the
// rules (handles, hit regions, clamping) are tested without a display.
//
// A rectangle is inclusive on all four sides: right and bottom are the last
// pixel of the area, so a one-pixel area has left == right.

#include <array>
#include <cstdint>

namespace qbforge {

struct CaptureRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    friend bool operator==(const CaptureRect&, const CaptureRect&) = default;
};

// Hit regions of the selection: 1 to 8 are the handles in the order of
// HandleRects (corners and edge middles, plus the edge lines for 2, 4, 5 and
// 7), 9 is inside the selection, 0 is anywhere else.
inline constexpr int kRegionNone = 0;
inline constexpr int kRegionInside = 9;

// Half the side of a handle square (5 by 5 pixels, centre plus and minus 2).
inline constexpr int kHandleReach = 2;

// The rectangle with left <= right and top <= bottom.
CaptureRect Normalised(const CaptureRect& r);

bool Contains(const CaptureRect& r, std::int32_t x, std::int32_t y);

// The eight handle squares of a normalised selection, in region order:
// top-left, top-middle, top-right, middle-left, middle-right, bottom-left,
// bottom-middle, bottom-right. Middles truncate toward zero.
std::array<CaptureRect, 8> HandleRects(const CaptureRect& selection);

// Which region of a normalised selection the point is in. The order of the
// tests decides overlaps: bottom-right first, then top-left, then the rest.
int HitTest(const CaptureRect& selection, std::int32_t x, std::int32_t y);

// The selection cut to a screen of the given size. The result may be empty
// (right < left or bottom < top) when the selection lies wholly off the screen.
CaptureRect ClampToScreen(const CaptureRect& r, std::int32_t screen_width,
                          std::int32_t screen_height);

bool IsEmpty(const CaptureRect& r);

}  // namespace qbforge
