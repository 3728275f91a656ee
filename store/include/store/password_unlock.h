#pragma once
// The password check of an open: the header of an .edb read with the
// caller's password, and for "?" the user asked through the installed
// PasswordPrompt (up to three tries).

#include <cstdint>
#include <string>

#include "store/database_header.h"
#include "store/encrypted_file.h"

namespace store {

// Gives edb the password (plain prefix 4), reads and deciphers the header
// and checks the password against it: "WEDB" opens with no password only,
// "WCDB" with the password whose check value the header holds (-78 else);
// another magic or a short header is -22. On success *password is the one
// in force (the typed one after "?", empty for a plain file) and edb keeps
// its keys.
int32_t UnlockDatabaseHeader(EncryptedFile& edb, std::string* password, DatabaseHeader* header);

// True when the header's check block holds the password's check value
// (ASCII case ignored) followed by its NUL.
bool CheckBlockMatches(const DatabaseHeader& header, const std::string& password);

// The 36-byte check block for a password: its check value, a NUL and three
// zero bytes; 36 zero bytes for the empty password.
std::string MakeCheckBlock(const std::string& password);

}  // namespace store
