#pragma once
// Controls placed as the windows are designed: a name (the objectName tests
// and handlers find them by), a caption and a geometry; and the status bar
// of three parts that both exam windows have.

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QStatusBar>
#include <QString>

#include <algorithm>

namespace examdesk {

inline QPushButton* MakeDesignButton(QWidget* parent, const char* name, const char* caption,
                                     QRect geometry) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    // Enter belongs to the answer controls, never to a default button.
    button->setAutoDefault(false);
    return button;
}

// 状态条1: three text parts side by side. Each part is as wide as it is set,
// the first at the bar's left edge and each next one right after the one
// before, without gaps; what goes beyond the bar's right edge is not seen.
class StatusParts {
public:
    static constexpr int kParts = 3;

    StatusParts(QWidget* window, QRect geometry) : bar_(new QStatusBar(window)) {
        bar_->setObjectName("状态条1");
        bar_->setSizeGripEnabled(false);
        bar_->setGeometry(geometry);
        // Placed by SetWidths, not by the bar's layout, which would put
        // gaps and margins between the sections and take room from the last.
        for (QLabel*& part : parts_) {
            part = new QLabel(bar_);
            part->setTextFormat(Qt::PlainText);  // texts show as spelt, never as markup
        }
    }

    QStatusBar* bar() const { return bar_; }
    void SetText(int part, const QString& text) {
        if (part >= 0 && part < kParts) parts_[part]->setText(text);
    }
    QString Text(int part) const { return part >= 0 && part < kParts ? parts_[part]->text() : QString(); }
    void SetWidths(int first, int second, int third) {
        int left = 0;
        for (int i = 0; i < kParts; ++i) {
            const int width = std::max(0, i == 0 ? first : i == 1 ? second : third);
            parts_[i]->setGeometry(left, 0, width, bar_->height());
            left += width;
        }
    }

private:
    QStatusBar* bar_;
    QLabel* parts_[kParts] = {};
};

}  // namespace examdesk
