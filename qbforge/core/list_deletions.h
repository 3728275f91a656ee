#pragma once
// The list menu's deletions. The list is given as the bank rows its rows
// stand for, in order (BankRowRef: row id and 编号, GBK); the results are the
// indexes of the rows the list loses, highest first, so they can be removed
// one after the other. A list row acts on its own bank row only, whatever
// other rows share its number. A list row whose bank row is not found
// simply stays. Deletions the bank refuses (read-only, damaged, held by
// another program) are all taken back with a box, and the list loses no
// row.

#include <optional>
#include <string>
#include <vector>

#include "core/question_bank.h"
#include "store/dialogs.h"

namespace qbforge {

// "删除打勾的行（包括题库及列表）": the bank row of each ticked row, last to
// first, is deleted; then COMMIT, BEGIN. A ticked row goes when its bank row
// was deleted (also when another ticked row showing the same bank row
// deleted it). nullopt (after the box "当前数据库关闭，请重新打开！") when the
// bank's table cannot be reached.
std::optional<std::vector<size_t>> DeleteTickedRows(QuestionBank& bank, store::Dialogs& dialogs,
                                                    const std::vector<BankRowRef>& rows,
                                                    const std::vector<bool>& ticked);

// "删除当前行（包括题库及列表）": true when the current row's bank row was
// deleted and the list row goes; nullopt after the box when the table cannot
// be reached.
std::optional<bool> DeleteCurrentRow(QuestionBank& bank, store::Dialogs& dialogs,
                                     const BankRowRef& row);

// After the editor's question was deleted from the bank: the list row that
// goes with it, looked for from `current_row` up to row 0 (the nearest row
// standing for that bank row at or above the current one). nullopt when no
// such row stands there, also when one stands below: a row below is left
// alone.
std::optional<size_t> RowOfDeletedQuestion(const std::vector<BankRowRef>& rows, int current_row,
                                           const BankRowRef& deleted);

// "清除表中重复数据（不含题库）": from the second row down, a row whose number
// equals the row above it goes.
std::vector<size_t> ListDuplicateRows(const std::vector<std::string>& numbers);

// "清除表中重复数据（包含题库及列表）": the same walk; a duplicate row deletes its
// own bank row and goes when that was deleted. A row that shows the very
// bank row of the row above it (the same page listed twice) goes from the
// list only: the bank holds that question once.
std::optional<std::vector<size_t>> DeleteDuplicateRows(QuestionBank& bank,
                                                       store::Dialogs& dialogs,
                                                       const std::vector<BankRowRef>& rows);

}  // namespace qbforge
