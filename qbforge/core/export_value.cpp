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

namespace {

// The record's values by field position: fields by position, the content
// memo chain before the analysis one, as an empty append followed by eight
// field writes would leave the record.
std::vector<store::TypedValue> RecordValues(const ExportedRecord& record) {
    using store::TypedValue;
    return {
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
    };
}

}  // namespace

bool WriteExportedRecord(const ExportedRecord& record) {
    // Written once instead of nine times, and a failure leaves no empty
    // question behind in the library.
    return store::AppendRecord(RecordValues(record));
}

size_t WriteExportedRecords(const std::vector<ExportedRecord>& records) {
    std::vector<std::vector<store::TypedValue>> values;
    values.reserve(records.size());
    for (const ExportedRecord& record : records) values.push_back(RecordValues(record));
    size_t written = 0;
    for (;;) {
        const size_t appended = store::AppendRecords(values);
        written += appended;
        if (appended + 1 >= values.size()) return written;
        // The one that failed is left out; those behind it go on.
        values.erase(values.begin(), values.begin() + long(appended + 1));
    }
}

}  // namespace qbforge
