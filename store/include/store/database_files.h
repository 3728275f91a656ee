#pragma once
// Creating the files of a new exam-library database.

#include <cstdint>
#include <string>
#include <vector>

#include "store/field_inf.h"
#include "store/file_seam.h"

namespace store {

// Creates <name>.edb with the header and the field list, and the .EDT with
// its header block when a field is Memo or ByteSet; existing files are
// replaced. The checks stop at the first failure: empty name -3, no field
// -16, bad name -18, bad type -17, bad text length -19 (an empty name ends
// the list), duplicate names -20, then the file codes of the create, -2
// when writing the .edb failed and -50 when the .EDT could not be made (the
// .edb stays). A new database is always plain.
int32_t CreateDatabaseFiles(const std::string& file_name, const std::vector<FieldInf>& fields,
                            FileSystem& fs = DefaultFileSystem());

// The current local date-time as an OLE date in whole seconds.
double OleDateNow();

}  // namespace store
