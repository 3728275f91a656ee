#include "core/library_import.h"

#include "core/bank_dialogs.h"
#include "core/gbk_text.h"
#include "core/library_reading.h"
#include "store/command_support.h"
#include "store/commands.h"
#include "store/exam_library.h"
#include "store/gbk.h"

namespace qbforge {
namespace {

constexpr size_t kImportedTitleBytes = 120;

// The first of the fields the import reads that the current library lacks,
// or "" when it has them all. Reading a missing field would end the program.
std::string MissingQuestionField() {
    namespace field = store::exam_field;
    const store::TableDatabase* library = store::ProcessDatabaseList().Current();
    for (std::string_view name : {field::kNumber, field::kType, field::kKey, field::kKeyCount,
                                  field::kContent, field::kTitle, field::kValue, field::kOther1}) {
        int32_t index = -1;
        if (library == nullptr || library->FindField(name, &index) == nullptr) {
            return std::string(name);
        }
    }
    return {};
}

// Reads the current record into a new bank row; false when the row could
// not be written.
bool ImportCurrentRecord(QuestionBank& bank, ListRow& row) {
    namespace field = store::exam_field;
    row.number = store::ReadFieldText(field::kNumber);
    row.type = store::ReadFieldInt(field::kType);
    const std::string key = store::ReadFieldText(field::kKey);
    const int64_t keycount = store::ReadFieldInt(field::kKeyCount);
    const std::string content = store::ReadFieldText(field::kContent);
    row.title = std::string(FirstBytes(store::ReadFieldText(field::kTitle), kImportedTitleBytes));
    if (row.title.empty()) row.title = store::gbk("无标题");
    const double value = store::ReadFieldFloat(field::kValue);
    const std::string other1 = store::ReadFieldText(field::kOther1);
    return bank.Execute(
        "INSERT INTO t_question (number, type, key, keycount, content, title, value, other1) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {row.number, row.type, key, keycount, Blob{content}, row.title, value, Blob{other1}});
}

// A fault of the bank itself rather than of one record.
bool RefusesEveryRow(BankFault fault) {
    return fault == BankFault::kBusy || fault == BankFault::kReadOnly ||
           fault == BankFault::kDamaged || fault == BankFault::kDiskFull ||
           fault == BankFault::kDiskError;
}

}  // namespace

ImportResult ImportExamLibraryFile(QuestionBank& bank, store::Dialogs& dialogs,
                                   const std::string& path, const std::string& password,
                                   const ImportPulse& pulse) {
    ImportResult result;
    result.outcome = ImportOutcome::kRefused;
    if (!OpenLibraryToRead(path, password)) {
        dialogs.Message("考试库[" + path + "]打不开，无法导入（它可能有自己的密码，或者不是考试库）。",
                        "错误！", store::box::kIconError);
        return result;
    }
    if (const std::string missing = MissingQuestionField(); !missing.empty()) {
        store::CloseDatabase(path);
        dialogs.Message("考试库[" + path + "]没有字段" + missing + "，它不是题目考试库，无法导入。",
                        "错误！", store::box::kIconError);
        return result;
    }
    bank.Begin();
    if (!bank.HasQuestionTable()) {
        store::CloseDatabase(path);
        dialogs.Message("题库文件：" + bank.BankPath() + " 错误，没有打开", "错误！",
                        store::box::kIconError);
        return result;
    }
    bank.ClearFault();
    BankFault refused = BankFault::kNone;
    store::GoToFirstRecord();
    while (!store::IsAfterLastRecord()) {
        ListRow row;
        if (ImportCurrentRecord(bank, row)) {
            result.rows.push_back(std::move(row));
        } else if (RefusesEveryRow(bank.LastFault())) {
            // Every later row would wait out the same lock or meet the same
            // file; the rows written so far are taken back below.
            refused = bank.LastFault();
            break;
        } else {
            ++result.failed;
        }
        if (pulse) pulse();
        // A record that cannot be stepped over ends the walk instead of
        // importing it again and again.
        if (!store::SkipRecords(1)) break;
    }
    // Rows the bank would not commit are not in it: the list gets none of
    // them, and the transaction is taken back so no later COMMIT slips them
    // in unannounced.
    const bool committed = refused == BankFault::kNone && bank.Commit();
    store::CloseDatabase(path);
    if (!committed) {
        const BankFault fault = refused != BankFault::kNone ? refused : bank.LastFault();
        bank.Rollback();
        result.rows.clear();
        result.outcome = ImportOutcome::kIncomplete;
        dialogs.Message("考试库[" + path + "]的题目没有导入题库，" + BankFaultReason(fault),
                        "导入有错误！", store::box::kIconError);
        return result;
    }
    result.outcome = ImportOutcome::kImported;
    if (result.failed > 0) {
        result.outcome = ImportOutcome::kIncomplete;
        dialogs.Message("有" + std::to_string(result.failed) + "道题没有导入题库，已导入" +
                            std::to_string(result.rows.size()) + "道题。",
                        "导入有错误！", store::box::kIconError);
    }
    return result;
}

ImportResult ImportExamLibrary(QuestionBank& bank, store::Dialogs& dialogs,
                               const std::string& program_folder, const std::string& password,
                               const ImportPulse& pulse) {
    if (!bank.BankOpen()) {
        ShowNoBankBox(dialogs);
        return {ImportOutcome::kNeedsBank, {}, 0};
    }
    const auto path = dialogs.OpenFile({"打开考试库文件，把题目附加到此题库中：",
                                        "考试库文件（*.edb）|*.edb|*.*|*.*", "edb", program_folder, ""});
    if (!path) return {};
    return ImportExamLibraryFile(bank, dialogs, *path, password, pulse);
}

}  // namespace qbforge
