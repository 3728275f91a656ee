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

struct RecordCounts {
    int64_t written = 0;
    int64_t failed = 0;
};

void WriteRow(const BankStatement& row, const ExportRequest& request, ExportProgress& progress,
              RecordCounts& counts) {
    if (WriteExportedRecord(ExportFieldValues(row, request))) {
        ++counts.written;
    } else {
        ++counts.failed;
    }
    progress.Advance();
}

// Counts the rows of the query (the progress maximum), then writes each row
// of a second run. False when either run cannot be made.
bool WriteQueryRows(QuestionBank& bank, const SqlCondition& query, const ExportRequest& request,
                    ExportProgress& progress, RecordCounts& counts) {
    auto count = bank.Prepare("select count(*) from (" + query.sql + ")", query.params);
    if (!count || !count->Step()) return false;
    progress.SetMaximum(count->Int(0));
    auto rows = bank.Prepare(query.sql, query.params);
    if (!rows) return false;
    while (rows->Step()) WriteRow(*rows, request, progress, counts);
    return !rows->Failed();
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
                const std::optional<SqlCondition> query = RandomTypeQuery(request, i);
                if (!query || !WriteQueryRows(bank, *query, request, progress, counts)) {
                    return QueryFailed(progress);
                }
            }
            return true;
        case ExportScope::kSearchResult:
        case ExportScope::kAll: {
            const SqlCondition query =
                request.scope == ExportScope::kAll ? AllQuery(request) : SearchQuery(request);
            return WriteQueryRows(bank, query, request, progress, counts) || QueryFailed(progress);
        }
        case ExportScope::kChecked:
            if (!bank.HasQuestionTable()) return QueryFailed(progress);
            for (const std::string& number : request.checked_numbers) {
                auto row = bank.Prepare(
                    "select * from t_question where number = ? order by rowid limit 1", {number});
                if (row && row->Step()) WriteRow(*row, request, progress, counts);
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
                            (result == QuestionBank::CopyResult::kNotAttached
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
        const SqlCondition query =
            request.scope == ExportScope::kAll ? AllQuery(request) : SearchQuery(request);
        if (!bank.Prepare(query.sql, query.params)) return false;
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
