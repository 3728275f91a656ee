#include "platform/secret_text.h"

#include <QLineEdit>

#include <algorithm>

namespace platform {

void WipeQString(QString& text) {
    // constData() does not detach: the buffer that the field shares with this
    // copy is the one overwritten.
    auto* chars = const_cast<QChar*>(text.constData());
    std::fill(chars, chars + text.size(), QChar(' '));
}

void WipeString(std::string& text) {
    std::fill(text.begin(), text.end(), ' ');
    // Keeps the compiler from dropping the fill of a string about to die.
    asm volatile("" : : "r"(text.data()) : "memory");
}

void WipeLineEdit(QLineEdit& field) {
    QString typed = field.text();
    WipeQString(typed);
    field.setText(QString(typed.size(), QChar(' ')));
    field.clear();
}

}  // namespace platform
