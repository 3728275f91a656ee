#pragma once
// FillFontList: the fonts of the screen in GBK byte order (SortTexts), each
// with its position as item data, and "宋体" selected; where no font of
// that name is installed, the first Chinese font installed stands in for it.

#include <QComboBox>
#include <QStringList>

namespace qbforge {

// The names in the order the list shows them.
QStringList SortedFontNames(const QStringList& names);

// Fills `combo` with `names` (default: the fonts of the screen). An empty
// list leaves the box empty with nothing selected.
void FillFontList(QComboBox& combo, const QStringList& names);
void FillFontList(QComboBox& combo);

}  // namespace qbforge
