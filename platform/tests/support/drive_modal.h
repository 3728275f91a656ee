#pragma once
// Window tests answer real modal boxes by acting on them once they show.

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace platform::test_support {

// Runs `act` on the next modal widget as soon as it is shown. When none shows
// within `limit_ms` the test fails instead of leaving the watch behind to act
// on another test's box.
inline void WhenModalShown(std::function<void(QWidget*)> act, int limit_ms = 10000) {
    auto* poll = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, act, waited, limit_ms] {
        *waited += poll->interval();
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr && *waited < limit_ms) return;
        poll->stop();
        poll->deleteLater();
        if (modal != nullptr) {
            act(modal);
        } else {
            ADD_FAILURE() << "no modal box showed";
        }
    });
    poll->start(10);
}

inline void ClickButtonWithText(QWidget* box, const QString& text) {
    for (QPushButton* button : box->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
}

}  // namespace platform::test_support
