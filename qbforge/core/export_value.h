#pragma once
// ExportFieldValue: what one exported question writes into the fields of its
// exam-library record, taken from one row of t_question.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bank_statement.h"
#include "core/export_request.h"

namespace qbforge {

struct ExportedRecord {
    std::string number;   // GBK
    int32_t type = 0;
    int32_t keycount = 0;
    std::string key;      // GBK
    std::string title;    // GBK
    double value = 0;     // the library's float field receives it
    std::string content;  // GBK bytes up to the first NUL
    std::string other1;   // GBK bytes up to the first NUL
};

// The score by the rule: kept (the row's value as a single-precision
// number), unified (the decimal number at the start of the typed score, 0
// when there is none), scaled (the typed factor read the same way times the
// row's single-precision value, kept as a double).
double ExportScore(ScoreRule rule, std::string_view unified_score, std::string_view score_factor,
                   double row_value);

// The record of the row the statement stands on; columns are found by name,
// so any query over "select *" of t_question serves.
ExportedRecord ExportFieldValues(const BankStatement& row, const ExportRequest& request);

// WriteExportedRecord: appends a record holding the eight fields number,
// type, keycount, key, title, value, content and other1 to the current exam
// library; text1 to text3, other2 and other3 stay empty. False when it could
// not be written; nothing is appended then.
bool WriteExportedRecord(const ExportedRecord& record);
// The same for each record in turn; a record that cannot be written is left
// out and the others still go in. The library's record count is held once
// per batch (store::AppendRecords). The number written.
size_t WriteExportedRecords(const std::vector<ExportedRecord>& records);

}  // namespace qbforge
