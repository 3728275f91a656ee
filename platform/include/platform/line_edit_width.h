#pragma once
// The width a line edit needs to show a text whole, in its own font and
// style: the text, the edit's margins and the style's frame. For boxes whose
// designed width is narrower than what they must show.

#include <QLineEdit>
#include <QString>

namespace platform {

int LineEditWidthFor(const QLineEdit& box, const QString& text);

}  // namespace platform
