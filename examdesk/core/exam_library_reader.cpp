#include "core/exam_library_reader.h"

#include <utility>

#include "core/library_open.h"
#include "store/commands.h"
#include "store/exam_library.h"
#include "store/record_field_scan.h"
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
    if (open_) {
        open_path_ = path;
        open_password_ = password;
    }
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

// What was read ahead serves one exam: a later one reads the library again.
void ExamLibraryReader::ReadCandidates(CandidateLists& lists) {
    std::optional<ReadAhead> ahead = std::exchange(ahead_, std::nullopt);
    if (ahead && open_ && ahead->path == open_path_ && ahead->password == open_password_ &&
        StampOf(open_path_) == ahead->stamp) {
        for (size_t slot = 0; slot < lists.size(); ++slot) {
            lists[slot].insert(lists[slot].end(), ahead->lists[slot].begin(), ahead->lists[slot].end());
        }
        return;
    }
    ReadAllCandidates(lists);
}

// The stamp is taken before the library is read and must be the same
// after it: the candidates are those of one state of the file.
void ExamLibraryReader::ReadCandidatesAhead(const std::string& path, const std::string& password) {
    ahead_.reset();
    if (open_) return;
    const std::optional<FileStamp> stamp = SettledStampOf(path, settled_);
    if (!stamp || stamp->size > largest_) return;
    CandidateLists lists;
    bool read = false;
    if (Open(path, password)) {
        ReadAllCandidates(lists);
        read = error_code_ == 0;
        Close();
    }
    error_code_ = 0;
    if (read && StampOf(path) == stamp) ahead_ = ReadAhead{path, password, *stamp, std::move(lists)};
}

void ExamLibraryReader::ReadAllCandidates(CandidateLists& lists) {
    // One pass over the file for the two fields of every record: a library
    // of thousands of questions is read in a few large reads instead of
    // field by field.
    const bool read = store::ReadFieldsOfEveryRecord(
        {field::kType, field::kValue}, [&lists](int32_t record, const std::vector<store::TypedValue>& values) {
            const int32_t type = values[0].ToInt();
            const int slot = TypeSlotOf(type);
            if (slot >= 0) lists[slot].push_back({record, type, values[1].ToFloat()});
        });
    if (!read) NoteFailure();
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
