#pragma once
// The files that belong to a bank as SQLite keeps it: the bank itself, its
// rollback journal `-journal`, its `-wal` and `-shm`, and a super-journal
// beside it named as SQLite names one (the bank's name, "-mj" and
// hexadecimal digits), which SQLite makes for a transaction over several
// files and deletes when it is done.
//
// A rollback journal names its super-journal by path, and SQLite, after
// playing the journal back, deletes that file when no other journal still
// names it. Whoever may write a journal beside a bank could so have any
// file of the teacher's deleted; so only a file of this list is ever
// opened, looked for or deleted for a bank.

#include <optional>
#include <string>
#include <string_view>

namespace qbforge {

// `path` is `database` itself or one of its side files.
bool IsOwnFileOf(std::string_view path, std::string_view database);

// `path` is a super-journal name of `database`: "<database>-mj" followed by
// one or more hexadecimal digits.
bool IsSuperJournalOf(std::string_view path, std::string_view database);

// The super-journal that the rollback journal at `journal_path` names, read
// as SQLite reads it when it plays the journal back (the record at the
// journal's end, taken only when its checksum holds): empty when it names
// none, nullopt when the journal cannot be read. Never follows a link and
// never blocks on a pipe.
std::optional<std::string> SuperJournalNamedBy(const std::string& journal_path,
                                               size_t longest_name);

}  // namespace qbforge
