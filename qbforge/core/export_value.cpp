#include "core/export_value.h"

#include "core/gbk_text.h"
#include "core/text_numbers.h"
#include "store/commands.h"
#include "store/exam_library.h"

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
    namespace field = store::exam_field;
    if (!store::AppendRecord()) return false;
    bool written = store::WriteField(field::kNumber, store::TypedValue(record.number));
    written &= store::WriteField(field::kType, store::TypedValue(record.type));
    written &= store::WriteField(field::kKeyCount, store::TypedValue(record.keycount));
    written &= store::WriteField(field::kKey, store::TypedValue(record.key));
    written &= store::WriteField(field::kTitle, store::TypedValue(record.title));
    written &= store::WriteField(field::kValue, store::TypedValue(record.value));
    written &= store::WriteField(field::kContent, store::TypedValue(record.content));
    written &= store::WriteField(field::kOther1, store::TypedValue(record.other1));
    return written;
}

}  // namespace qbforge
