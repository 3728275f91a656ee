#pragma once
// The QuestionLibrary of a real exam library, read through the store's
// exam-library commands. One library is open at a time; it is the current
// database while open. A library that may not be written opens read-only.

#include <chrono>
#include <optional>
#include <string>

#include "core/file_stamp.h"
#include "core/question_library.h"

namespace examdesk {

class ExamLibraryReader : public QuestionLibrary {
public:
    // The window does nothing else while a library is read ahead: a larger
    // one is read when the paper is chosen, under the busy pointer.
    static constexpr int64_t kLargestReadAhead = int64_t(16) << 20;

    // A library read ahead must have been left unchanged for `settled`
    // before (file_stamp.h), and hold at most `largest` bytes.
    explicit ExamLibraryReader(std::chrono::seconds settled = kStampSettledAfter,
                               int64_t largest = kLargestReadAhead)
        : settled_(settled), largest_(largest) {}
    ~ExamLibraryReader() override;
    ExamLibraryReader(const ExamLibraryReader&) = delete;
    ExamLibraryReader& operator=(const ExamLibraryReader&) = delete;

    bool Open(const std::string& path, const std::string& password) override;
    void Close() override;
    int32_t error_code() const override { return error_code_; }
    void ReadCandidates(CandidateLists& lists) override;
    void ReadCandidatesAhead(const std::string& path, const std::string& password) override;
    QuestionFields ReadQuestionFields(int32_t record_number) override;
    std::string ReadContent(int32_t record_number) override;

private:
    // Keeps the code of the command just run when it is the first failure.
    void NoteFailure();

    void ReadAllCandidates(CandidateLists& lists);

    struct ReadAhead {
        std::string path;
        std::string password;
        FileStamp stamp;
        CandidateLists lists;
    };

    std::chrono::seconds settled_;
    int64_t largest_;
    bool open_ = false;
    std::string open_path_;
    std::string open_password_;
    int32_t error_code_ = 0;
    std::optional<ReadAhead> ahead_;
};

}  // namespace examdesk
