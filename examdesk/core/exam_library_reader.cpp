#include "core/exam_library_reader.h"

#include <limits>

#include "store/commands.h"
#include "store/exam_library.h"
#include "store/record_commands.h"

namespace examdesk {

namespace field = store::exam_field;

// The alias under which the reader's library is open, so that closing it
// never closes another library that happens to be current.
static constexpr std::string_view kAlias = "paper";

ExamLibraryReader::~ExamLibraryReader() { Close(); }

bool ExamLibraryReader::Open(const std::string& path, const std::string& password) {
    if (open_) Close();
    store::OpenDatabaseOptions options;
    options.alias = std::string(kAlias);
    options.password = password;
    open_ = store::OpenDatabase(path, options);
    return open_;
}

void ExamLibraryReader::Close() {
    if (!open_) return;
    store::CloseDatabase(kAlias);
    open_ = false;
}

void ExamLibraryReader::ReadCandidates(CandidateLists& lists) {
    store::GoToFirstRecord();
    if (store::IsAfterLastRecord()) return;
    // The record count once, instead of asking IsAfterLastRecord (which reads
    // it from the file) at every record of a library of thousands.
    store::GoToRecord(std::numeric_limits<int32_t>::max());
    const int32_t count = store::GetRecordNumber();
    store::GoToFirstRecord();
    for (int32_t record = 1; record <= count; ++record) {
        const int32_t type = store::ReadFieldInt(field::kType);
        const float value = store::ReadFieldFloat(field::kValue);
        const int slot = TypeSlotOf(type);
        if (slot >= 0) lists[slot].push_back({record, type, value});
        if (record < count && !store::SkipRecords(1)) break;
    }
}

QuestionFields ExamLibraryReader::ReadQuestionFields(int32_t record_number) {
    store::GoToRecord(record_number);
    QuestionFields fields;
    fields.record_number = store::GetRecordNumber();
    fields.number = store::ReadFieldText(field::kNumber);
    fields.keycount = store::ReadFieldInt(field::kKeyCount);
    fields.key = store::ReadFieldText(field::kKey);
    fields.analysis = store::ReadFieldText(field::kOther1);
    fields.value = store::ReadFieldFloat(field::kValue);
    return fields;
}

std::string ExamLibraryReader::ReadContent(int32_t record_number) {
    store::GoToRecord(record_number);
    return store::ReadFieldText(field::kContent);
}

}  // namespace examdesk
