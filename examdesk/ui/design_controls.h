#pragma once
// Controls placed as the windows are designed: a name (the objectName tests
// and handlers find them by), a caption and a geometry; and the status bar
// of three parts that both exam windows have.

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QStatusBar>
#include <QString>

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

// 状态条1: three text parts side by side.
class StatusParts {
public:
    static constexpr int kParts = 3;

    StatusParts(QWidget* window, QRect geometry) : bar_(new QStatusBar(window)) {
        bar_->setObjectName("状态条1");
        bar_->setSizeGripEnabled(false);
        bar_->setGeometry(geometry);
        for (QLabel*& part : parts_) {
            part = new QLabel(bar_);
            bar_->addWidget(part);
        }
    }

    QStatusBar* bar() const { return bar_; }
    void SetText(int part, const QString& text) {
        if (part >= 0 && part < kParts) parts_[part]->setText(text);
    }
    QString Text(int part) const { return part >= 0 && part < kParts ? parts_[part]->text() : QString(); }
    void SetWidths(int first, int second, int third) {
        parts_[0]->setFixedWidth(std::max(0, first));
        parts_[1]->setFixedWidth(std::max(0, second));
        parts_[2]->setFixedWidth(std::max(0, third));
    }

private:
    QStatusBar* bar_;
    QLabel* parts_[kParts] = {};
};

}  // namespace examdesk
