#pragma once
// The QuestionLibrary of a real exam library, read through the store's
// exam-library commands. One library is open at a time; it is the current
// database while open. A library that may not be written opens read-only.

#include "core/question_library.h"

namespace examdesk {

class ExamLibraryReader : public QuestionLibrary {
public:
    ExamLibraryReader() = default;
    ~ExamLibraryReader() override;
    ExamLibraryReader(const ExamLibraryReader&) = delete;
    ExamLibraryReader& operator=(const ExamLibraryReader&) = delete;

    bool Open(const std::string& path, const std::string& password) override;
    void Close() override;
    int32_t error_code() const override { return error_code_; }
    void ReadCandidates(CandidateLists& lists) override;
    QuestionFields ReadQuestionFields(int32_t record_number) override;
    std::string ReadContent(int32_t record_number) override;

private:
    // Keeps the code of the command just run when it is the first failure.
    void NoteFailure();

    bool open_ = false;
    int32_t error_code_ = 0;
};

}  // namespace examdesk
