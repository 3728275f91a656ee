#pragma once
// Controls placed as the authoring program's windows are designed: each has
// the name its handlers and the tests find it by (objectName), a caption and
// a geometry. Windows are designed by their outer size, frame included; Qt
// sizes a window by its client area, which the frame makes 6 pixels narrower
// and 32 pixels lower.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace qbforge {

inline constexpr int kFrameWidth = 6;
inline constexpr int kFrameHeight = 32;

inline QSize ClientSizeOfDesign(int outer_width, int outer_height) {
    return {outer_width - kFrameWidth, outer_height - kFrameHeight};
}

inline QString U8(const char* utf8) { return QString::fromUtf8(utf8); }

template <typename Control>
Control* Named(Control* control, const char* name, QRect geometry) {
    control->setObjectName(QString::fromUtf8(name));
    control->setGeometry(geometry);
    return control;
}

inline QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption,
                               QRect geometry) {
    auto* button = Named(new QPushButton(U8(caption), parent), name, geometry);
    // Enter in a box must not press some default button of the window.
    button->setAutoDefault(false);
    return button;
}

inline QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, QRect geometry) {
    return Named(new QLabel(U8(caption), parent), name, geometry);
}

inline QLineEdit* MakeEdit(QWidget* parent, const char* name, const char* text, QRect geometry) {
    return Named(new QLineEdit(U8(text), parent), name, geometry);
}

inline QCheckBox* MakeCheck(QWidget* parent, const char* name, const char* caption, bool checked,
                            QRect geometry) {
    auto* box = Named(new QCheckBox(U8(caption), parent), name, geometry);
    box->setChecked(checked);
    return box;
}

inline QRadioButton* MakeRadio(QWidget* parent, const char* name, const char* caption,
                               QRect geometry) {
    return Named(new QRadioButton(U8(caption), parent), name, geometry);
}

inline QGroupBox* MakeGroup(QWidget* parent, const char* name, const char* caption,
                            QRect geometry) {
    return Named(new QGroupBox(U8(caption), parent), name, geometry);
}

// A drop-down list of fixed items; `selected` is the item shown first.
inline QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items,
                            int selected, QRect geometry) {
    auto* combo = Named(new QComboBox(parent), name, geometry);
    combo->addItems(items);
    combo->setCurrentIndex(selected);
    return combo;
}

}  // namespace qbforge
