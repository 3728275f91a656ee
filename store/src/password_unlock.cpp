/*
 * Opens the header of an encrypted database under a password, either given or asked for through a
 * prompt the program installs. The password is set on the file before the header is read, so each
 * candidate needs a fresh read. A plain header accepts only the empty password, and a protected
 * one accepts only a password whose check value matches its check block. Typed passwords are
 * converted from UTF-8 to GBK and overwritten with spaces once tested.
 */
#include "store/password_unlock.h"

#include <cstdio>
#include <optional>

#include "store/database_error.h"
#include "store/database_names.h"
#include "store/gbk.h"
#include "store/password_check.h"
#include "store/password_prompt.h"

namespace store {
namespace {

constexpr int kPromptTries = 3;

PasswordPrompt& InstalledPrompt() {
    static PasswordPrompt prompt;
    return prompt;
}

// Overwrites a typed password before its memory is given back.
void Wipe(std::string& secret) { secret.assign(secret.size(), ' '); }

int32_t ReadHeader(EncryptedFile& edb, DatabaseHeader* header) {
    uint8_t bytes[format::kHeaderSize];
    size_t got = 0;
    // A failed read means the file could not be opened; a short one means it is too small to be a
    // database.
    if (edb.ReadAt(0, bytes, sizeof bytes, &got) != FileError::kNone) return dberr::kOpenFailed;
    if (got < sizeof bytes) return dberr::kNotDatabaseFile;
    *header = DatabaseHeader::DecodeFrom(bytes);
    return dberr::kOk;
}

int32_t AskForPassword(EncryptedFile& edb, std::string* password, DatabaseHeader* header) {
    // Held by value, so replacing the installed prompt while asking leaves this loop's prompt in
    // place.
    const PasswordPrompt prompt = InstalledPrompt();
    if (!prompt) return dberr::kWrongPassword;
    for (int tries = 0; tries < kPromptTries; ++tries) {
        std::string message;
        if (tries > 0) {
            char line[128];
            // On the second try the message offers 2 more chances, and on the third it offers 1.
            std::snprintf(line, sizeof line, "密码错误，您还有 %d 次重新输入的机会。",
                          kPromptTries - tries);
            message = line;
        }
        std::optional<std::string> typed = prompt(message);
        // A prompt that returns nothing cancels the asking.
        if (!typed) return dberr::kWrongPassword;
        std::string candidate = Utf8ToGbk(*typed);
        Wipe(*typed);
        // An empty answer is not tried but still uses up a try.
        if (!candidate.empty()) {
            edb.SetPassword(candidate, format::kPlainPrefix);
            DatabaseHeader reread;
            if (int32_t code = ReadHeader(edb, &reread)) {
                Wipe(candidate);
                return code;
            }
            if (reread.IsProtected() && CheckBlockMatches(reread, candidate)) {
                *password = candidate;
                *header = reread;
                Wipe(candidate);
                return dberr::kOk;
            }
        }
        Wipe(candidate);
    }
    return dberr::kWrongPassword;
}

}  // namespace

PasswordPrompt SetPasswordPrompt(PasswordPrompt prompt) {
    PasswordPrompt old = std::move(InstalledPrompt());
    InstalledPrompt() = std::move(prompt);
    return old;
}

bool CheckBlockMatches(const DatabaseHeader& header, const std::string& password) {
    const std::string expected = MakePasswordCheckValue(password);
    const std::string stored(reinterpret_cast<const char*>(header.check_block.data()),
                             format::kCheckValueLength);
    // The byte right after the check value must be zero, and the value is compared without regard
    // to ASCII case.
    return header.check_block[format::kCheckValueLength] == 0 &&
           EqualIgnoringAsciiCase(stored, expected);
}

std::string MakeCheckBlock(const std::string& password) {
    std::string block(format::kCheckBlockSize, '\0');
    if (!password.empty()) block.replace(0, format::kCheckValueLength, MakePasswordCheckValue(password));
    return block;
}

int32_t UnlockDatabaseHeader(EncryptedFile& edb, std::string* password, DatabaseHeader* header) {
    const bool ask = *password == "?";
    if (ask) password->clear();
    edb.SetPassword(*password, format::kPlainPrefix);
    if (int32_t code = ReadHeader(edb, header)) return code;
    if (header->IsPlain()) {
        return password->empty() ? dberr::kOk : dberr::kWrongPassword;
    }
    if (!header->IsProtected()) return dberr::kNotDatabaseFile;
    if (ask) return AskForPassword(edb, password, header);
    if (password->empty() || !CheckBlockMatches(*header, *password)) return dberr::kWrongPassword;
    return dberr::kOk;
}

}  // namespace store
