#pragma once
// `list`: the report list of the work window, one row per question with a
// check box, columns 编号 (number), 标题 (title) and 类别 (type name). Each
// cell keeps the GBK bytes it was made from, so numbers and titles go back to
// the bank exactly as they came, whatever the screen shows of them. Each row
// keeps the id of the bank row it stands for: rows that share a number are
// still different questions.

#include <QTreeWidget>

#include <string>
#include <vector>

#include "core/list_sort.h"
#include "core/page_query.h"

namespace qbforge {

class QuestionList : public QTreeWidget {
    Q_OBJECT
public:
    enum Column { kNumberColumn = 0, kTitleColumn = 1, kTypeColumn = 2 };

    explicit QuestionList(QWidget* parent);

    void AppendRow(const ListRow& row, bool ticked);
    void InsertRowAtTop(const ListRow& row, bool ticked);
    void ClearRows();
    int RowCount() const { return topLevelItemCount(); }
    // -1 when no row is current.
    int CurrentRow() const;

    // GBK texts of a cell, of every row's 编号.
    std::string CellGbk(int row, int column) const;
    std::vector<std::string> Numbers() const;
    // The bank row that row `row` stands for; every row's, in order.
    BankRowRef RowRef(int row) const;
    std::vector<BankRowRef> RowRefs() const;
    bool IsTicked(int row) const;
    std::vector<bool> Ticked() const;
    void SetTicked(int row, bool ticked);
    void TickAll(bool ticked);
    void InvertTicks();

    // The rows at `rows`, which come highest first (as the list deletions
    // give them), so each removal leaves the later indexes valid.
    void RemoveRowsHighestFirst(const std::vector<size_t>& rows);
    void RemoveRow(int row);
    // Every row that stands for `row`.
    void SetRowTexts(const BankRowRef& row, const std::string& title_gbk, int64_t type);

    // Sorts the rows by the texts of `column` (CompareListRows); rows that
    // compare equal keep their order.
    void SortRows(int column, SortKind kind, bool ascending);

protected:
    bool viewportEvent(QEvent* event) override;

private:
    QTreeWidgetItem* MakeItem(const ListRow& row, bool ticked) const;
    void KeepTypeColumnInView();
};

}  // namespace qbforge
