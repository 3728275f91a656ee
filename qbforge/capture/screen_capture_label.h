#pragma once
// The position label drawn next to the pointer while a selection is drawn,
// resized or moved: where it goes and its six lines (UTF-8, shown only).

#include <array>
#include <cstdint>
#include <string>

#include "capture/screen_capture_geometry.h"

namespace qbforge {

inline constexpr int kLabelLineHeight = 12;
inline constexpr int kLabelLineCount = 6;

struct PositionLabel {
    // Top-left of the first line; line i starts at y + i * kLabelLineHeight.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::array<std::string, kLabelLineCount> lines;
    // The frame around the text (inclusive), 3 pixels outside it.
    CaptureRect frame;
};

// The label for a selection (normalised here, so a rectangle drawn from
// bottom-right to top-left shows its top-left corner and a positive size)
// and the pointer's position on a screen of the given width.
PositionLabel MakePositionLabel(const CaptureRect& selection, std::int32_t pointer_x,
                                std::int32_t pointer_y, std::int32_t screen_width);

}  // namespace qbforge
