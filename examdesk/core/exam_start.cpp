/*
 * Reads a library's settings file into the session and finds the password that opens the library.
 * Each setting is read as text with its default written as text and then converted, so an empty
 * value reads as 0. StartLocalLibrary first checks whether the library is found short under either
 * password. It then opens the library with the built-in password and, only when that is refused,
 * with the stored password deciphered under the built-in one; a successful trial is closed again
 * before returning.
 */
#include "core/exam_start.h"

#include <cstdint>

#include "core/library_open.h"
#include "store/database_error.h"
#include "store/exam_settings_file.h"
#include "store/gbk.h"
#include "store/ini_file.h"
#include "store/stored_text_cipher.h"

namespace examdesk {
namespace {

int32_t ReadSetting(const std::string& path, const char* section, const char* key,
                    int32_t default_value) {
    // The default goes in as text, as the ini reader of the platform takes it,
    // so that a value that is present but empty reads as 0.
    const std::string text =
        store::ReadIniString(path, store::gbk(section), store::gbk(key), std::to_string(default_value));
    return store::IniTextToInt(text);
}

}  // namespace

std::string ReadExamSettings(ExamSession& session, const std::string& settings_path) {
    namespace keys = store::exam_settings;
    int32_t minutes =
        ReadSetting(settings_path, keys::kGeneralSection, keys::kExamMinutesKey, kDefaultExamMinutes);
    if (minutes == 0) minutes = -1;
    // Wraps like the 32-bit arithmetic the settings were written for.
    session.seconds_left = static_cast<int32_t>(static_cast<int64_t>(minutes) * 60);
    // Counts, totals and modes are read in three separate passes, matching the file's order.
    for (int slot = 0; slot < kTypeSlotCount; ++slot) {
        session.types[slot].question_count = ReadSetting(
            settings_path, keys::kCountSection, keys::kCountKeys[slot], kDefaultQuestionCounts[slot]);
    }
    for (int slot = 0; slot < kTypeSlotCount; ++slot) {
        session.types[slot].total_score = ReadSetting(
            settings_path, keys::kTotalSection, keys::kTotalKeys[slot], kDefaultTotalScores[slot]);
    }
    for (int slot = 0; slot < kTypeSlotCount; ++slot) {
        session.types[slot].score_mode = ReadSetting(
            settings_path, keys::kModeSection, keys::kModeKeys[slot], kDefaultScoreModes[slot]);
    }
    // Returned as stored, still enciphered; StartLocalLibrary deciphers it.
    return store::ReadIniString(settings_path, store::gbk(keys::kGeneralSection),
                                store::gbk(keys::kLibraryPasswordKey), "");
}

LocalStart StartLocalLibrary(ExamSession& session, const std::string& library_path,
                             QuestionLibrary& library, const std::string& built_in_password) {
    LocalStart start;
    session.library_received = false;
    session.library_path = library_path;
    start.settings_path = store::ExamSettingsFileName(library_path);
    store::EnsureExamSettingsFile(library_path);
    const std::string stored_password = ReadExamSettings(session, start.settings_path);
    // Until a password opens the library, the raw settings text stands as the one in use; a
    // kCannotOpen after the built-in try leaves it so.
    session.library_password_in_use = stored_password;

    // Checked before any open, with both candidate passwords, so a short library is never opened
    // here.
    if (LibraryFoundShort(library_path, {built_in_password,
                                         store::DesDecipherText(stored_password, built_in_password)})) {
        start.outcome = LibraryStart::kFoundShort;
        start.error_code = store::dberr::kFileSizeWrong;
        return start;
    }
    if (library.Open(library_path, built_in_password)) {
        session.library_password_in_use = built_in_password;
        start.outcome = LibraryStart::kOpensWithBuiltIn;
    } else {
        start.error_code = library.error_code();
        // Any code but a refused password returns with the default kCannotOpen.
        if (!IsWrongPassword(start.error_code)) return start;
        session.library_password_in_use = store::DesDecipherText(stored_password, built_in_password);
        if (!library.Open(library_path, session.library_password_in_use)) {
            start.error_code = library.error_code();
            start.outcome = IsWrongPassword(start.error_code) ? LibraryStart::kWrongPassword
                                                              : LibraryStart::kCannotOpen;
            return start;
        }
        // Clears the code the refused built-in try left.
        start.error_code = 0;
        start.outcome = LibraryStart::kOpensWithOwnPassword;
    }
    // Both successful paths reach here with the library open.
    library.Close();
    return start;
}

}  // namespace examdesk
