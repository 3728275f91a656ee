#pragma once
// The exam-library commands both programs call. They work on the current
// database of the process-wide DatabaseList, never show a message, and leave
// their outcome in LastDatabaseError (per thread; 0 = success). A command
// with a logical result returns true exactly when that code is 0.
//
// Texts in and out are GBK; file names are file-system paths (UTF-8).
// Commands run on the calling thread; the
// database list is used by one thread at a time.
//
// Two misuses end the program through FatalError (store/fatal_error.h):
// ReadField with no current database ("未指定当前数据库或者指定数据库未打开")
// and ReadField of a field that does not exist ("指定字段不存在"). Field
// references and conditions of the wrong type cannot be written in C++.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database_error.h"
#include "store/field_inf.h"
#include "store/typed_value.h"

namespace store {

// The code the last command on this thread ended with.
int32_t LastDatabaseError();

// Creates <name>.edb (and its .EDT when a field is Memo or ByteSet),
// replacing existing files; does not open it. A name without extension gets
// ".EDB".
bool CreateDatabase(std::string_view file_name, const std::vector<FieldInf>& fields);

struct OpenDatabaseOptions {
    std::string alias;         // empty: none; else must be a valid name (-24)
    bool read_only = false;
    // 1 deny none, 2 deny read, 3 deny write, 4 exclusive; omitted = deny none.
    // Another value counts as exclusive.
    std::optional<int32_t> share_mode;
    // Empty: none. "?" asks the user through the installed password prompt
    // (store/password_prompt.h) when the library is protected.
    std::string password;
    // Index files, in order; empty names are skipped. At most 10.
    std::vector<std::string> index_files;
};

// Opens the file pair and makes it the current database with current record
// 0. On failure the list and the current database stay as they were; -38
// when the same full path (ASCII case ignored) is open already.
bool OpenDatabase(std::string_view file_name, const OpenDatabaseOptions& options = {});
// The programs' usual call: the file and its password.
bool OpenDatabase(std::string_view file_name, std::string_view password);

// Closes the database found by alias, file title or full path (newest first,
// ASCII case ignored), or the current one when the name is empty. An unknown
// name does nothing. Always leaves LastDatabaseError 0.
void CloseDatabase(std::string_view name = {});

// Current record := 0, without reading the count. -67 with no database.
void GoToFirstRecord();

// Moves the current record by count (Skip): a step past the last record
// lands after it, the next fails with -26; backward past the first lands on
// -1, the next fails with -25. A count of 0 does nothing.
bool SkipRecords(int32_t count = 1);

// True when the database is empty or the current record is at or after the
// record count; also true when the count cannot be read. False and -67 with
// no current database.
bool IsAfterLastRecord();

// One field of the current record (or of the record under test while a
// record condition runs), by name (ASCII case ignored) or by number counted
// from 1. The value has the field's value type: texts and memos up to their
// first NUL, byte sets whole, logical true for any non-zero byte, date-times
// clamped to -657434..2958465. A failed read gives the empty value of the
// type and sets its code (-60 before the first record, -10 after the last).
TypedValue ReadField(std::string_view name);
TypedValue ReadField(int32_t number);

// ReadField converted in one call (TypedValue::ToText/ToInt/ToFloat/ToDouble).
std::string ReadFieldText(std::string_view name);
int32_t ReadFieldInt(std::string_view name);
float ReadFieldFloat(std::string_view name);
double ReadFieldDouble(std::string_view name);

// Appends one record and makes it current. values[i] goes to field i+1;
// omitted values and fields beyond the list stay zero. A value must have the
// field's value type, or both be numeric (converted: integers keep their low
// bytes, floats truncate toward zero); else -72 before anything is written.
// Callback values are not accepted here (-72).
bool AppendRecord(const std::vector<TypedValue>& values = {});

// Appends records[0], records[1], ... in turn, each as AppendRecord would
// (its values checked alike), until one cannot be appended; the number
// appended. The files end as after one AppendRecord per record, but the
// record count is held once per batch of up to kAppendBatchRecords records
// and about kAppendBatchBytes of values, and each batch is written with a
// few calls: another program waits for the count no longer than one batch
// takes. LastDatabaseError: 0 when every record was appended, else the code
// of the first that was not (records[result]). An index key that could not
// be added (-64) leaves its record appended and the rest go on; the code is
// then -64. The last record appended becomes current.
size_t AppendRecords(const std::vector<std::vector<TypedValue>>& records);
inline constexpr size_t kAppendBatchRecords = 64;
inline constexpr size_t kAppendBatchBytes = size_t(1) << 20;

struct FieldAssignment {
    std::string name;  // a name that matches no field is skipped
    TypedValue value;  // a value, or TypedValue::Callback computed per record
};

// Writes the pairs into the current record (-60 when there is none). The
// values are checked before anything is written (-72); a callback's result
// is checked when it is called (-76, stops; records written stay written).
// No pair left to write: success.
bool WriteFields(const std::vector<FieldAssignment>& assignments);
// The same for every record that meets the condition, with the whole
// database locked; the current record is restored afterwards.
bool WriteFields(const RecordCondition& condition,
                 const std::vector<FieldAssignment>& assignments);
// One pair into the current record.
bool WriteField(std::string_view name, const TypedValue& value);

// Sets, changes or removes (empty text) the password of the current
// database. "?" is refused with -80 before anything is touched; a failed
// re-enciphering leaves both files as they were (-79).
bool SetDatabasePassword(std::string_view password = {});

}  // namespace store
