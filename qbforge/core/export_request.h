#pragma once
// What the export group of the work window asks for, and the progress it
// reports while the export runs.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bank_row_ref.h"
#include "core/search_condition.h"

namespace qbforge {

enum class ExportScope {
    kRandom,        // a number of random questions per type
    kSearchResult,  // the rows the search box selects
    kAll,           // every row of the bank
    kChecked,       // the bank rows of the ticked list rows, top to bottom
};

enum class ScoreRule {
    kKeep,     // 分值不变 (also when no score radio is selected)
    kUnified,  // 分值统一为: every question gets the typed score
    kScaled,   // 分值按比例调整为: each score times the typed factor
};

struct ExportRequest {
    bool to_bank = false;  // 选择框_导出到题库还是考试库 checked
    // nullopt when no scope radio is selected: such a request is refused.
    std::optional<ExportScope> scope = ExportScope::kAll;
    // The random scope's count boxes for types 1, 2, 3, 5, 7, as typed: a
    // text that is no whole number makes that type's query fail; a negative
    // number takes every question of the type.
    std::array<std::string, 5> random_counts = {"0", "0", "0", "0", "0"};
    bool remove_duplicates = false;  // 选择框_去除重复数据
    ScoreRule score_rule = ScoreRule::kKeep;
    std::string unified_score = "4";  // 编辑框_分值
    std::string score_factor = "1";   // 编辑框_分值比例
    SearchRequest search;             // the search box, for the search-result scope
    // The ticked list rows, top to bottom: each stands for its own bank row.
    std::vector<BankRowRef> checked_rows;
};

// The progress bar over the question list and status-bar part 0.
class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    virtual void Show() {}
    // The rows to export are being looked for, in row id order: row id
    // `reached` of `end`. A pass over a large bank takes seconds; the bar
    // shows it moving.
    virtual void Choosing(int64_t /*reached*/, int64_t /*end*/) {}
    // A run of `maximum` records begins: the position goes back to 0. The
    // random scope into a library starts one run per type, the other exports
    // one run.
    virtual void Restart(int64_t /*maximum*/) {}
    // One record of the run is done (written or failed).
    virtual void Advance() {}
    virtual void Hide() {}
    virtual void Status(const std::string& /*utf8_text*/) {}
};

}  // namespace qbforge
