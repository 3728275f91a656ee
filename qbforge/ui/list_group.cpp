/*
 * Builds the group's controls at fixed positions inside the box. It drives the progress bar with
 * int64 counts that are clamped into the int range that QProgressBar takes. The bar starts hidden:
 * ShowProgress places it over the list, RestartProgress, AdvanceProgress and SetProgress move it,
 * and HideProgress takes it away again.
 */
#include "ui/list_group.h"

#include <QLabel>

#include <algorithm>
#include <limits>

#include "ui/design_controls.h"

namespace qbforge {
namespace {

// Negative counts become 0 and counts above INT_MAX become INT_MAX; for example, 3000000000 shows
// as 2147483647.
int ProgressValue(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, 0, std::numeric_limits<int>::max()));
}

// A range of 0 to 0 would show the bar as busy rather than empty.
int ProgressMaximum(int64_t maximum) { return std::max(1, ProgressValue(maximum)); }

}  // namespace

ListGroup::ListGroup(QWidget* parent, QRect geometry) : QGroupBox(U8("数据列表"), parent) {
    Named(this, "分组框_列表框", geometry);
    sort_enabled = MakeCheck(this, "选择框_是否排序", "单击表头排序", false, {8, 18, 108, 24});
    sort_kind = MakeCombo(this, "组合框_排序类型",
                          {U8("0-数字型排序"), U8("1-文本型排序"), U8("2-日期型排序"),
                           U8("3-其它类型")},
                          1, {118, 18, 120, 24});
    // Each item's data is its own index, which SelectedSortKind turns back into a SortKind.
    for (int i = 0; i < sort_kind->count(); ++i) sort_kind->setItemData(i, i);
    (new QLabel(U8("每页条数："), this))->setGeometry(300, 18, 70, 24);
    page_size = MakeEdit(this, "编辑框_每页条数", "20", {372, 19, 56, 22});

    first_page = MakeButton(this, "按钮_最前页", "最前页", {8, 46, 70, 24});
    previous_page = MakeButton(this, "上一页按钮", "前页", {82, 46, 60, 24});
    next_page = MakeButton(this, "下一页按钮", "后页", {146, 46, 60, 24});
    last_page = MakeButton(this, "按钮_最后页", "最后页", {210, 46, 70, 24});

    list = new QuestionList(this);
    // The list fills the box below the paging row at 74, with an 8-pixel margin at the bottom.
    list->setGeometry(8, 74, 420, geometry.height() - 74 - 8);

    progress = Named(new QProgressBar(this), "进度条_列表", {8, 0, 420, 18});
    progress->setTextVisible(false);
    progress->hide();
}

SortKind ListGroup::SelectedSortKind() const {
    return SortKindFromItemData(sort_kind->currentData().toInt());
}

void ListGroup::ShowProgress(int64_t maximum) {
    progress->setMinimum(0);
    progress->setMaximum(ProgressMaximum(maximum));
    progress->setValue(0);
    progress->move(list->x(), list->y() + list->height() - 35);
    // The bar overlaps the list, so it is raised to be drawn above it.
    progress->raise();
    progress->show();
}

void ListGroup::RestartProgress(int64_t maximum) {
    progress->setValue(0);
    progress->setMaximum(ProgressMaximum(maximum));
}

void ListGroup::AdvanceProgress() {
    // Capped at the maximum, so extra steps leave the bar full instead of going past it.
    progress->setValue(std::min(progress->value() + 1, progress->maximum()));
}

void ListGroup::SetProgress(int64_t value, int64_t maximum) {
    progress->setMaximum(ProgressMaximum(maximum));
    // The maximum is set first so that the cap uses the new one; for example, 12 of 10 shows a
    // full bar.
    progress->setValue(std::min(ProgressValue(value), progress->maximum()));
}

void ListGroup::HideProgress() {
    progress->hide();
    // Reset after hiding so that the next ShowProgress starts from an empty bar.
    progress->setValue(0);
}

}  // namespace qbforge
