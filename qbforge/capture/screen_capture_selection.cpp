/*
 * Implements the selection state machine. Each handler updates the selection and its flags, then
 * reports what the window must do as CaptureEffects, merged with the effects of any handler it
 * calls. LeftButtonDown starts drawing, or adjusting when the press is over a hit region.
 * MouseMove extends the drawn corner or applies the locked region through Resize, and LeftButtonUp
 * ends either and normalises. Clear is shared by the right button, ESC, Delete, a refused close
 * and a taken picture.
 */
#include "capture/screen_capture_selection.h"

namespace qbforge {

// Flags are OR-ed, so a flag set on either side stays set. take is replaced only when the other
// side carries one, so a later effect without an area keeps an earlier area.
CaptureEffects& CaptureEffects::operator|=(const CaptureEffects& other) {
    repaint_window |= other.repaint_window;
    repaint_panel |= other.repaint_panel;
    capture_mouse |= other.capture_mouse;
    release_mouse |= other.release_mouse;
    if (other.take) take = other.take;
    close_window |= other.close_window;
    return *this;
}

// The screen size is used only to clamp the area DoubleClick takes.
CaptureSelection::CaptureSelection(std::int32_t screen_width, std::int32_t screen_height)
    : screen_width_(screen_width), screen_height_(screen_height) {}

HintState CaptureSelection::hint_state() const {
    // Selected is checked first, so adjusting an existing selection still shows the selected
    // instructions.
    if (selected_) return HintState::kSelected;
    if (dragging_) return HintState::kDrawing;
    return HintState::kNeither;
}

CaptureEffects CaptureSelection::LeftButtonDown(std::int32_t x, std::int32_t y) {
    CaptureEffects effects;
    // From idle the press anchors the top-left corner. Otherwise it needs a region from the last
    // hit test, and only a selected state sets one.
    if (!selected_ && !dragging_) {
        effects.capture_mouse = true;
        selection_.left = x;
        selection_.top = y;
    } else if (pointer_region_ == kRegionNone) {
        // Over nothing of the selection: a press neither moves nor resizes.
        return effects;
    }
    dragging_ = true;
    press_x_ = x;
    press_y_ = y;
    press_left_ = selection_.left;
    press_top_ = selection_.top;
    // The press counts as a move at once. From idle this sets right and bottom to the press point,
    // making a one-pixel rectangle. On a selection it locks the region under the pointer, now that
    // dragging_ is true.
    effects |= MouseMove(x, y);
    return effects;
}

void CaptureSelection::HitTestAtPointer() {
    // A region locked by a drag stays fixed until release, so a handle dragged past the opposite
    // side keeps resizing with that same handle.
    if (!selected_ || region_locked_) return;
    const int region = HitTest(selection_, pointer_x_, pointer_y_);
    if (dragging_) {
        region_locked_ = true;
        locked_region_ = region;
    }
    pointer_region_ = region;
}

void CaptureSelection::Resize(std::int32_t x, std::int32_t y) {
    CaptureRect& s = selection_;
    switch (locked_region_) {
        case 1: s.left = x; s.top = y; break;
        case 2: s.top = y; break;
        case 3: s.right = x; s.top = y; break;
        case 4: s.left = x; break;
        case 5: s.right = x; break;
        case 6: s.left = x; s.bottom = y; break;
        case 7: s.bottom = y; break;
        case 8: s.right = x; s.bottom = y; break;
        case kRegionInside:
            // Targets the press-time corner plus the pointer's travel, passed as a delta from the
            // current corner. A press at (50, 50) with left 10 and the pointer now at (60, 55)
            // gives left 20 and top press_top_ + 5.
            MoveBy(press_left_ + (x - press_x_) - s.left, press_top_ + (y - press_y_) - s.top);
            break;
        default: break;
    }
}

// There is no clamping here; arrow keys and drags can push the selection off the screen, and
// DoubleClick clamps it later.
void CaptureSelection::MoveBy(std::int32_t dx, std::int32_t dy) {
    selection_.left += dx;
    selection_.right += dx;
    selection_.top += dy;
    selection_.bottom += dy;
}

CaptureEffects CaptureSelection::MouseMove(std::int32_t x, std::int32_t y) {
    CaptureEffects effects;
    pointer_x_ = x;
    pointer_y_ = y;
    if (selected_) {
        HitTestAtPointer();
        if (region_locked_ && dragging_ && locked_region_ != kRegionNone) {
            Resize(x, y);
            effects.repaint_window = true;
        }
    } else if (dragging_) {
        selection_.right = x;
        selection_.bottom = y;
        effects.repaint_window = true;
    }
    effects.repaint_panel = true;
    return effects;
}

CaptureEffects CaptureSelection::LeftButtonUp(std::int32_t x, std::int32_t y) {
    CaptureEffects effects;
    effects.release_mouse = true;
    // A release without a press of ours (the press came before the tool
    // opened) must not turn the untouched selection into an area.
    if (!dragging_ && !cancel_pending_) return effects;
    dragging_ = false;
    region_locked_ = false;
    locked_region_ = kRegionNone;
    // A release at the press point leaves selected_ as it was, so a plain click from idle makes no
    // selection.
    if (x != press_x_ || y != press_y_) {
        selected_ = true;
        effects.repaint_window = true;
    }
    // This runs after the line above, so a cancel made during the drag wins even when the pointer
    // moved.
    if (cancel_pending_) {
        selected_ = false;
        picture_taken_ = false;
        cancel_pending_ = false;
    }
    // Drawing or resizing past the opposite side leaves the rectangle reversed; this turns it back
    // to normalised between drags.
    selection_ = Normalised(selection_);
    effects |= MouseMove(x, y);
    return effects;
}

CaptureEffects CaptureSelection::Clear() {
    CaptureEffects effects;
    effects.release_mouse = true;
    // This is read before the flags are reset. The first Clear with a selection or a drag only
    // clears, and a second one, with nothing left, closes the window.
    const bool had_something = selected_ || dragging_;
    // The button is still held, so the release that follows is handled as part of this cancel.
    if (dragging_) cancel_pending_ = true;
    dragging_ = false;
    region_locked_ = false;
    locked_region_ = kRegionNone;
    selection_ = kClearedSelection;
    pointer_region_ = kRegionNone;
    effects.repaint_window = true;
    effects.repaint_panel = true;
    if (!had_something) effects.close_window = true;
    selected_ = false;
    return effects;
}

CaptureEffects CaptureSelection::DoubleClick(std::int32_t x, std::int32_t y) {
    if (!selected_) return {};
    const CaptureRect normalised = Normalised(selection_);
    if (!Contains(normalised, x, y)) return {};
    const CaptureRect area = ClampToScreen(normalised, screen_width_, screen_height_);
    // Moved wholly off the screen with the arrow keys: there is nothing to
    // copy, so the tool stays open as for a click outside.
    if (IsEmpty(area)) return {};
    selection_ = area;
    picture_taken_ = true;
    // Clear resets selection_ to kClearedSelection but keeps picture_taken_. Because selected_ was
    // true it does not close the window, so close_window is set below.
    CaptureEffects effects = Clear();
    effects.take = area;
    effects.close_window = true;
    return effects;
}

CaptureEffects CaptureSelection::KeyDown(CaptureKey key, bool modifier_held) {
    switch (key) {
        case CaptureKey::kEscape:
            if (!modifier_held) return Clear();
            return {};
        case CaptureKey::kLeft:
        case CaptureKey::kUp:
        case CaptureKey::kRight:
        case CaptureKey::kDown: {
            if (!selected_) return {};
            const std::int32_t dx = key == CaptureKey::kLeft ? -1 : key == CaptureKey::kRight ? 1 : 0;
            const std::int32_t dy = key == CaptureKey::kUp ? -1 : key == CaptureKey::kDown ? 1 : 0;
            MoveBy(dx, dy);
            // The selection moved under a pointer that stayed put, so the region is found again at
            // the last pointer position.
            HitTestAtPointer();
            CaptureEffects effects;
            effects.repaint_window = true;
            effects.repaint_panel = true;
            return effects;
        }
        case CaptureKey::kDelete:
            if (selected_) return Clear();
            return {};
        case CaptureKey::kEnter:
            // The stored left and top are always a corner of the normalised, inclusive rectangle.
            // The containment test in DoubleClick therefore passes, and Enter takes the picture
            // unless the area lies off the screen.
            if (selected_) return DoubleClick(selection_.left, selection_.top);
            return {};
        case CaptureKey::kOther:
            return {};
    }
    return {};
}

bool CaptureSelection::CloseRequest(CaptureEffects* effects) {
    // With nothing selected the close goes through; a drawing still in progress does not hold it.
    if (!selected_) return true;
    const CaptureEffects cleared = Clear();
    // When effects is null, the cleared effects are dropped, but the clearing itself still
    // happens.
    if (effects) *effects |= cleared;
    return false;
}

}  // namespace qbforge
