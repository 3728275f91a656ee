#pragma once
// The screen-capture tool of the authoring program: CaptureScreenArea opens
// 窗口_截图 over a frozen picture of the screen and hands the taken area back
// as LastCapturedPicture (BMP bytes) or on the clipboard; EditorCaptureCommand
// is the question editor's capture button.
//
// The program keeps one tool for its whole run, so that LastCapturedPicture
// lasts as long as the program.

#include <QString>

#include <functional>
#include <string>

#include "ui/screen_capture_options.h"

namespace qbforge {

class ScreenCaptureTool {
public:
    // Freezes the screen under the pointer (with the pointer drawn into it
    // when asked to), opens 窗口_截图 modally with no owner and waits until it
    // closes. Returns true exactly when a picture was taken. With keep_picture
    // kKeepPicture the picture replaces LastCapturedPicture; otherwise it goes
    // on the clipboard as an image and LastCapturedPicture stays as it was.
    // When the screen cannot be grabbed (a display server that forbids it),
    // no window opens and the result is false.
    bool CaptureScreenArea(const CaptureOptions& options = {});

    // BMP bytes of the last picture kept; empty until the first one.
    const std::string& LastCapturedPicture() const { return last_captured_picture_; }

    // The question editor's capture command: captures with the editor's
    // options (no pointer, default colours, keep the picture), saves
    // LastCapturedPicture as a new temporary ".jpg" file and passes
    // <IMG src="<file>"> to `replace_selection`, which puts it in place of the
    // editor's selection; pending events are processed afterwards. A
    // cancelled capture (or a picture that cannot be written) inserts
    // nothing and leaves no file behind.
    void EditorCaptureCommand(const std::function<void(const QString& html)>& replace_selection);

private:
    std::string last_captured_picture_;
};

}  // namespace qbforge
