#pragma once
// Reading a few fields of every record of a library in one pass over the
// file, for a client that needs them all at once (the paper's scan of every
// question's type and score). Follows the conventions of commands.h: works
// on the current database, shows no message, leaves its outcome in
// LastDatabaseError.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "store/typed_value.h"

namespace store {

// values[k] is the field names[k] of the record numbered record_number
// (counted from 1), exactly as ReadField gives it.
using RecordFieldsVisit = std::function<void(int32_t record_number, const std::vector<TypedValue>& values)>;

// Calls visit once per record, from the first to the record count read at
// the start, with the named fields (ASCII case ignored) of that record.
// The records are read 163840 bytes at a time, each batch's records held
// while their bytes are read (as ReadField holds a record), waiting up to
// 2000 ms for another process that holds one of them; a memo's chain is
// read afterwards, block by block as ReadField reads it. Every field is
// checked against its record and every chain against its file as ReadField
// checks them. The current record does not move.
//
// False with -67 when no database is current and -61 when a name matches
// no field (nothing visited). A failed read stops with its code: the
// records visited before it stay visited, a short batch gives -62 after
// its whole records.
bool ReadFieldsOfEveryRecord(const std::vector<std::string_view>& names, const RecordFieldsVisit& visit);

}  // namespace store
