#pragma once
// Giving an exam library its own password: the library's three files are
// copied to "(new)" names, a new random password is set on the copy, and
// that password, enciphered with the built-in one, is written as 数据库密码
// into the copy's settings file. The source library is left as it was.

#include <functional>
#include <string>
#include <string_view>

#include "store/dialogs.h"

namespace qbforge {

// Five random digits (10000..99999, the source seeded from the tick count
// just before), "_", and the signed decimal CRC-32 of those five digits.
std::string GenerateLibraryPassword();

enum class EncryptionOutcome {
    kMissing,       // no file of that name
    kNotOpened,     // the library does not open with the built-in password
    kCopiesExist,   // the "(new)" copy exists already: nothing was copied
    kFailed,        // a copy, the settings or the password failed (box shown)
    kEncrypted,
};

struct EncryptionResult {
    EncryptionOutcome outcome = EncryptionOutcome::kMissing;
    // The enciphered password of the files written (empty when the run
    // wrote none): 编辑框_pw shows "当前数据库密码为：" followed by it.
    std::string enciphered_password;
};

// EncryptExamLibrary for the path typed or chosen (a name that differs from
// the file's only in ASCII case finds the file). `show_password` gets the
// enciphered password once the protected copy and its settings file hold
// it, before the success box, so the window shows it while that box is up.
// A run that is refused or fails never calls it: the window goes on showing
// the password of the last files written, never one no file has.
// A run that fails after copying removes the files it wrote, and only those:
// a "(new)" file left by an earlier run that this run did not write stays.
EncryptionResult EncryptExamLibrary(
    const std::string& library_path, store::Dialogs& dialogs, const std::string& built_in_password,
    const std::function<void(const std::string& enciphered_password)>& show_password = {});

// The paths of the copy made from `library_path`: its base name (the path
// without its last four bytes) followed by "(new)".
std::string EncryptedCopyPath(std::string_view library_path);

// TakeDroppedLibrary: the first of the dropped names (CR LF separated), when
// it ends in .edb or .edt in any case, as its base name + ".EDB"; "" for
// anything else.
std::string DroppedLibraryName(std::string_view dropped_names);

}  // namespace qbforge
