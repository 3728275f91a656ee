/*
 * Recovers the built-in password by deciphering stored text with key text, both read from program
 * settings with built-in defaults.
 */
#include "store/built_in_password.h"

#include "store/program_settings.h"
#include "store/stored_text_cipher.h"

namespace store {

std::string BuiltInPassword() {
    using namespace built_in_password;
    return DesDecipherText(ReadProgramSetting(kSection, kStoredTextKey, kDefaultStoredText),
                           ReadProgramSetting(kSection, kKeyTextKey, kDefaultKeyText));
}

}  // namespace store
