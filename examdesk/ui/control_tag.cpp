/*
 * Keeps a control's tag as text in a Qt dynamic property, read back either as that text or through
 * the store's INI integer parsing.
 */
#include "ui/control_tag.h"

#include <QVariant>

#include "store/ini_file.h"

namespace examdesk {
namespace {
constexpr const char* kTagProperty = "tag";
}

void SetControlTag(QObject* control, const QString& tag) {
    control->setProperty(kTagProperty, tag);
}

void SetControlTag(QObject* control, int tag) { SetControlTag(control, QString::number(tag)); }

QString ControlTagText(const QObject* control) {
    // A null control, or one never tagged, reads as empty text.
    return control ? control->property(kTagProperty).toString() : QString();
}

int ControlTagValue(const QObject* control) {
    return store::IniTextToInt(ControlTagText(control).toStdString());
}

}  // namespace examdesk
