#pragma once
// Reading one question back for the editor.

#include <optional>
#include <string>

#include "core/bank_value.h"
#include "core/question_bank.h"
#include "store/dialogs.h"

namespace qbforge {

// A row of t_question as the editor needs it; texts GBK, content and
// analysis the GBK bytes up to their first NUL.
struct LoadedQuestion {
    int64_t rowid = 0;
    std::string number;
    std::string content;
    int64_t type = 0;
    BankValue keycount;
    std::string key;
    BankValue value;
    std::string title;
    std::string analysis;
};

// LoadQuestion's query: begins a transaction, then reads the row the list
// row stands for (while it still holds its number; other rows of that
// number are not looked at), and ends the read. nullopt when it is gone
// (LastFault() kNone) or the bank could not be read (LastFault() says why:
// another program holding it, damage, ...).
std::optional<LoadedQuestion> LoadQuestion(QuestionBank& bank, const BankRowRef& row);

// A stored number as the editor's boxes show it: integers in decimal, other
// numbers "%.13g", texts as they are, NULL as "".
std::string BoxText(const BankValue& value);

// The box for a question whose row could not be read: "题目没有载入，" and the
// cause.
void ShowQuestionNotLoaded(store::Dialogs& dialogs, BankFault fault);

}  // namespace qbforge
