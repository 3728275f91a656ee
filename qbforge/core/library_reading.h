#pragma once
// Opening an exam library that is only read (the import, the encryption's
// first look): for reading and writing, so that the engine's open-time
// repairs still happen, else read-only when writing is refused (a
// read-only file, or one reached through another user's link, which is
// never written through). A wrong password is not tried twice. The library
// is the current database afterwards.

#include <string>

namespace qbforge {

bool OpenLibraryToRead(const std::string& path, const std::string& password);

}  // namespace qbforge
