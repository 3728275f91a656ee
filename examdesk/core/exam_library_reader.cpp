#include "core/exam_library_reader.h"

#include <limits>

#include "core/library_open.h"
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
    const LibraryOpenResult result = OpenLibraryForReading(path, password, std::string(kAlias));
    open_ = result.opened;
    error_code_ = result.code;
    return open_;
}

void ExamLibraryReader::NoteFailure() {
    if (error_code_ == 0) error_code_ = store::LastDatabaseError();
}

void ExamLibraryReader::Close() {
    if (!open_) return;
    store::CloseDatabase(kAlias);
    open_ = false;
}

void ExamLibraryReader::ReadCandidates(CandidateLists& lists) {
    store::GoToFirstRecord();
    const bool empty = store::IsAfterLastRecord();
    NoteFailure();
    if (empty) return;
    // The record count once, instead of asking IsAfterLastRecord (which reads
    // it from the file) at every record of a library of thousands.
    if (!store::GoToRecord(std::numeric_limits<int32_t>::max())) return NoteFailure();
    const int32_t count = store::GetRecordNumber();
    store::GoToFirstRecord();
    for (int32_t record = 1; record <= count; ++record) {
        const int32_t type = store::ReadFieldInt(field::kType);
        NoteFailure();
        const float value = store::ReadFieldFloat(field::kValue);
        NoteFailure();
        const int slot = TypeSlotOf(type);
        if (slot >= 0) lists[slot].push_back({record, type, value});
        if (record < count && !store::SkipRecords(1)) return NoteFailure();
    }
}

QuestionFields ExamLibraryReader::ReadQuestionFields(int32_t record_number) {
    QuestionFields fields;
    if (!store::GoToRecord(record_number)) NoteFailure();
    fields.record_number = store::GetRecordNumber();
    fields.number = store::ReadFieldText(field::kNumber);
    NoteFailure();
    fields.keycount = store::ReadFieldInt(field::kKeyCount);
    NoteFailure();
    fields.key = store::ReadFieldText(field::kKey);
    NoteFailure();
    fields.analysis = store::ReadFieldText(field::kOther1);
    NoteFailure();
    fields.value = store::ReadFieldFloat(field::kValue);
    NoteFailure();
    return fields;
}

std::string ExamLibraryReader::ReadContent(int32_t record_number) {
    if (!store::GoToRecord(record_number)) NoteFailure();
    std::string content = store::ReadFieldText(field::kContent);
    NoteFailure();
    return content;
}

}  // namespace examdesk
