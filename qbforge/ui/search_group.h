#pragma once
// 分组框_搜索 ("搜索框"): opening and creating banks, the search terms and
// options, the query and the statistics buttons.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/search_condition.h"

namespace qbforge {

class SearchGroup : public QGroupBox {
    Q_OBJECT
public:
    SearchGroup(QWidget* parent, QRect geometry);

    // The search box's state (texts GBK) for BuildSearchCondition.
    SearchRequest Request() const;

    QPushButton* open_bank;
    QPushButton* new_bank;
    QComboBox* field;
    QLineEdit* begin;
    QLabel* separator;
    QLineEdit* end;
    QComboBox* type;
    QCheckBox* exact;
    QCheckBox* append;
    QPushButton* query;
    QPushButton* statistics;

private:
    // The range end is asked for only when searching by number range.
    void OnFieldChanged(int index);
};

}  // namespace qbforge
