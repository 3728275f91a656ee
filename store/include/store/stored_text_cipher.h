#pragma once
// Short secrets kept in files or sent over the wire (the built-in library
// password, a settings file's database password, the exam-server login) are
// stored as the Base64 text of their DES-ECB ciphertext.

#include <string>
#include <string_view>

namespace store {

// Base64-decodes `text` leniently, deciphers it under `key_text` and returns
// the plain bytes up to their first NUL. A wrong key or a damaged text gives
// garbage, never an error.
std::string DesDecipherText(std::string_view text, std::string_view key_text);

// Enciphers `data` (a text's bytes without NUL; NUL bytes are kept) under
// `key_text` and returns the Base64 text: never empty, 12 characters for up
// to 7 bytes, 24 for 8 to 15, 32 for 16 to 23.
std::string DesEncipherBytes(std::string_view data, std::string_view key_text);

}  // namespace store
