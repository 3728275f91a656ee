/*
 * Defines the table of 37 tool bar buttons and builds the EditorToolbar from it. ToolbarButtons
 * holds one entry per index, with its tip, kind of action, command name or browser command number,
 * and glyph. The constructor walks the table in order and adds a separator, or an action whose
 * data and ButtonClicked argument are that index, with an icon drawn from the glyph. The bar runs
 * no command itself; the index it emits is the key into ToolbarButtons.
 */
#include "ui/editor_toolbar.h"

#include <QAction>
#include <QFont>
#include <QPainter>
#include <QPixmap>

#include "platform/browser_control.h"

namespace qbforge {
namespace {

using Browser = platform::BrowserControl;

// kEmpty and kSeparator have no glyph, so no icon is drawn for them; their tip is an empty string,
// not null.
constexpr ToolbarButton kEmpty = {"", ToolbarAction::kNothing, nullptr, 0, nullptr};
constexpr ToolbarButton kSeparator = {"", ToolbarAction::kSeparator, nullptr, 0, nullptr};

// Edit fills only the command name, leaving the id 0; BrowserCommand fills only the id, leaving
// the name null.
constexpr ToolbarButton Edit(const char* tip, const char* command, const char* glyph) {
    return {tip, ToolbarAction::kEditCommand, command, 0, glyph};
}
constexpr ToolbarButton BrowserCommand(const char* tip, int id, const char* glyph) {
    return {tip, ToolbarAction::kBrowserCommand, nullptr, id, glyph};
}

// All 34 buttons and the 3 separators share the bar's 526 pixels in one row,
// the blank ones included, so every button is this narrow.
constexpr int kIconSide = 12;
constexpr int kButtonWidth = 12;  // 14 pixels with the frame

// The buttons are drawn rather than shipped: a character or two on the face.
QIcon GlyphIcon(const QString& glyph, int index) {
    // A transparent 12 by 12 pixmap, so only the glyph shows on the button's face.
    QPixmap pixmap(kIconSide, kIconSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    // Glyphs of more than one QString unit, such as "x²", are drawn at 9 pixels; single characters
    // like "B" are drawn at 12.
    font.setPixelSize(glyph.size() > 1 ? 9 : 12);
    // These styles are tied to table positions: 15 to 18 show their own effect, 10 gets a yellow
    // square and 6 a red letter. Reordering the table moves these styles to other buttons.
    font.setBold(index == 15);
    font.setItalic(index == 16);
    font.setUnderline(index == 17);
    font.setStrikeOut(index == 18);
    painter.setFont(font);
    if (index == 10) painter.fillRect(1, 1, kIconSide - 2, kIconSide - 2, QColor(255, 255, 0));
    painter.setPen(index == 6 ? QColor(200, 0, 0) : QColor(30, 30, 30));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

}  // namespace

const std::array<ToolbarButton, kToolbarButtonCount>& ToolbarButtons() {
    // The list is positional; the trailing comments give each entry's index, which is the index
    // emitted by ButtonClicked.
    static const std::array<ToolbarButton, kToolbarButtonCount> buttons = {
        kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,                                  // 0-5
        ToolbarButton{"前景色，从右侧选", ToolbarAction::kForeColor, nullptr, 0, "A"},   // 6
        kEmpty, kEmpty, kEmpty,                                                          // 7-9
        ToolbarButton{"背景色，从右铡选", ToolbarAction::kBackColor, nullptr, 0, "A"},   // 10
        kEmpty, kEmpty, kEmpty, kEmpty,                                                  // 11-14
        Edit("加粗", "Bold", "B"),                                                        // 15
        Edit("倾斜", "Italic", "I"),                                                      // 16
        Edit("下划线", "Underline", "U"),                                                 // 17
        Edit("删除线", "StrikeThrough", "S"),                                             // 18
        kSeparator,                                                                      // 19
        Edit("分散对齐，同左对齐", "JustifyLeft", "左"),                                  // 20
        Edit("居中", "JustifyCenter", "中"),                                              // 21
        Edit("右对齐", "JustifyRight", "右"),                                             // 22
        kSeparator,                                                                      // 23
        Edit("上标", "Superscript", "x²"),                                                // 24
        Edit("下标", "Subscript", "x₂"),                                                  // 25
        BrowserCommand("插入一张图片，插入后可以调整", Browser::kInsertImage, "图"),      // 26
        BrowserCommand("剪切选中的内容", Browser::kCut, "剪"),                            // 27
        BrowserCommand("复制选中的内容", Browser::kCopy, "复"),                           // 28
        BrowserCommand("从其它地方粘贴到此处", Browser::kPaste, "贴"),                    // 29
        BrowserCommand("撤消到上一步", Browser::kUndo, "↶"),                              // 30
        BrowserCommand("重复到下一步", Browser::kRedo, "↷"),                              // 31
        ToolbarButton{"插入链接。如果用fttp:///(可用ftp://)开头，将会加载文件到数据库中",
                      ToolbarAction::kCreateLink, "CreateLink", 0, "链"},                 // 32
        Edit("断开链接", "Unlink", "断"),                                                 // 33
        kSeparator,                                                                      // 34
        ToolbarButton{"", ToolbarAction::kCapture, nullptr, 0, "截"},                    // 35
        ToolbarButton{"插入本机上的文件，不要太大了。", ToolbarAction::kAttachment, nullptr, 0,
                      "附"},                                                             // 36
    };
    return buttons;
}

EditorToolbar::EditorToolbar(QWidget* parent) : QToolBar(parent) {
    setObjectName(QString::fromUtf8("工具条_browser"));
    setIconSize(QSize(kIconSide, kIconSide));
    // Each tool button is fixed at kButtonWidth pixels wide with no padding, margin or spacing;
    // arg replaces both %1 marks.
    setStyleSheet(QString("QToolBar { spacing: 0px; padding: 0px; } "
                          "QToolButton { padding: 0px; margin: 0px; min-width: %1px; "
                          "max-width: %1px; min-height: 20px; }")
                      .arg(kButtonWidth));
    // The bar can be neither dragged nor floated, so its actions keep their places in the group.
    setMovable(false);
    setFloatable(false);
    const auto& buttons = ToolbarButtons();
    for (int index = 0; index < kToolbarButtonCount; ++index) {
        const ToolbarButton& button = buttons[static_cast<size_t>(index)];
        // A separator also uses up an index: the entries at 19, 23 and 34 emit nothing.
        if (button.action == ToolbarAction::kSeparator) {
            addSeparator();
            continue;
        }
        // The action has no text; its face is the icon, and its name shows only as the tooltip.
        QAction* action = addAction(QString());
        // The table index is stored in the action's data, so a caller holding only the QAction can
        // look the button up.
        action->setData(index);
        // Entries without a glyph get no icon and stay blank.
        if (button.glyph != nullptr) action->setIcon(GlyphIcon(QString::fromUtf8(button.glyph), index));
        action->setToolTip(QString::fromUtf8(button.tip));
        // An empty button has no picture and does nothing, but it is there:
        // the bar keeps its designed look.
        connect(action, &QAction::triggered, this, [this, index] { emit ButtonClicked(index); });
    }
}

// actions() lists the separators' actions too, in insertion order, so position i matches table
// index i. An index outside 0 to 36 gives null.
QAction* EditorToolbar::Button(int index) const {
    const QList<QAction*> all = actions();
    return index >= 0 && index < all.size() ? all[index] : nullptr;
}

}  // namespace qbforge
