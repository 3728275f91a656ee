/*
 * Defines the numeric result codes that the engine and the commands share. GetDatabaseErrorText
 * gives each code its fixed text, and MapFileError turns operating-system file failures into them.
 * Commands leave one of these in LastDatabaseError and report success exactly when it is kOk.
 */
#pragma once
// Result codes of the exam-library database: 0 is success, every failure a
// negative code with a fixed text. Engine operations and commands return
// these as plain int32 values; nothing throws.

#include <cstdint>
#include <string>

#include "store/file_error.h"

namespace store {
namespace dberr {

// CommandResult::Set returns true only for this value, and GetDatabaseErrorText gives it the empty
// text.
inline constexpr int32_t kOk = 0;
// MapFileError also gives this for kGeneric and for any file failure it does not map.
inline constexpr int32_t kUnknown = -1;
inline constexpr int32_t kCreateFailed = -2;
// MapFileError fills the span -3..-15 from file failures. CreateDatabaseFiles and
// DatabaseList::Open also return this for an empty name.
inline constexpr int32_t kFileNotFound = -3;
inline constexpr int32_t kBadPath = -4;
inline constexpr int32_t kTooManyOpenFiles = -5;
inline constexpr int32_t kAccessDenied = -6;
inline constexpr int32_t kInvalidFile = -7;
inline constexpr int32_t kRemoveCurrentDir = -8;
inline constexpr int32_t kDirectoryFull = -9;
// ReadField reports a read after the last record with this code, not with kAfterLastRecord.
inline constexpr int32_t kBadSeek = -10;
inline constexpr int32_t kHardwareIo = -11;
inline constexpr int32_t kSharingViolation = -12;
inline constexpr int32_t kLockViolation = -13;
inline constexpr int32_t kDiskFull = -14;
// The last code of the span that MapFileError produces from file failures.
inline constexpr int32_t kEndOfFile = -15;
inline constexpr int32_t kNoFields = -16;
inline constexpr int32_t kBadFieldType = -17;
inline constexpr int32_t kBadFieldName = -18;
inline constexpr int32_t kBadFieldSize = -19;
inline constexpr int32_t kDuplicateFieldName = -20;
inline constexpr int32_t kOpenFailed = -21;
inline constexpr int32_t kNotDatabaseFile = -22;
inline constexpr int32_t kVersionTooNew = -23;
inline constexpr int32_t kBadAlias = -24;
// SkipRecords returns this for a backward step taken from -1, the position a step past the first
// record lands on.
inline constexpr int32_t kBeforeFirstRecord = -25;
// SkipRecords returns this for a forward step taken from the position after the last record.
inline constexpr int32_t kAfterLastRecord = -26;
inline constexpr int32_t kDatabaseClosed = -27;
inline constexpr int32_t kLockFailed = -28;
inline constexpr int32_t kUnlockFailed = -29;
inline constexpr int32_t kIndexOpenFailed = -30;
inline constexpr int32_t kNotIndexFile = -31;
inline constexpr int32_t kIndexVersionMismatch = -32;
inline constexpr int32_t kIndexAlreadyOpen = -33;
inline constexpr int32_t kTooManyIndexFiles = -34;
inline constexpr int32_t kMemoOpenFailed = -35;
inline constexpr int32_t kMemoVersionMismatch = -36;
inline constexpr int32_t kNotMemoFile = -37;
// DatabaseList::Open returns this for a second open of the same full path, with ASCII case
// ignored.
inline constexpr int32_t kAlreadyOpen = -38;
inline constexpr int32_t kTooManyIndexFields = -39;
inline constexpr int32_t kFieldNotFound = -40;
inline constexpr int32_t kIndexCreateFailed = -41;
inline constexpr int32_t kIndexFieldIsMemo = -42;
inline constexpr int32_t kIndexFieldMissing = -43;
inline constexpr int32_t kNoSuchRecord = -44;
inline constexpr int32_t kAllocationFailed = -45;
inline constexpr int32_t kReadFieldFailed = -46;
inline constexpr int32_t kWriteFieldFailed = -47;
inline constexpr int32_t kFileSizeWrong = -48;
inline constexpr int32_t kIndexFileSizeWrong = -49;
inline constexpr int32_t kMemoCreateFailed = -50;
inline constexpr int32_t kIndexAddFailed = -51;
inline constexpr int32_t kIndexAccessFailed = -52;
inline constexpr int32_t kIndexFieldSizeMismatch = -53;
inline constexpr int32_t kIndexFieldTypeMismatch = -54;
inline constexpr int32_t kOutOfMemory = -55;
inline constexpr int32_t kIndexKeyTooLarge = -56;
inline constexpr int32_t kLastIndexEntry = -57;
inline constexpr int32_t kIndexEntryNotFound = -58;
inline constexpr int32_t kMemoAccessFailed = -59;
inline constexpr int32_t kNoCurrentRecord = -60;
inline constexpr int32_t kNoSuchField = -61;
// ScanRecordBatches returns this after visiting a batch that read fewer records than it asked for.
inline constexpr int32_t kReadRecordFailed = -62;
inline constexpr int32_t kWriteRecordFailed = -63;
// In AppendRecords the record stays appended and the remaining records are still appended.
inline constexpr int32_t kIndexUpdateFailed = -64;
inline constexpr int32_t kRecordCountFailed = -65;
inline constexpr int32_t kDatabaseNotOpen = -66;
inline constexpr int32_t kNoCurrentDatabase = -67;
inline constexpr int32_t kIndexNotFound = -68;
inline constexpr int32_t kNoCurrentIndex = -69;
inline constexpr int32_t kFieldTypeError = -70;
inline constexpr int32_t kNoFieldOrWrongType = -71;
// Checked before any byte is written, both for AppendRecord values and for WriteFields pairs.
inline constexpr int32_t kValueTypeMismatch = -72;
inline constexpr int32_t kSearchValueCount = -73;
inline constexpr int32_t kNotOpenExclusive = -74;
inline constexpr int32_t kExpressionFailed = -75;
// A callback's result of the wrong type stops WriteFields, and records already written stay
// written.
inline constexpr int32_t kExpressionType = -76;
inline constexpr int32_t kWrongPassword = -78;
inline constexpr int32_t kPasswordUpdateFailed = -79;
// SetDatabasePassword returns this for "?" before it touches either file.
inline constexpr int32_t kInvalidPasswordText = -80;

}  // namespace dberr

// The fixed text of a result code as GBK bytes; "未知错误" for a code that
// has none, and the empty text for 0.
std::string GetDatabaseErrorText(int32_t code);

// The result code of an operating-system file failure: kNone -> 0,
// kGeneric -> -1, kFileNotFound -> -3 ... kEndOfFile -> -15, anything else -1.
int32_t MapFileError(FileError cause);

}  // namespace store
