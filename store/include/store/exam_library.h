#pragma once
// The exam library: an exam-library database with the fixed question
// fields, protected with the built-in library password. Every part of the
// system that reads or writes question records relies on these names,
// types and text lengths.
//
//   #  field     type          size  offset in the record
//   1  number    text, 19        19     4
//   2  content   memo             4    23
//   3  type      integer          4    27
//   4  keycount  integer          4    31
//   5  key       text, 500      500    35
//   6  value     float            4   535
//   7  title     text, 250      250   539
//   8  text1     text, 500      500   789
//   9  text2     text, 500      500  1289
//  10  text3     text, 500      500  1789
//  11  other1    memo             4  2289
//  12  other2    memo             4  2293
//  13  other3    memo             4  2297
//
// A record is 2301 bytes; records start at byte 1052 of the .edb.

#include <cstdint>
#include <string_view>
#include <vector>

#include "store/field_inf.h"

namespace store {

namespace exam_field {
inline constexpr std::string_view kNumber = "number";
inline constexpr std::string_view kContent = "content";
inline constexpr std::string_view kType = "type";
inline constexpr std::string_view kKeyCount = "keycount";
inline constexpr std::string_view kKey = "key";
inline constexpr std::string_view kValue = "value";
inline constexpr std::string_view kTitle = "title";
inline constexpr std::string_view kText1 = "text1";
inline constexpr std::string_view kText2 = "text2";
inline constexpr std::string_view kText3 = "text3";
inline constexpr std::string_view kOther1 = "other1";
inline constexpr std::string_view kOther2 = "other2";
inline constexpr std::string_view kOther3 = "other3";
}  // namespace exam_field

inline constexpr int32_t kExamLibraryFieldCount = 13;
inline constexpr int32_t kExamLibraryRecordSize = 2301;
inline constexpr int32_t kExamLibraryDataStart = 1052;

// The thirteen field definitions in their order. They are built from one
// definition whose length changes only for text fields, so a non-text field
// carries the length of the field before it (the engine ignores it).
std::vector<FieldInf> ExamLibraryFields();

// Creates the library <file_name> (the path of the .edb, with extension;
// its .EDT is named from it), replacing files of that name, protects it
// with `password` and closes it. No database is current afterwards; others
// that were open stay open. Shows no message; LastDatabaseError holds the
// code of the step that failed:
// - create failed: false, nothing opened;
// - open failed: false, no password set anywhere;
// - password failed: false, the new library stays open and current.
bool CreateExamLibrary(std::string_view file_name, std::string_view password);
// The same with the built-in library password (built_in_password.h), as
// both programs create their libraries.
bool CreateExamLibrary(std::string_view file_name);

}  // namespace store
