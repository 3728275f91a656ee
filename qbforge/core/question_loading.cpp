#include "core/question_loading.h"

#include <cstdio>

#include "core/gbk_text.h"

namespace qbforge {

std::optional<LoadedQuestion> LoadQuestion(QuestionBank& bank, const BankRowRef& row) {
    bank.ClearFault();
    bank.Begin();
    std::optional<LoadedQuestion> question;
    auto statement = bank.Prepare(
        "SELECT number, content, type, keycount, key, value, title, other1 FROM t_question "
        "WHERE rowid = ? AND number = ?",
        {row.rowid, row.number});
    if (statement && statement->Step()) {
        question.emplace();
        question->rowid = row.rowid;
        question->number = statement->Text(0);
        question->content = std::string(UpToNul(statement->Bytes(1)));
        question->type = statement->Int(2);
        question->keycount = statement->Value(3);
        question->key = statement->Text(4);
        question->value = statement->Value(5);
        question->title = statement->Text(6);
        question->analysis = std::string(UpToNul(statement->Bytes(7)));
    }
    // The read ends here, found or not: a transaction kept open after it
    // would hold the bank's read lock while the teacher edits, and no other
    // program could commit to the bank meanwhile. (A COMMIT never clears
    // the fault of a failed read.)
    statement.reset();
    bank.Commit();
    bank.Begin();
    return question;
}

std::string BoxText(const BankValue& value) {
    switch (value.kind()) {
        case BankValue::Kind::kInteger:
            return std::to_string(value.integer());
        case BankValue::Kind::kReal: {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.13g", value.real());
            return buffer;
        }
        case BankValue::Kind::kNull:
            return {};
        default:
            return value.bytes();
    }
}

void ShowQuestionNotLoaded(store::Dialogs& dialogs, BankFault fault) {
    dialogs.Message("题目没有载入，" + BankFaultReason(fault), "载入失败！", store::box::kIconError);
}

}  // namespace qbforge
