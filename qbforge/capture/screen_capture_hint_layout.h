#pragma once
// What the hint panel shows and where: the colour of the pixel under the
// pointer and the instructions for the tool's state (UTF-8, shown only), plus
// the panel's slide-in and its moving aside.

#include <cstdint>
#include <string>
#include <vector>

#include "capture/screen_capture_selection.h"

namespace qbforge {

inline constexpr int kHintPanelWidth = 172;
inline constexpr int kHintPanelHeight = 146;
inline constexpr int kHintPanelLeft = 10;
// The panel slides in from above: kSlideSteps moves of kSlideStep pixels,
// kSlideIntervalMs apart, from kSlideStartTop to kHintPanelTop.
inline constexpr int kSlideStartTop = -160;
inline constexpr int kSlideSteps = 34;
inline constexpr int kSlideStep = 5;
inline constexpr int kSlideIntervalMs = 8;
inline constexpr int kHintPanelTop = kSlideStartTop + kSlideSteps * kSlideStep;
// Distance of the moved-aside panel from the screen's side.
inline constexpr int kPanelAsideMargin = 8;

struct HintLine {
    std::string text;
    // The box the text wraps in, in panel pixels.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// "·当前像素RGB(" and the three components right-aligned in three characters.
std::string ColourLine(int red, int green, int blue);

// The colour line and the state lines below it, each 10 pixels under the
// previous one; a line of two rows is 24 pixels high, one row 12.
std::vector<HintLine> HintPanelLines(HintState state, int red, int green, int blue);

// Where the panel goes when the pointer comes onto it: the side of the
// screen away from the pointer.
std::int32_t PanelLeftAside(std::int32_t pointer_x, std::int32_t screen_width);

}  // namespace qbforge
