#pragma once
// Exam libraries made by the store for tests and benchmarks: created with
// the question fields, protected with a password, one appended record and
// the fields the authoring program writes per question.

#include <string>
#include <vector>

#include "store/commands.h"
#include "store/exam_library.h"

namespace examdesk::testing {

struct LibraryQuestion {
    std::string number;
    int32_t type = 1;
    int32_t keycount = 4;
    std::string key = "A";
    float value = 1;
    std::string content;
    std::string analysis;
};

// Appends one question to the current database; false on any failure.
inline bool AppendExamQuestion(const LibraryQuestion& q) {
    namespace field = store::exam_field;
    return store::AppendRecord() && store::WriteField(field::kNumber, q.number) &&
           store::WriteField(field::kType, q.type) &&
           store::WriteField(field::kKeyCount, q.keycount) &&
           store::WriteField(field::kKey, q.key) && store::WriteField(field::kValue, q.value) &&
           store::WriteField(field::kContent, q.content) &&
           store::WriteField(field::kOther1, q.analysis);
}

// Creates `path` (replacing it) and opens it as the current database under
// the alias "maker"; false when either fails.
inline bool CreateAndOpenExamLibrary(const std::string& path, const std::string& password) {
    if (!store::CreateExamLibrary(path, password)) return false;
    store::OpenDatabaseOptions options;
    options.alias = "maker";
    options.password = password;
    return store::OpenDatabase(path, options);
}

// Creates `path` (replacing it) and appends the questions; false on any
// failure. No database is open afterwards.
inline bool MakeExamLibrary(const std::string& path, const std::string& password,
                            const std::vector<LibraryQuestion>& questions) {
    if (!CreateAndOpenExamLibrary(path, password)) return false;
    bool ok = true;
    for (const auto& q : questions) {
        ok = AppendExamQuestion(q);
        if (!ok) break;
    }
    store::CloseDatabase("maker");
    return ok;
}

}  // namespace examdesk::testing
