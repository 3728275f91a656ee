#include "core/export_questions.h"

#include <array>
#include <optional>
#include <vector>

#include "core/export_rows.h"
#include "core/export_value.h"
#include "core/question_types.h"
#include "core/text_numbers.h"
#include "store/checked_library_open.h"
#include "store/commands.h"
#include "store/gbk.h"

namespace qbforge {
namespace {

constexpr const char* kSuccessText = "恭喜你，成功的完成了任务。目标文件是：";
constexpr const char* kQueryFailedStatus = "数据库打开错误，请重新打开!";

void ShowSuccess(store::Dialogs& dialogs, const std::string& target) {
    dialogs.Message(kSuccessText + target, "恭喜！", store::box::kIconInformation);
}

PassProgress ChoosingOn(ExportProgress& progress) {
    return [&progress](int64_t reached, int64_t end) { progress.Choosing(reached, end); };
}

// The search scope's condition, none for every row.
SqlCondition ScopeCondition(const ExportRequest& request) {
    return request.scope == ExportScope::kAll ? SqlCondition{} : BuildSearchCondition(request.search);
}

// The rows the search and all scopes take, in the order their "select"
// gives them.
std::optional<std::vector<int64_t>> ScopeRows(QuestionBank& bank, const ExportRequest& request,
                                              ExportProgress& progress) {
    return RowsWhere(bank, ScopeCondition(request), request.remove_duplicates, ChoosingOn(progress));
}

// The random scope's rows per type, chosen from one pass over the table;
// nullopt for a type whose count box holds no whole number (the query that
// count would make cannot run), and for every type when the table cannot be
// read.
std::array<std::optional<std::vector<int64_t>>, 5> RandomRows(QuestionBank& bank,
                                                             const ExportRequest& request,
                                                             ExportProgress& progress) {
    std::array<std::optional<std::vector<int64_t>>, 5> chosen;
    const auto candidates = RandomCandidates(bank, request.remove_duplicates, ChoosingOn(progress));
    if (!candidates) return chosen;
    SqliteRandomBits bits;
    for (size_t i = 0; i < kQuestionTypes.size(); ++i) {
        const std::optional<int64_t> count = WholeInteger(request.random_counts[i]);
        if (count) chosen[i] = ChooseRandomRows((*candidates)[i], *count, bits);
    }
    return chosen;
}

// Bank target ----------------------------------------------------------------
//
// Each copy of the scope (a type, the search, the whole bank, a ticked
// number) is a list of row ids copied one row at a time, so that the
// progress moves; a copy whose query cannot run, or one of whose rows cannot
// be written, copies nothing, as its single statement would have.

using BankCopy = std::optional<std::vector<int64_t>>;

std::vector<BankCopy> BankCopies(QuestionBank& bank, const ExportRequest& request,
                                 ExportProgress& progress) {
    std::vector<BankCopy> copies;
    switch (*request.scope) {
        case ExportScope::kRandom: {
            const auto chosen = RandomRows(bank, request, progress);
            copies.assign(chosen.begin(), chosen.end());
            break;
        }
        case ExportScope::kSearchResult:
        case ExportScope::kAll:
            copies.push_back(ScopeRows(bank, request, progress));
            break;
        case ExportScope::kChecked: {
            // Each ticked row still in the bank is a copy of its own.
            const auto rows = RowsStillListed(bank, request.checked_rows, ChoosingOn(progress));
            if (!rows) {
                copies.emplace_back();
                break;
            }
            for (const int64_t row : *rows) copies.push_back(std::vector<int64_t>{row});
            break;
        }
    }
    return copies;
}

struct CopyCounts {
    int64_t copied = 0;
    int64_t failed = 0;
    // A row of the open bank could not be read: the bank is at fault, not
    // the target, and the export stops.
    bool source_unreadable = false;
    // Why a copy was refused when a file planted beside the target was the
    // cause; the check of the source row that follows forgets it.
    std::string side_file_refusal;
};

// Whether the open bank's row `rowid` reads whole. A copy can fail on
// either bank; this tells which. When it does not read, LastFault names
// the cause.
bool SourceRowReads(QuestionBank& bank, int64_t rowid) {
    bank.ClearFault();
    auto row = bank.Prepare("select * from main.t_question where rowid = ?", {rowid});
    if (row && row->Step()) return true;
    if (row && !row->Failed()) bank.NoteDamage();
    return false;
}

// One copy inside a savepoint: all its rows or none.
void CopyRows(QuestionBank& bank, BankStatement* insert, const BankCopy& copy,
              ExportProgress& progress, CopyCounts& counts) {
    if (!copy || insert == nullptr || !bank.Execute("SAVEPOINT export_copy")) {
        ++counts.failed;
        if (copy) {
            for (size_t i = 0; i < copy->size(); ++i) progress.Advance();
        }
        return;
    }
    int64_t copied = 0;
    size_t done = 0;
    for (; done < copy->size(); ++done) {
        if (!insert->Rebind({(*copy)[done]}) || !insert->Run()) break;
        copied += bank.Changes();
        progress.Advance();
    }
    if (done == copy->size()) {
        bank.Execute("RELEASE export_copy");
        counts.copied += copied;
        return;
    }
    insert->Rebind({int64_t{0}});  // a failed statement would hold up the rollback
    if (bank.LastFault() == BankFault::kForeignSideFile) counts.side_file_refusal = bank.LastFaultReason();
    counts.source_unreadable = !SourceRowReads(bank, (*copy)[done]);
    bank.Execute("ROLLBACK TO export_copy");
    bank.Execute("RELEASE export_copy");
    if (counts.source_unreadable) return;
    ++counts.failed;
    for (; done < copy->size(); ++done) progress.Advance();
}

// Library target -------------------------------------------------------------
//
// The rows to write are chosen first, as row ids, by one run of a query
// that gives the same rows in the same order as the scope's "select"
// would: the progress maximum is known before the first record is written,
// and each row is then read once, by its id, when its record is written.

struct RecordCounts {
    int64_t written = 0;
    int64_t failed = 0;
};

// Records read and not yet written, handed to the library a batch at a
// time so that its record count is held once per batch.
class RecordBatch {
public:
    RecordBatch(ExportProgress& progress, RecordCounts& counts) : progress_(progress), counts_(counts) {}
    ~RecordBatch() { Flush(); }
    RecordBatch(const RecordBatch&) = delete;
    RecordBatch& operator=(const RecordBatch&) = delete;

    void Add(ExportedRecord record) {
        bytes_ += record.content.size() + record.other1.size();
        records_.push_back(std::move(record));
        if (records_.size() >= store::kAppendBatchRecords || bytes_ >= store::kAppendBatchBytes) Flush();
    }
    void Flush() {
        if (records_.empty()) return;
        const size_t written = WriteExportedRecords(records_);
        counts_.written += static_cast<int64_t>(written);
        counts_.failed += static_cast<int64_t>(records_.size() - written);
        for (size_t i = 0; i < records_.size(); ++i) progress_.Advance();
        records_.clear();
        bytes_ = 0;
    }

private:
    ExportProgress& progress_;
    RecordCounts& counts_;
    std::vector<ExportedRecord> records_;
    size_t bytes_ = 0;
};

// One run of the progress: a record per row id. False when a row cannot be
// read: the rows were chosen in this same read of the bank, so that is the
// bank's damage (LastFault names it), and the export stops there.
bool WriteRows(QuestionBank& bank, const std::vector<int64_t>& rows, const ExportRequest& request,
               ExportProgress& progress, RecordCounts& counts) {
    auto row = bank.Prepare("select * from t_question where rowid = ?", {int64_t{0}});
    if (!row) return false;
    progress.Restart(static_cast<int64_t>(rows.size()));
    RecordBatch batch(progress, counts);
    for (int64_t rowid : rows) {
        if (!row->Rebind({rowid}) || !row->Step()) {
            if (bank.LastFault() == BankFault::kNone) bank.NoteDamage();
            return false;
        }
        batch.Add(ExportFieldValues(*row, request));
    }
    return true;
}

// The library stays open only while the exporter runs. It may lie in a
// folder others write: the files opened are the files whose names were
// checked, or the library is refused.
class OpenLibrary {
public:
    OpenLibrary(const std::string& path, const std::string& password)
        : path_(path), open_(store::OpenLibraryAsChecked(path, PasswordOnly(password))) {}
    ~OpenLibrary() {
        if (open_.opened) store::CloseDatabase(path_);
    }
    OpenLibrary(const OpenLibrary&) = delete;
    OpenLibrary& operator=(const OpenLibrary&) = delete;
    bool open() const { return open_.opened; }
    // Why a link or a swapped name kept it closed; empty otherwise.
    const std::string& refusal() const { return open_.refusal; }

private:
    static store::OpenDatabaseOptions PasswordOnly(const std::string& password) {
        store::OpenDatabaseOptions options;
        options.password = password;
        return options;
    }

    std::string path_;
    store::CheckedLibraryOpen open_;
};

void ShowLibraryNotOpened(store::Dialogs& dialogs, const std::string& target) {
    dialogs.Message("考试库[" + target + "]打不开，无法写入题目（它可能有自己的密码，或者不是考试库）。",
                    "错误！", store::box::kIconError);
}

bool QueryFailed(ExportProgress& progress) {
    progress.Status(kQueryFailedStatus);
    return false;
}

bool WriteScope(QuestionBank& bank, const ExportRequest& request, ExportProgress& progress,
                RecordCounts& counts) {
    switch (*request.scope) {
        case ExportScope::kRandom: {
            const auto chosen = RandomRows(bank, request, progress);
            for (const auto& rows : chosen) {
                if (!rows) return QueryFailed(progress);
                if (!WriteRows(bank, *rows, request, progress, counts)) return false;
            }
            return true;
        }
        case ExportScope::kSearchResult:
        case ExportScope::kAll: {
            const auto rows = ScopeRows(bank, request, progress);
            if (!rows) return QueryFailed(progress);
            return WriteRows(bank, *rows, request, progress, counts);
        }
        case ExportScope::kChecked: {
            // The ticked rows still in the bank, each looked up by its id.
            const auto rows = RowsStillListed(bank, request.checked_rows, ChoosingOn(progress));
            if (!rows) return QueryFailed(progress);
            return WriteRows(bank, *rows, request, progress, counts);
        }
    }
    return false;
}

}  // namespace

std::string RandomCountRefusal(const ExportRequest& request) {
    if (request.to_bank || request.scope != ExportScope::kRandom) return {};
    for (size_t i = 0; i < kQuestionTypes.size(); ++i) {
        if (WholeInteger(request.random_counts[i])) continue;
        return "随机条数不是整数（从[" + store::GbkToUtf8(TypeName(kQuestionTypes[i])) + "]中选“" +
               store::GbkToUtf8(request.random_counts[i]) + "”条），没有导出任何题目。";
    }
    return {};
}

void ShowRandomCountRefusal(store::Dialogs& dialogs, const std::string& refusal) {
    dialogs.Message(refusal, "导出失败！", store::box::kIconError);
}

bool ExportToBank(QuestionBank& bank, store::Dialogs& dialogs, const ExportRequest& request,
                  const std::string& target, ExportProgress& progress) {
    if (!request.scope) return false;
    CopyCounts counts;
    bank.ClearFault();
    const QuestionBank::CopyResult result = bank.WithAttachedBank(target, [&] {
        const std::vector<BankCopy> copies = BankCopies(bank, request, progress);
        // The pass that chose the rows read only the open bank.
        if (bank.LastFault() != BankFault::kNone) {
            counts.source_unreadable = true;
            return false;
        }
        int64_t rows = 0;
        for (const BankCopy& copy : copies) rows += copy ? static_cast<int64_t>(copy->size()) : 0;
        progress.Restart(rows);
        auto insert = bank.Prepare(
            "insert into new_db.t_question select * from t_question where rowid = ?", {int64_t{0}});
        for (const BankCopy& copy : copies) {
            CopyRows(bank, insert ? &*insert : nullptr, copy, progress, counts);
            if (counts.source_unreadable) return false;
        }
        return true;
    });
    // A bank that cannot be read is the cause, whatever the target: nothing
    // is copied, and the caller's box names it.
    if (counts.source_unreadable) return false;
    if (result != QuestionBank::CopyResult::kCommitted) {
        dialogs.Message("目标题库[" + target + "]" +
                            (bank.LastFault() == BankFault::kBusy
                                 ? "无法写入（题库正被另一个程序使用）"
                             : result == QuestionBank::CopyResult::kNotAttached
                                 ? "打不开"
                                 : "无法写入（可能正被别的程序使用）") +
                            "，没有导出任何题目。",
                        "错误！", store::box::kIconError);
        return false;
    }
    if (counts.failed > 0 && !counts.side_file_refusal.empty()) {
        // A journal someone put beside the target meanwhile: the file is
        // named, not a cause made up.
        dialogs.Message("导出到题库[" + target + "]时有" + std::to_string(counts.failed) +
                            "次复制没有成功，" + counts.side_file_refusal + "已复制" +
                            std::to_string(counts.copied) + "道题。",
                        "导出有错误！", store::box::kIconError);
        return false;
    }
    if (counts.failed > 0) {
        dialogs.Message("导出到题库[" + target + "]时有" + std::to_string(counts.failed) +
                            "次复制没有成功（目标不是题库，或者随机条数不是整数），已复制" +
                            std::to_string(counts.copied) + "道题。",
                        "导出有错误！", store::box::kIconError);
        return false;
    }
    ShowSuccess(dialogs, target);
    return true;
}

bool ExportToExamLibrary(QuestionBank& bank, store::Dialogs& dialogs,
                         const ExportRequest& request, const std::string& target,
                         const std::string& password, ExportProgress& progress) {
    if (!request.scope) return false;
    if (const std::string refusal = RandomCountRefusal(request); !refusal.empty()) {
        ShowRandomCountRefusal(dialogs, refusal);
        return false;
    }
    // The search and all scopes check their query before the library opens.
    if (request.scope == ExportScope::kSearchResult || request.scope == ExportScope::kAll) {
        const SqlCondition condition = ScopeCondition(request);
        if (!bank.Prepare("select rowid from t_question " + condition.sql, condition.params)) {
            return false;
        }
    }
    OpenLibrary library(target, password);
    if (!library.refusal().empty()) {
        dialogs.Message(library.refusal(), "错误！", store::box::kIconError);
        return false;
    }
    if (!library.open()) {
        ShowLibraryNotOpened(dialogs, target);
        return false;
    }
    RecordCounts counts;
    if (!WriteScope(bank, request, progress, counts)) return false;
    if (counts.failed > 0) {
        dialogs.Message("有" + std::to_string(counts.failed) + "道题没有写入考试库[" + target +
                            "]，已写入" + std::to_string(counts.written) + "道题。",
                        "导出有错误！", store::box::kIconError);
        return false;
    }
    ShowSuccess(dialogs, target);
    return true;
}

}  // namespace qbforge
