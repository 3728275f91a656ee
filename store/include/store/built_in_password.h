#pragma once
// The built-in exam-library password: every library the authoring program
// writes is protected with it, and the exam client tries it first. It is
// kept only enciphered (DES, Base64) and deciphered when a program starts.
// Both the stored text and its key are settings shared by the two programs
// (see program_settings.h), so a school can use its own; the defaults below
// are what both programs use when nothing is set.

#include <string>

namespace store {

namespace built_in_password {
inline constexpr const char* kSection = "library";
inline constexpr const char* kStoredTextKey = "built_in_password";
inline constexpr const char* kKeyTextKey = "built_in_password_key";
// DesEncipherBytes of the default password under the default key.
inline constexpr const char* kDefaultStoredText = "kQ80T5Whf9MZU8VqZernYw==";
inline constexpr const char* kDefaultKeyText = "52710384";
}  // namespace built_in_password

// DesDecipherText of the configured stored text under the configured key.
// Read anew at every call; the programs keep the result for their session.
std::string BuiltInPassword();

}  // namespace store
