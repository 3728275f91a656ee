#include "core/export_value.h"

#include "core/gbk_text.h"
#include "core/text_numbers.h"
#include "store/commands.h"

namespace qbforge {

double ExportScore(ScoreRule rule, std::string_view unified_score, std::string_view score_factor,
                   double row_value) {
    const float kept = static_cast<float>(row_value);
    switch (rule) {
        case ScoreRule::kUnified:
            return LeadingDecimal(unified_score);
        case ScoreRule::kScaled:
            return LeadingDecimal(score_factor) * static_cast<double>(kept);
        case ScoreRule::kKeep:
        default:
            return kept;
    }
}

ExportedRecord ExportFieldValues(const BankStatement& row, const ExportRequest& request) {
    auto column = [&row](std::string_view name) { return row.ColumnIndex(name); };
    ExportedRecord record;
    record.number = row.Text(column("number"));
    record.type = static_cast<int32_t>(row.Int(column("type")));
    record.keycount = static_cast<int32_t>(row.Int(column("keycount")));
    record.key = row.Text(column("key"));
    record.title = row.Text(column("title"));
    record.value = ExportScore(request.score_rule, request.unified_score, request.score_factor,
                               row.Double(column("value")));
    record.content = std::string(UpToNul(row.Bytes(column("content"))));
    record.other1 = std::string(UpToNul(row.Bytes(column("other1"))));
    return record;
}

bool WriteExportedRecord(const ExportedRecord& record) {
    // The record is appended with its eight fields in one command: it comes
    // out as an empty append followed by eight field writes would leave it
    // (fields by position, the content memo chain before the analysis one),
    // but it is written once instead of nine times, and a failure leaves no
    // empty question behind in the library.
    using store::TypedValue;
    return store::AppendRecord({
        TypedValue(record.number),    // 1 number
        TypedValue(record.content),   // 2 content
        TypedValue(record.type),      // 3 type
        TypedValue(record.keycount),  // 4 keycount
        TypedValue(record.key),       // 5 key
        TypedValue(record.value),     // 6 value
        TypedValue(record.title),     // 7 title
        TypedValue(),                 // 8 text1, not written
        TypedValue(),                 // 9 text2
        TypedValue(),                 // 10 text3
        TypedValue(record.other1),    // 11 other1
    });
}

}  // namespace qbforge
