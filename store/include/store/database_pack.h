#pragma once
// Removing the deleted records of an open database for good (the engine
// step under PackDatabase).
//
// The packed .edb is first written in full to a file beside the library
// (enciphered like the library, so nothing lies there in the clear), and
// only when all of it is there does it go into the library:
// - every failure up to then (a read, the new file, a write to it) leaves
//   the library exactly as it was;
// - the packed records are then written over the library's own, the count
//   last, and the file cut; the database stays open on its file;
// - if that write-back fails part-way, the packed file replaces the library
//   in one rename instead. The library on disk is then packed and whole,
//   but the open database no longer refers to it: `replaced` tells the
//   caller to close it. Should even the rename fail, the packed file stays
//   beside the library (<library>.<pid>.<n>.pack) and nothing is removed.
// Memo chains of the removed records are freed only when the packed records
// are in place, so a failed pack never leaves a record whose chain is gone.

#include <cstdint>

#include "store/table_database.h"

namespace store {

struct PackOutcome {
    int32_t code = 0;       // 0, or what stopped or troubled the pack
    int32_t removed = 0;    // records removed
    bool replaced = false;  // the library was replaced by rename; close db
};

// Locks the whole database, removes every record whose serial is negative,
// keeps the others in their order, writes the kept count (the next serial
// stays), cuts the file, frees the removed records' chains (a failure there
// is the result but the pack goes on) and rebuilds open indexes. With no
// deleted record nothing is written. The current record becomes 0.
PackOutcome RemoveDeletedRecords(TableDatabase& db);

}  // namespace store
