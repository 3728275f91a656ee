/*
 * Defines the field layout of an exam library and creates such a library: the database is made
 * with those fields, opened, given a password and closed again.
 */
#include "store/exam_library.h"

#include <string>

#include "store/built_in_password.h"
#include "store/commands.h"

namespace store {

namespace {

// Field type codes; FieldTypeToTypeTag maps 10 and 12 to text, 3 to integer and 5 to float.
constexpr int32_t kText = 10;
constexpr int32_t kInteger = 3;
constexpr int32_t kFloat = 5;
constexpr int32_t kMemo = 12;

}  // namespace

std::vector<FieldInf> ExamLibraryFields() {
    // One definition reused for every field: only text fields set a length,
    // so the others keep the previous one. Stored libraries carry exactly
    // these lengths in their descriptors.
    std::vector<FieldInf> fields;
    FieldInf field;
    auto add = [&](std::string_view name, int32_t type) {
        field.name = std::string(name);
        field.type = type;
        fields.push_back(field);
    };
    auto add_text = [&](std::string_view name, int32_t length) {
        field.max_length = length;
        add(name, kText);
    };
    // Because the definition is reused, Content, Type and KeyCount carry length 19, Value carries
    // 500, and Other1 to Other3 also carry 500.
    add_text(exam_field::kNumber, 19);
    add(exam_field::kContent, kMemo);
    add(exam_field::kType, kInteger);
    add(exam_field::kKeyCount, kInteger);
    add_text(exam_field::kKey, 500);
    add(exam_field::kValue, kFloat);
    add_text(exam_field::kTitle, 250);
    add_text(exam_field::kText1, 500);
    add_text(exam_field::kText2, 500);
    add_text(exam_field::kText3, 500);
    add(exam_field::kOther1, kMemo);
    add(exam_field::kOther2, kMemo);
    add(exam_field::kOther3, kMemo);
    return fields;
}

bool CreateExamLibrary(std::string_view file_name, std::string_view password) {
    // Returns false at the first failing step; CloseDatabase runs only after all three steps
    // succeed.
    if (!CreateDatabase(file_name, ExamLibraryFields())) return false;
    if (!OpenDatabase(file_name)) return false;
    if (!SetDatabasePassword(password)) return false;
    CloseDatabase();
    return true;
}

bool CreateExamLibrary(std::string_view file_name) {
    return CreateExamLibrary(file_name, BuiltInPassword());
}

}  // namespace store
