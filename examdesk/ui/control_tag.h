#pragma once
// The tag text that controls made at run time carry (AnswerTag, GroupTag,
// "-1" on templates, "88888888" on the submit button), and the numeric value
// by which handlers find a control: the platform's integer reading of the
// text, so "1|304" counts as 1 and never as a question's option.

#include <QObject>
#include <QString>

namespace examdesk {

void SetControlTag(QObject* control, const QString& tag);
void SetControlTag(QObject* control, int tag);
QString ControlTagText(const QObject* control);
int ControlTagValue(const QObject* control);

}  // namespace examdesk
