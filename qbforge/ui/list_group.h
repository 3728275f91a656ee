#pragma once
// 分组框_列表框 ("数据列表"): sorting options, the page size, the paging
// buttons, the question list and the progress bar over its lower edge.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "core/list_sort.h"
#include "ui/question_list.h"

namespace qbforge {

class ListGroup : public QGroupBox {
    Q_OBJECT
public:
    ListGroup(QWidget* parent, QRect geometry);

    // The kind of the selected 组合框_排序类型 item.
    SortKind SelectedSortKind() const;

    // 进度条_列表: shown with its top 35 pixels above the list's bottom.
    void ShowProgress(int64_t maximum);
    // Back to position 0 with a new maximum, for the next run of one
    // operation (the random export's next type).
    void RestartProgress(int64_t maximum);
    void AdvanceProgress();
    // The bar at `value` of `maximum`, for work that knows where it stands.
    void SetProgress(int64_t value, int64_t maximum);
    void HideProgress();

    QCheckBox* sort_enabled;
    QComboBox* sort_kind;
    QLineEdit* page_size;
    QPushButton* first_page;
    QPushButton* previous_page;
    QPushButton* next_page;
    QPushButton* last_page;
    QuestionList* list;
    QProgressBar* progress;
};

}  // namespace qbforge
