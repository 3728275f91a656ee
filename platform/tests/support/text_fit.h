#pragma once
// Window tests check that a text fits the box it was designed for, with the
// font the real control draws it in.

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform::test_support {

// One text and the box it must fit in, in the coordinates of that box.
struct TextBox {
    QString what;
    QString text;
    QFont font;
    QRect box;
    int flags = Qt::AlignLeft | Qt::AlignTop;
};

// The room the text needs when drawn into its box with its flags (word wrap
// included) does not exceed the box. A line that is not wrapped needs the
// room up to the right edge of its last glyph, not the empty room the glyph
// leaves after it ("。" ends near its middle).
inline void ExpectFits(const TextBox& t) {
    const QFontMetrics metrics(t.font);
    QRect needed = metrics.boundingRect(t.box, t.flags, t.text);
    if ((t.flags & Qt::TextWordWrap) == 0) {
        int width = 0;
        for (const QString& line : t.text.split('\n')) {
            width = std::max(width, metrics.tightBoundingRect(line).right() + 1);
        }
        needed.setWidth(width);
    }
    const std::string shown = t.what.toStdString() + ": " + t.text.toStdString();
    EXPECT_LE(needed.width(), t.box.width()) << shown;
    EXPECT_LE(needed.height(), t.box.height()) << shown;
}

inline void ExpectAllFit(const std::vector<TextBox>& boxes) {
    for (const TextBox& t : boxes) ExpectFits(t);
}

inline QString NameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
}

// A button's caption within the room its style leaves inside the button.
inline TextBox ButtonCaption(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    return {NameOf(button), button->text(), button->font(), contents,
            Qt::AlignCenter | Qt::TextShowMnemonic};
}

// The captions of every button of `window` that is shown with it.
inline std::vector<TextBox> ButtonCaptions(const QWidget& window) {
    std::vector<TextBox> boxes;
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->isVisibleTo(&window)) boxes.push_back(ButtonCaption(button));
    }
    return boxes;
}

inline TextBox LabelText(const QLabel* label) {
    return {NameOf(label), label->text(), label->font(), label->contentsRect(),
            int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0)};
}

// `text` in `label` as far as its parent shows the label: a status-bar part
// that reaches beyond the bar's right edge is seen only up to it.
inline TextBox SeenLabelText(const QLabel* label, const QString& text) {
    const QRect seen = label->geometry().intersected(label->parentWidget()->rect());
    return {NameOf(label), text, label->font(), QRect(QPoint(0, 0), seen.size()),
            Qt::AlignLeft | Qt::AlignVCenter};
}

}  // namespace platform::test_support
