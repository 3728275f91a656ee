#pragma once
// 工具条_browser: the editor's tool bar of 37 buttons (index 0 to 36). What
// each button does and its tip are fixed by the design; the buttons without a
// picture are shown blank and do nothing, the separators only divide.

#include <QToolBar>

#include <array>

namespace qbforge {

enum class ToolbarAction {
    kNothing,      // an empty button
    kSeparator,
    kForeColor,    // "ForeColor" with the text-colour picker's colour
    kBackColor,    // "BackColor" with the background picker's colour
    kEditCommand,  // an editing command on the selection, by name
    kBrowserCommand,  // an editing command of the browser, by number
    kCreateLink,   // "CreateLink"; the browser asks for the address
    kCapture,      // the screen-capture tool
    kAttachment,   // a local file as a link
};

struct ToolbarButton {
    const char* tip;      // UTF-8; empty for none
    ToolbarAction action;
    const char* command;  // kEditCommand: the command's name
    int command_id;       // kBrowserCommand: platform::BrowserControl::Command
    const char* glyph;    // drawn on the button
};

inline constexpr int kToolbarButtonCount = 37;
const std::array<ToolbarButton, kToolbarButtonCount>& ToolbarButtons();

class EditorToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit EditorToolbar(QWidget* parent);

    // The action of button `index` (a separator for the separators).
    QAction* Button(int index) const;

signals:
    void ButtonClicked(int index);
};

}  // namespace qbforge
