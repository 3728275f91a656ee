#pragma once
// 分组框_数据库导出: the export's target, scope, duplicate and score options,
// the export button, and the statistics, encryption and about buttons.

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <array>

#include "core/export_request.h"

namespace qbforge {

class ExportGroup : public QGroupBox {
    Q_OBJECT
public:
    ExportGroup(QWidget* parent, QRect geometry);

    // UpdateExportCaptions' part in the controls: the scope captions and the
    // score group follow the target kind.
    void ShowTargetKind();
    // The options as the controls hold them; the search and the checked
    // numbers are the list's to add. No scope when no scope radio is
    // selected.
    ExportRequest Request() const;

    QCheckBox* to_bank;
    QRadioButton* random;
    QRadioButton* search_result;
    QRadioButton* all;
    QRadioButton* checked;
    // The four scope radios: exactly one of them is selected at any time.
    QButtonGroup* scopes;
    std::array<QLineEdit*, 5> random_counts{};  // types 1, 2, 3, 5, 7
    QCheckBox* remove_duplicates;
    QGroupBox* score_group;
    QRadioButton* score_kept;
    QRadioButton* score_unified;
    QRadioButton* score_scaled;
    QLineEdit* unified_score;
    QLineEdit* score_factor;
    QPushButton* start;
    QPushButton* statistics;
    QPushButton* encrypt;
    QPushButton* about;
};

}  // namespace qbforge
