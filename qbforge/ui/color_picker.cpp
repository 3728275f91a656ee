/*
 * Fills a combo box with sixteen common colours as swatch items, each holding its QColor as item
 * data, plus a last item with no data that opens the colour dialog. Items are told apart by
 * whether their data is valid. OnActivated routes either a swatch or a dialog choice into
 * ChooseColor, which adds an unknown colour just before the last item, selects it, stores color_
 * and emits ColorChanged.
 */
#include "ui/color_picker.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace qbforge {
namespace {

QIcon Swatch(const QColor& color) {
    QPixmap pixmap(14, 14);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.drawRect(0, 0, 13, 13);
    return QIcon(pixmap);
}

}  // namespace

ColorPicker::ColorPicker(QWidget* parent, const QColor& initial) : QComboBox(parent), color_(initial) {
    const QColor common[] = {Qt::black,    Qt::darkGray, Qt::gray,     Qt::white,
                             Qt::red,      Qt::darkRed,  Qt::yellow,   Qt::darkYellow,
                             Qt::green,    Qt::darkGreen, Qt::cyan,    Qt::darkCyan,
                             Qt::blue,     Qt::darkBlue, Qt::magenta,  Qt::darkMagenta};
    for (const QColor& color : common) AddColor(color);
    // The one item without a colour.
    addItem(QString::fromUtf8("其它颜色…"));
    // An initial colour outside the common sixteen gets an item of its own, so the selection can
    // find it.
    if (IndexOf(initial) < 0) AddColor(initial);
    setCurrentIndex(IndexOf(initial));
    connect(this, &QComboBox::activated, this, &ColorPicker::OnActivated);
}

void ColorPicker::AddColor(const QColor& color) {
    // Before the "other" item, which stays last.
    const bool has_other = count() > 0 && !itemData(count() - 1).isValid();
    insertItem(has_other ? count() - 1 : count(), Swatch(color), color.name(QColor::HexRgb),
               QVariant::fromValue(color));
}

int ColorPicker::IndexOf(const QColor& color) const {
    for (int i = 0; i < count(); ++i) {
        const QVariant data = itemData(i);
        // Compares rgb() values, which ignore alpha, so colours differing only in alpha match the
        // same item.
        if (data.isValid() && data.value<QColor>().rgb() == color.rgb()) return i;
    }
    return -1;
}

void ColorPicker::ChooseColor(const QColor& color) {
    if (!color.isValid()) return;
    if (IndexOf(color) < 0) AddColor(color);
    setCurrentIndex(IndexOf(color));
    color_ = color;
    emit ColorChanged(color_);
}

void ColorPicker::OnActivated(int index) {
    if (!itemData(index).isValid()) {
        const QColor chosen = QColorDialog::getColor(color_, this);
        // Cancelling the dialog gives an invalid colour; the selection, left on the last item by
        // the activation, returns to the current colour's item.
        if (!chosen.isValid()) {
            setCurrentIndex(IndexOf(color_));
            return;
        }
        ChooseColor(chosen);
        return;
    }
    ChooseColor(itemData(index).value<QColor>());
}

}  // namespace qbforge
