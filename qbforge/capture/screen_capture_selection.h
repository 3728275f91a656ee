#pragma once
// The capture tool's selection states and their moves, without a window:
// idle, drawing (button held, nothing selected yet), selected, and adjusting
// (selected with the button held on a handle, an edge or inside). The window
// feeds it mouse and key events in screen pixels and carries out the effects
// it returns; it never decides a state change itself.

#include <cstdint>
#include <optional>

#include "capture/screen_capture_geometry.h"

namespace qbforge {

// Key codes the tool reacts to (the values of the usual virtual key codes).
enum class CaptureKey : int {
    kEnter = 13,
    kEscape = 27,
    kLeft = 37,
    kUp = 38,
    kRight = 39,
    kDown = 40,
    kDelete = 46,
    kOther = 0,
};

// Which instructions the hint panel shows.
enum class HintState { kNeither, kDrawing, kSelected };

// What the window has to do after an event. Effects combine: a release that
// is also treated as a move returns the union of both.
struct CaptureEffects {
    bool repaint_window = false;
    bool repaint_panel = false;
    bool capture_mouse = false;
    bool release_mouse = false;
    // The area to copy out of the frozen screen, already clamped to it.
    std::optional<CaptureRect> take;
    // The window closes (after a taken picture, or a cancel with nothing
    // selected).
    bool close_window = false;

    CaptureEffects& operator|=(const CaptureEffects& other);
};

class CaptureSelection {
public:
    // Selection before the first press.
    static constexpr CaptureRect kInitialSelection{-5, -5, -5, -5};
    // Selection after it was cleared.
    static constexpr CaptureRect kClearedSelection{-1, -1, -1, -1};

    CaptureSelection(std::int32_t screen_width, std::int32_t screen_height);

    CaptureEffects LeftButtonDown(std::int32_t x, std::int32_t y);
    CaptureEffects MouseMove(std::int32_t x, std::int32_t y);
    CaptureEffects LeftButtonUp(std::int32_t x, std::int32_t y);
    // Also what ESC, Delete and a refused close request do.
    CaptureEffects RightButtonUp() { return Clear(); }
    CaptureEffects DoubleClick(std::int32_t x, std::int32_t y);
    // modifier_held: Shift, Ctrl or Alt is down (ESC then does nothing).
    CaptureEffects KeyDown(CaptureKey key, bool modifier_held);
    // Returns whether the window may close; while a selection exists the
    // request clears it instead and is refused.
    bool CloseRequest(CaptureEffects* effects);

    // The selection as stored: reversed while it is being drawn or resized
    // past its opposite side, normalised otherwise.
    const CaptureRect& selection() const { return selection_; }
    bool selected() const { return selected_; }
    bool dragging() const { return dragging_; }
    bool region_locked() const { return region_locked_; }
    int locked_region() const { return locked_region_; }
    bool cancel_pending() const { return cancel_pending_; }
    bool picture_taken() const { return picture_taken_; }
    // The region whose pointer the window shows; 0 is the tool's own pointer.
    int pointer_region() const { return pointer_region_; }
    // The last pointer position seen (arrow keys hit-test there).
    std::int32_t pointer_x() const { return pointer_x_; }
    std::int32_t pointer_y() const { return pointer_y_; }
    // A frame is worth drawing only while one is drawn or exists.
    bool shows_frame() const { return selected_ || dragging_; }
    HintState hint_state() const;

private:
    CaptureEffects Clear();
    void HitTestAtPointer();
    void Resize(std::int32_t x, std::int32_t y);
    void MoveBy(std::int32_t dx, std::int32_t dy);

    std::int32_t screen_width_;
    std::int32_t screen_height_;
    CaptureRect selection_ = kInitialSelection;
    bool selected_ = false;
    bool dragging_ = false;
    bool region_locked_ = false;
    int locked_region_ = kRegionNone;
    bool cancel_pending_ = false;
    bool picture_taken_ = false;
    int pointer_region_ = kRegionNone;
    std::int32_t pointer_x_ = 0;
    std::int32_t pointer_y_ = 0;
    std::int32_t press_x_ = 0;
    std::int32_t press_y_ = 0;
    std::int32_t press_left_ = 0;
    std::int32_t press_top_ = 0;
};

}  // namespace qbforge
