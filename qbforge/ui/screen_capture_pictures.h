#pragma once
// The capture tool's own pictures, drawn in code: its pointer, the plain
// arrow drawn into the frozen screen when asked to, and the hint panel's
// background.

#include <QCursor>
#include <QImage>
#include <QPoint>

namespace qbforge {

// The tool's own pointer: a multicoloured 32 by 32 arrow whose hot spot is
// its top-left pixel.
QCursor CaptureOwnPointer();

// An ordinary arrow pointer (hot spot top-left) for drawing the mouse pointer
// into the frozen screen; the system's own pointer picture is not readable.
QImage PlainArrowPicture();

// The hint panel's background: a blue panel of 174 by 147 pixels with a
// heading, larger than the panel by a pixel or two as the panel clips it.
QImage HintPanelBackground();

}  // namespace qbforge
