#pragma once
// The options of one run of the capture tool. Colours are colour values with
// red in the lowest byte, then green, then blue.

#include <cstdint>

namespace qbforge {

constexpr std::uint32_t ColourValue(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return std::uint32_t{red} | std::uint32_t{green} << 8 | std::uint32_t{blue} << 16;
}
constexpr int RedOf(std::uint32_t colour) { return colour & 0xFF; }
constexpr int GreenOf(std::uint32_t colour) { return (colour >> 8) & 0xFF; }
constexpr int BlueOf(std::uint32_t colour) { return (colour >> 16) & 0xFF; }

// keep_picture value that sends the taken area to LastCapturedPicture; any
// other value puts it on the clipboard.
inline constexpr int kKeepPicture = 1;

struct CaptureOptions {
    // Draw the mouse pointer into the frozen screen.
    bool draw_cursor = false;
    // Selection frame and handles.
    std::uint32_t frame_colour = ColourValue(10, 100, 130);
    std::uint32_t label_frame_colour = 0;
    std::uint32_t label_text_colour = 0;
    int keep_picture = 0;
};

}  // namespace qbforge
