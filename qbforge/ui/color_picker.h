#pragma once
// A colour picker of the editor's formatting group: a drop-down of common
// colours, each shown as a swatch, with a last item that opens the colour
// dialog for any other colour. Says when the user chose a colour.

#include <QColor>
#include <QComboBox>

namespace qbforge {

class ColorPicker : public QComboBox {
    Q_OBJECT
public:
    ColorPicker(QWidget* parent, const QColor& initial);

    QColor Color() const { return color_; }
    // Chooses `color` as the user would (the change is announced), adding
    // it to the list when it is not one of the common colours.
    void ChooseColor(const QColor& color);
    // "#rrggbb", what the editing commands take.
    QString ColorText() const { return color_.name(QColor::HexRgb); }

signals:
    void ColorChanged(const QColor& color);

private:
    void OnActivated(int index);
    int IndexOf(const QColor& color) const;
    void AddColor(const QColor& color);

    QColor color_;
};

}  // namespace qbforge
