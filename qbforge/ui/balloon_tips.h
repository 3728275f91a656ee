#pragma once
// ShowBalloonTip: the tips of the work window's registered controls, by
// control name; every other control has none.

#include <QString>

namespace qbforge {

QString BalloonTipText(const QString& control_name);

}  // namespace qbforge
