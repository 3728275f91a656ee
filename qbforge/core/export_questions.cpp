#include "core/export_questions.h"

#include <optional>
#include <vector>

#include "core/export_value.h"
#include "core/question_types.h"
#include "core/text_numbers.h"
#include "store/commands.h"

namespace qbforge {
namespace {

constexpr const char* kSuccessText = "恭喜你，成功的完成了任务。目标文件是：";
constexpr const char* kQueryFailedStatus = "数据库打开错误，请重新打开!";

void ShowSuccess(store::Dialogs& dialogs, const std::string& target) {
    dialogs.Message(kSuccessText + target, "恭喜！", store::box::kIconInformation);
}

std::string Select(const ExportRequest& request) {
    return request.remove_duplicates ? "select distinct * from t_question"
                                     : "select * from t_question";
}

// The random scope's statement for one type, or nullopt when its count box
// holds no whole number (the query that count would make cannot run).
std::optional<SqlCondition> RandomTypeQuery(const ExportRequest& request, size_t type_index) {
    const std::optional<int64_t> count = WholeInteger(request.random_counts[type_index]);
    if (!count) return std::nullopt;
    return SqlCondition{Select(request) + " where type = ? order by random() limit ?",
                        {int64_t{kQuestionTypes[type_index]}, *count}};
}

SqlCondition SearchQuery(const ExportRequest& request) {
    const SqlCondition condition = BuildSearchCondition(request.search);
    return {Select(request) + " " + condition.sql, condition.params};
}

SqlCondition AllQuery(const ExportRequest& request) { return {Select(request), {}}; }

// Bank target ----------------------------------------------------------------

std::vector<std::optional<SqlCondition>> BankCopies(const ExportRequest& request) {
    std::vector<std::optional<SqlCondition>> queries;
    switch (request.scope) {
        case ExportScope::kRandom:
            for (size_t i = 0; i < kQuestionTypes.size(); ++i) {
                queries.push_back(RandomTypeQuery(request, i));
            }
            break;
        case ExportScope::kSearchResult:
            queries.push_back(SearchQuery(request));
            break;
        case ExportScope::kAll:
            queries.push_back(AllQuery(request));
            break;
        case ExportScope::kChecked:
            for (const std::string& number : request.checked_numbers) {
                queries.push_back(SqlCondition{Select(request) + " where number = ?", {number}});
            }
            break;
    }
    return queries;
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

// The bank's columns, bracketed and comma-separated: duplicate removal
// groups rows that are equal in all of them.
std::optional<std::string> AllColumns(QuestionBank& bank) {
    auto columns = bank.Prepare("select * from t_question limit 0");
    if (!columns) return std::nullopt;
    std::string list;
    for (int i = 0; i < columns->ColumnCount(); ++i) {
        if (i > 0) list += ", ";
        list += "[" + columns->ColumnName(i) + "]";
    }
    return list;
}

// The row ids `condition` selects, for a scope that writes every such row:
// in table order, or with duplicate removal the first row of each group of
// equal rows, in the order of those first rows (which is where "select
// distinct" gives each of them). `order` ends the query.
std::optional<SqlCondition> RowIdQuery(QuestionBank& bank, const ExportRequest& request,
                                       const SqlCondition& condition, std::string_view order) {
    if (!request.remove_duplicates) {
        return SqlCondition{"select rowid from t_question " + condition.sql + " " + std::string(order),
                            condition.params};
    }
    const std::optional<std::string> columns = AllColumns(bank);
    if (!columns) return std::nullopt;
    return SqlCondition{"select min(rowid) as first_row from t_question " + condition.sql +
                            " group by " + *columns + " " + std::string(order),
                        condition.params};
}

// The random scope's choice for one type, or nullopt when its count box
// holds no whole number (the query that count would make cannot run).
std::optional<SqlCondition> RandomTypeRowIds(QuestionBank& bank, const ExportRequest& request,
                                             size_t type_index) {
    const std::optional<int64_t> count = WholeInteger(request.random_counts[type_index]);
    if (!count) return std::nullopt;
    std::optional<SqlCondition> query = RowIdQuery(
        bank, request, {"where type = ?", {int64_t{kQuestionTypes[type_index]}}},
        "order by random() limit ?");
    if (query) query->params.push_back(*count);
    return query;
}

std::optional<SqlCondition> ScopeRowIds(QuestionBank& bank, const ExportRequest& request) {
    const SqlCondition condition = request.scope == ExportScope::kAll
                                       ? SqlCondition{}
                                       : BuildSearchCondition(request.search);
    return RowIdQuery(bank, request, condition,
                      request.remove_duplicates ? "order by first_row" : "order by rowid");
}

std::optional<std::vector<int64_t>> ChosenRows(QuestionBank& bank,
                                               const std::optional<SqlCondition>& query) {
    if (!query) return std::nullopt;
    auto statement = bank.Prepare(query->sql, query->params);
    if (!statement) return std::nullopt;
    std::vector<int64_t> rows;
    while (statement->Step()) rows.push_back(statement->Int(0));
    if (statement->Failed()) return std::nullopt;
    return rows;
}

void WriteRow(const BankStatement& row, const ExportRequest& request, ExportProgress& progress,
              RecordCounts& counts) {
    if (WriteExportedRecord(ExportFieldValues(row, request))) {
        ++counts.written;
    } else {
        ++counts.failed;
    }
    progress.Advance();
}

// One run of the progress: a record per row id. A row that cannot be read
// counts as a record that could not be written. False when the rows cannot
// be read at all.
bool WriteRows(QuestionBank& bank, const std::vector<int64_t>& rows, const ExportRequest& request,
               ExportProgress& progress, RecordCounts& counts) {
    auto row = bank.Prepare("select * from t_question where rowid = ?", {int64_t{0}});
    if (!row) return false;
    progress.Restart(static_cast<int64_t>(rows.size()));
    for (int64_t rowid : rows) {
        if (row->Rebind({rowid}) && row->Step()) {
            WriteRow(*row, request, progress, counts);
        } else {
            ++counts.failed;
            progress.Advance();
        }
    }
    return true;
}

// The library stays open only while the exporter runs.
class OpenLibrary {
public:
    OpenLibrary(const std::string& path, const std::string& password)
        : path_(path), open_(store::OpenDatabase(path, password)) {}
    ~OpenLibrary() {
        if (open_) store::CloseDatabase(path_);
    }
    OpenLibrary(const OpenLibrary&) = delete;
    OpenLibrary& operator=(const OpenLibrary&) = delete;
    bool open() const { return open_; }

private:
    std::string path_;
    bool open_;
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
    switch (request.scope) {
        case ExportScope::kRandom:
            for (size_t i = 0; i < kQuestionTypes.size(); ++i) {
                const auto rows = ChosenRows(bank, RandomTypeRowIds(bank, request, i));
                if (!rows || !WriteRows(bank, *rows, request, progress, counts)) {
                    return QueryFailed(progress);
                }
            }
            return true;
        case ExportScope::kSearchResult:
        case ExportScope::kAll: {
            const auto rows = ChosenRows(bank, ScopeRowIds(bank, request));
            return (rows && WriteRows(bank, *rows, request, progress, counts)) ||
                   QueryFailed(progress);
        }
        case ExportScope::kChecked:
            if (!bank.HasQuestionTable()) return QueryFailed(progress);
            progress.Restart(static_cast<int64_t>(request.checked_numbers.size()));
            for (const std::string& number : request.checked_numbers) {
                auto row = bank.Prepare(
                    "select * from t_question where number = ? order by rowid limit 1", {number});
                if (row && row->Step()) {
                    WriteRow(*row, request, progress, counts);
                } else {
                    progress.Advance();
                }
            }
            return true;
    }
    return false;
}

}  // namespace

bool ExportToBank(QuestionBank& bank, store::Dialogs& dialogs, const ExportRequest& request,
                  const std::string& target) {
    int64_t copied = 0;
    int64_t failed = 0;
    bank.ClearFault();
    const QuestionBank::CopyResult result = bank.WithAttachedBank(target, [&] {
        for (const std::optional<SqlCondition>& query : BankCopies(request)) {
            if (query && bank.Execute("insert into new_db.t_question  " + query->sql,
                                      query->params)) {
                copied += bank.Changes();
            } else {
                ++failed;
            }
        }
        return true;
    });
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
    if (failed > 0) {
        dialogs.Message("导出到题库[" + target + "]时有" + std::to_string(failed) +
                            "次复制没有成功（目标不是题库，或者随机条数不是整数），已复制" +
                            std::to_string(copied) + "道题。",
                        "导出有错误！", store::box::kIconError);
        return false;
    }
    ShowSuccess(dialogs, target);
    return true;
}

bool ExportToExamLibrary(QuestionBank& bank, store::Dialogs& dialogs,
                         const ExportRequest& request, const std::string& target,
                         const std::string& password, ExportProgress& progress) {
    // The search and all scopes check their query before the library opens.
    if (request.scope == ExportScope::kSearchResult || request.scope == ExportScope::kAll) {
        const std::optional<SqlCondition> query = ScopeRowIds(bank, request);
        if (!query || !bank.Prepare(query->sql, query->params)) return false;
    }
    OpenLibrary library(target, password);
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
