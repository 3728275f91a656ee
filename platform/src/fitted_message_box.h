#pragma once
// The message box of QtDialogs, sized for the desktop it shows on: wide
// enough for its whole caption next to the window manager's icon and
// buttons, and never taller than the screen: a long text (a server notice of
// many kilobytes) scrolls inside the box down to its last line, its buttons
// stay in view. Every character of the text is drawn, the underscore on its
// last line too. Centred on its owner once its size is known.

#include <QMessageBox>

class QScrollArea;

namespace platform {

class FittedMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    // Room the window manager takes beside a caption: its icon, the close,
    // maximise and minimise buttons and their margins.
    static constexpr int kCaptionDecorationWidth = 160;
    // What the box keeps free of the screen's height for its frame.
    static constexpr int kFrameAllowance = 48;

    // The width a caption needs in the title bar; for tests too.
    static int CaptionWidth(const QString& caption, const QFont& font);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Fit();

    QScrollArea* scroll_ = nullptr;  // holds the text once it is too long
    int scrolled_width_ = 0;
    bool fitting_ = false;
};

}  // namespace platform
