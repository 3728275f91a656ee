#pragma once
// menu_list: the question list's pop-up menu, its items in menu order.

#include <QMenu>

#include <array>

namespace qbforge {

enum class ListMenuItem {
    kTickAll,
    kUntickAll,
    kInvertTicks,
    kRemoveTickedRows,         // the list only
    kDeleteTickedRows,         // bank and list
    kRemoveCurrentRow,         // the list only
    kDeleteCurrentRow,         // bank and list
    kRemoveListDuplicates,     // the list only
    kDeleteListDuplicates,     // bank and list
    kRemoveBankDuplicates,
    kImportExamLibrary,
    kMergeOtherBank,
};

inline constexpr int kListMenuItemCount = 12;

class ListMenu : public QMenu {
    Q_OBJECT
public:
    explicit ListMenu(QWidget* parent);

    QAction* Item(ListMenuItem item) const { return items_[static_cast<size_t>(item)]; }

signals:
    void Chosen(ListMenuItem item);

private:
    std::array<QAction*, kListMenuItemCount> items_{};
};

}  // namespace qbforge
