#pragma once
// What paper generation reads from an exam library, behind one small
// interface: the scan of every record's type, value and record number, the
// fields of chosen questions and their content. ExamLibraryReader reads a
// real library through the store's commands; tests may put a library of
// their own behind it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/question_type.h"

namespace examdesk {

// A record of one question type as the selection sees it.
struct Candidate {
    int32_t record_number = 0;  // 1-based
    int32_t type = 0;
    float value = 0;            // the library's own score
};
using CandidateList = std::vector<Candidate>;
using CandidateLists = std::array<CandidateList, kTypeSlotCount>;  // type order 1, 2, 3, 5, 7

// The fields read for a chosen question, as stored.
struct QuestionFields {
    int32_t record_number = 0;  // the record actually read
    std::string number;
    int32_t keycount = 0;
    std::string key;
    std::string analysis;  // `other1`
    float value = 0;
};

class QuestionLibrary {
public:
    virtual ~QuestionLibrary() = default;
    // Opens the library (and makes it the one read); false when it cannot be
    // opened with that password, or cannot be opened at all.
    virtual bool Open(const std::string& path, const std::string& password) = 0;
    virtual void Close() = 0;
    // The engine's result code of a failed Open, else of the first read since
    // the Open that failed (a damaged library); 0 when nothing failed. A read
    // that fails gives the empty value of its field.
    virtual int32_t error_code() const = 0;
    // Every record of types 1, 2, 3, 5 and 7 appended to its type's list in
    // record order; other types are skipped.
    virtual void ReadCandidates(CandidateLists& lists) = 0;
    // Reads, while nothing waits for it, what ReadCandidates of the library
    // at `path` opened with `password` gives; the next such call then gives
    // it without reading, as long as the library's file is as it was.
    // Nothing is reported: a library that cannot be read ahead is read when
    // asked. A library of its own may read nothing ahead.
    virtual void ReadCandidatesAhead(const std::string& /*path*/, const std::string& /*password*/) {}
    virtual QuestionFields ReadQuestionFields(int32_t record_number) = 0;
    // The question's `content` HTML (GBK).
    virtual std::string ReadContent(int32_t record_number) = 0;
};

// Closes the library when the scope ends, on every path.
class OpenLibrary {
public:
    OpenLibrary(QuestionLibrary& library, const std::string& path, const std::string& password)
        : library_(library), open_(library.Open(path, password)) {}
    ~OpenLibrary() {
        if (open_) library_.Close();
    }
    OpenLibrary(const OpenLibrary&) = delete;
    OpenLibrary& operator=(const OpenLibrary&) = delete;
    bool is_open() const { return open_; }

private:
    QuestionLibrary& library_;
    bool open_;
};

}  // namespace examdesk
