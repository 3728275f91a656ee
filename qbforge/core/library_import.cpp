#include "core/library_import.h"

#include "core/bank_dialogs.h"
#include "core/gbk_text.h"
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

enum class RecordOutcome {
    kWritten,
    kUnreadable,  // a field could not be read whole (a damaged library)
    kNotWritten,
};

// Reads the current record into a new bank row. A record with a field that
// could not be read (a memo chain broken, a record cut off) is not
// imported: a row with part of its content would pass for the question.
// `row.number` then holds what could be read of the number.
RecordOutcome ImportCurrentRecord(QuestionBank& bank, ListRow& row) {
    namespace field = store::exam_field;
    bool whole = true;
    const auto read = [&whole](std::string_view name) {
        store::TypedValue value = store::ReadField(name);
        whole = whole && store::LastDatabaseError() == store::dberr::kOk;
        return value;
    };
    row.number = read(field::kNumber).ToText();
    row.type = read(field::kType).ToInt();
    const std::string key = read(field::kKey).ToText();
    const int64_t keycount = read(field::kKeyCount).ToInt();
    const std::string content = read(field::kContent).ToText();
    row.title = std::string(FirstWholeChars(read(field::kTitle).ToText(), kImportedTitleBytes));
    if (row.title.empty()) row.title = store::gbk("无标题");
    const double value = read(field::kValue).ToFloat();
    const std::string other1 = read(field::kOther1).ToText();
    if (!whole) return RecordOutcome::kUnreadable;
    if (!bank.Execute(
            "INSERT INTO t_question (number, type, key, keycount, content, title, value, other1) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {row.number, row.type, key, keycount, Blob{content}, row.title, value, Blob{other1}})) {
        return RecordOutcome::kNotWritten;
    }
    row.rowid = bank.LastInsertRowid();
    return RecordOutcome::kWritten;
}

// How many unreadable questions the box names one by one.
constexpr size_t kNamedUnreadable = 10;

// The box after an import that left questions out: those that could not be
// read, by number (or record position), and how many the bank refused.
std::string IncompleteImportText(const std::string& path, const ImportResult& result) {
    std::string text;
    if (!result.unreadable.empty()) {
        std::string names;
        for (size_t i = 0; i < result.unreadable.size() && i < kNamedUnreadable; ++i) {
            names += (i == 0 ? "" : "、") + result.unreadable[i];
        }
        if (result.unreadable.size() > kNamedUnreadable) names += "等";
        text += "考试库[" + path + "]中有" + std::to_string(result.unreadable.size()) +
                "道题读不完整（库文件已经损坏），没有导入：" + names + "。";
    }
    if (result.failed > 0) {
        text += std::string(text.empty() ? "有" : "另有") + std::to_string(result.failed) +
                "道题没有导入题库，";
    }
    return text + "已导入" + std::to_string(result.rows.size()) + "道题。";
}

// How an unreadable record is named: its number, or its place in the
// library when not even that could be read.
std::string UnreadableName(const std::string& number, int64_t record) {
    if (!number.empty()) return "编号" + store::GbkToUtf8(number);
    return "第" + std::to_string(record) + "条记录";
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
    // The import only reads the library: one the teacher may only read
    // (another teacher's, a write-protected medium) imports all the same.
    store::OpenDatabaseOptions options;
    options.read_only = true;
    options.password = password;
    if (!store::OpenDatabase(path, options)) {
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
    for (int64_t record = 1; !store::IsAfterLastRecord(); ++record) {
        ListRow row;
        const RecordOutcome outcome = ImportCurrentRecord(bank, row);
        if (outcome == RecordOutcome::kWritten) {
            result.rows.push_back(std::move(row));
        } else if (outcome == RecordOutcome::kUnreadable) {
            result.unreadable.push_back(UnreadableName(row.number, record));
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
    if (result.failed > 0 || !result.unreadable.empty()) {
        result.outcome = ImportOutcome::kIncomplete;
        dialogs.Message(IncompleteImportText(path, result), "导入有错误！", store::box::kIconError);
    }
    return result;
}

ImportResult ImportExamLibrary(QuestionBank& bank, store::Dialogs& dialogs,
                               const std::string& program_folder, const std::string& password,
                               const ImportPulse& pulse) {
    if (!bank.BankOpen()) {
        ShowNoBankBox(dialogs);
        return {ImportOutcome::kNeedsBank, {}, 0, {}};
    }
    const auto path = dialogs.OpenFile({"打开考试库文件，把题目附加到此题库中：",
                                        "考试库文件（*.edb）|*.edb|*.*|*.*", "edb", program_folder, ""});
    if (!path) return {};
    return ImportExamLibraryFile(bank, dialogs, *path, password, pulse);
}

}  // namespace qbforge
