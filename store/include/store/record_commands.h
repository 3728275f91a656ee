#pragma once
// The exam-library commands that only the exam client needs: choosing the
// current database, closing all of them, the current record by number, and
// copying, deleting and packing records. They follow the conventions of
// commands.h: they work on the current database, show no message, clear
// LastDatabaseError on entry and leave their outcome there; a logical
// result is true exactly when that code is 0.
//
// A record condition is called once per record tested; while it runs,
// ReadField reads the record under test (an image in memory), so a condition
// may read any field of it by name. An empty std::function means "no
// condition". Record scans read 163840 bytes of records at a time (at least
// one record).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/typed_value.h"

namespace store {

// Makes the open database found by alias, then file title, then full path
// (newest first, ASCII case ignored) current. An empty name or one that
// matches nothing gives -66 and leaves the current database as it was.
bool SelectDatabase(std::string_view name);

// Closes every open database; none is current afterwards. Never fails.
void CloseAllDatabases();

// The current record index + 1: 0 before the first record, record count + 1
// after the last. 0 and -67 with no current database.
int32_t GetRecordNumber();

// Moves to record `number` (1-based): numbers past the end go to the last
// record, numbers below 1 and any number in an empty database to index 0.
// A record count that cannot be read gives its code and changes nothing.
bool GoToRecord(int32_t number);

// Appends to the current database copies of the records of the open
// database `source_name` that meet `condition` (all when it is empty).
// `field_names` picks source fields (names that match nothing are skipped;
// none given or none matched: every field). Each picked source field is
// paired with the first destination field of the same name (ASCII case
// ignored) and the same type, or both numeric; unpaired destination fields
// stay zero. Texts are cut to the destination length, numbers converted,
// memo and byte-set values copied into new chains; a deleted source record
// arrives deleted. Both databases are locked whole while copying.
//
// -66 when the source is not open. A short read of the source stops with
// -62 and keeps (and counts) what was copied; a memo failure stops with its
// code and leaves the count unchanged. Afterwards the destination is current
// again and neither database's current record has moved.
bool AppendRecordsFrom(std::string_view source_name, const RecordCondition& condition = {},
                       const std::vector<std::string>& field_names = {});

// Appends, for each entry of `keys` in turn, copies of every record of the
// open database `source_name` whose key equals that entry, in source order;
// an entry given twice brings its records twice. `record_key` is called once
// per source record, with that record under test (ReadField reads it). With
// two different databases the destination ends byte for byte as after one
// AppendRecordsFrom per entry with the condition "record_key() == entry",
// but the source is read once instead of once per entry. Every field is
// copied as AppendRecordsFrom copies it.
//
// -66 when the source is not open. A short read of the source stops the
// scan with -62; the records found before it are still appended and
// counted. A memo failure stops with its code; the records written whole
// before it are counted. Afterwards the destination is current again and
// neither database's current record has moved.
bool AppendRecordsInKeyOrder(std::string_view source_name,
                             const std::function<std::string()>& record_key,
                             const std::vector<std::string>& keys);

// Marks the current record deleted (-60 when there is none): its serial is
// negated in place; a record already deleted stays as it is. The record
// count does not change and deleted records stay visible until PackDatabase.
bool DeleteRecords();
// The same for every record that meets `condition`, with the database locked
// whole. The current record is restored afterwards. A short read stops with
// -62; records already marked stay marked.
bool DeleteRecords(const RecordCondition& condition);

// Removes the deleted records of the current database for good: their memo
// chains are freed, the kept records close up in their order, the stored
// count becomes the kept count (the next serial is unchanged) and the .edb
// is cut behind the last kept record. With nothing deleted nothing is
// written. The current record becomes the first in every case.
//
// A failure part-way loses no record, leaves none twice, and the stored
// count matches the records in the file: the packed .edb is written in full
// beside the library first, and a failure up to then leaves the library as
// it was. Should writing it back into the library fail part-way, the packed
// file replaces the library by rename; the library on disk is then packed,
// and the open database, which no longer refers to it, is closed (the
// command still reports the failure). See database_pack.h.
bool PackDatabase();

}  // namespace store
