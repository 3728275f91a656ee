/*
 * Fills and reads the three-column question list through its rows' items. MakeItem builds each row
 * from a ListRow, and SetCell stores both the shown text and the original GBK bytes. The readers
 * (CellGbk, RowRef, Ticked) return those stored bytes and the row id, never the screen text.
 * Adding, removing and sorting rows block the widget's signals, so the current row changes only
 * through the user. The title column's width follows the viewport so the type column stays in
 * view.
 */
#include "ui/question_list.h"

#include <QEvent>
#include <QHeaderView>

#include <algorithm>

#include "core/list_title.h"
#include "core/question_types.h"
#include "platform/gbk_qt.h"

namespace qbforge {
namespace {

// Role under which every cell keeps its GBK bytes; CellGbk and SortRows read it back.
constexpr int kGbkRole = Qt::UserRole;
// On the 编号 cell: the row id of the bank row.
constexpr int kRowIdRole = Qt::UserRole + 1;
// Designed width of 标题; KeepTypeColumnInView never widens the column past it.
constexpr int kTitleWidth = 230;

// The cell keeps the stored bytes; a title shows on one line of the list.
void SetCell(QTreeWidgetItem* item, int column, const std::string& gbk) {
    // Only the title is reduced to one line for display; the bytes stored under kGbkRole stay the
    // full text.
    item->setText(column, platform::FromGbk(column == QuestionList::kTitleColumn ? TitleOnOneLine(gbk)
                                                                                  : gbk));
    item->setData(column, kGbkRole, QByteArray::fromStdString(gbk));
}

}  // namespace

QuestionList::QuestionList(QWidget* parent) : QTreeWidget(parent) {
    setObjectName("list");
    setColumnCount(3);
    setHeaderLabels({QString::fromUtf8("编号"), QString::fromUtf8("标题"), QString::fromUtf8("类别")});
    setColumnWidth(kNumberColumn, 140);
    setColumnWidth(kTitleColumn, kTitleWidth);
    setColumnWidth(kTypeColumn, 50);
    headerItem()->setTextAlignment(kNumberColumn, Qt::AlignRight | Qt::AlignVCenter);
    header()->setSectionsClickable(true);
    // The last section does not stretch, so 类别 keeps its 50 pixels and KeepTypeColumnInView alone
    // decides how the title column uses the width.
    header()->setStretchLastSection(false);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Right-clicks emit customContextMenuRequested instead of showing a built-in menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

// The viewport narrows when the vertical scroll bar shows: the title column
// gives up that room, so that 类别 stays whole, and takes it back up to its
// designed width when the scroll bar goes.
bool QuestionList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) KeepTypeColumnInView();
    return QTreeWidget::viewportEvent(event);
}

void QuestionList::KeepTypeColumnInView() {
    // Worked example: a viewport of 420 with 编号 at 140 and 类别 at 50 gives room 230, the title's
    // full width. A scroll bar narrowing the viewport to 403 gives room 213, so the title shrinks
    // to 213. When the scroll bar goes, room is 230 again and the title grows back to min(230,
    // 230).
    const int room = viewport()->width() - columnWidth(kNumberColumn) - columnWidth(kTypeColumn);
    const int title = columnWidth(kTitleColumn);
    if (title > room) {
        // Clamped at zero for a viewport narrower than the two fixed columns.
        setColumnWidth(kTitleColumn, std::max(room, 0));
    } else if (title < kTitleWidth && room > title) {
        setColumnWidth(kTitleColumn, std::min(room, kTitleWidth));
    }
}

QTreeWidgetItem* QuestionList::MakeItem(const ListRow& row, bool ticked) const {
    auto* item = new QTreeWidgetItem;
    // The check box sits on the 编号 cell; rows can be selected and ticked but not edited.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    SetCell(item, kNumberColumn, row.number);
    // Kept as qlonglong so RowRef reads it back with toLongLong.
    item->setData(kNumberColumn, kRowIdRole, QVariant::fromValue<qlonglong>(row.rowid));
    SetCell(item, kTitleColumn, row.title);
    SetCell(item, kTypeColumn, TypeName(row.type));
    item->setTextAlignment(kNumberColumn, Qt::AlignRight | Qt::AlignVCenter);
    item->setCheckState(kNumberColumn, ticked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Rows change under the program's hand without choosing another question:
// the current row changes only when the user moves it.
void QuestionList::AppendRow(const ListRow& row, bool ticked) {
    const QSignalBlocker quiet(this);
    addTopLevelItem(MakeItem(row, ticked));
}

void QuestionList::InsertRowAtTop(const ListRow& row, bool ticked) {
    const QSignalBlocker quiet(this);
    insertTopLevelItem(0, MakeItem(row, ticked));
}

void QuestionList::ClearRows() {
    const QSignalBlocker quiet(this);
    clear();
}

int QuestionList::CurrentRow() const {
    QTreeWidgetItem* item = currentItem();
    return item == nullptr ? -1 : indexOfTopLevelItem(item);
}

std::string QuestionList::CellGbk(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    // A missing row gives an empty string, as does a cell with no stored bytes.
    return item == nullptr ? std::string() : item->data(column, kGbkRole).toByteArray().toStdString();
}

std::vector<std::string> QuestionList::Numbers() const {
    std::vector<std::string> numbers;
    for (int row = 0; row < RowCount(); ++row) numbers.push_back(CellGbk(row, kNumberColumn));
    return numbers;
}

BankRowRef QuestionList::RowRef(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    // A row index out of range gives a default BankRowRef.
    if (item == nullptr) return {};
    return {item->data(kNumberColumn, kRowIdRole).toLongLong(), CellGbk(row, kNumberColumn)};
}

std::vector<BankRowRef> QuestionList::RowRefs() const {
    std::vector<BankRowRef> rows;
    for (int row = 0; row < RowCount(); ++row) rows.push_back(RowRef(row));
    return rows;
}

bool QuestionList::IsTicked(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item != nullptr && item->checkState(kNumberColumn) == Qt::Checked;
}

std::vector<bool> QuestionList::Ticked() const {
    std::vector<bool> ticked;
    for (int row = 0; row < RowCount(); ++row) ticked.push_back(IsTicked(row));
    return ticked;
}

void QuestionList::SetTicked(int row, bool ticked) {
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        item->setCheckState(kNumberColumn, ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void QuestionList::TickAll(bool ticked) {
    for (int row = 0; row < RowCount(); ++row) SetTicked(row, ticked);
}

void QuestionList::InvertTicks() {
    for (int row = 0; row < RowCount(); ++row) SetTicked(row, !IsTicked(row));
}

void QuestionList::RemoveRow(int row) {
    const QSignalBlocker quiet(this);
    QTreeWidgetItem* item = topLevelItem(row);
    if (item == nullptr) return;
    const bool was_current = item == currentItem();
    // takeTopLevelItem hands over the item, so it is deleted here.
    delete takeTopLevelItem(row);
    // No neighbour becomes current in its place, so that a click on it
    // loads it.
    if (was_current) {
        setCurrentItem(nullptr);
        clearSelection();
    }
}

void QuestionList::RemoveRowsHighestFirst(const std::vector<size_t>& rows) {
    // Indexes are used in the given order; given lowest first, each removal would shift the rows
    // still to come.
    for (size_t row : rows) RemoveRow(static_cast<int>(row));
}

void QuestionList::SetRowTexts(const BankRowRef& row, const std::string& title_gbk,
                               int64_t type) {
    for (int i = 0; i < RowCount(); ++i) {
        // Matches on the whole reference, row id and number. The loop goes on past the first match
        // because several rows can stand for the same bank row.
        if (RowRef(i) != row) continue;
        QTreeWidgetItem* item = topLevelItem(i);
        SetCell(item, kTitleColumn, title_gbk);
        SetCell(item, kTypeColumn, TypeName(type));
    }
}

void QuestionList::SortRows(int column, SortKind kind, bool ascending) {
    if (column < 0 || column >= columnCount()) return;
    // Sorting moves rows, it does not choose another question.
    const QSignalBlocker quiet(this);
    QTreeWidgetItem* current = currentItem();
    // Every item is taken out and owned by this vector until it is added back in sorted order.
    std::vector<QTreeWidgetItem*> items;
    while (topLevelItemCount() > 0) items.push_back(takeTopLevelItem(0));
    std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* x, QTreeWidgetItem* y) {
        const std::string a = x->data(column, kGbkRole).toByteArray().toStdString();
        const std::string b = y->data(column, kGbkRole).toByteArray().toStdString();
        // Compares the stored GBK bytes, not the shown text, so a title is sorted by its full
        // text.
        return CompareListRows(kind, ascending, a, b) < 0;
    });
    for (QTreeWidgetItem* item : items) addTopLevelItem(item);
    // Taking the items out of the tree can move or clear the current item, so it is made current
    // again. Signals stay blocked, so no question is reloaded.
    if (current != nullptr) setCurrentItem(current);
}

}  // namespace qbforge
