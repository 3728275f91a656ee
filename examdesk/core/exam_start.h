#pragma once
// Starting an exam from a local library: the library's settings file read
// into the session (made from the template when missing) and the password
// that opens the library found. The window shows the outcome.

#include <string>

#include "core/exam_session.h"
#include "core/question_library.h"

namespace examdesk {

// Reads the settings file's values into the session in the file's order:
// exam time, the five counts, the five totals, the five score modes. Values
// convert by the platform's text-to-integer rule (no number reads as 0); 0
// minutes become -60 seconds. Returns the raw `数据库密码` text (GBK).
std::string ReadExamSettings(ExamSession& session, const std::string& settings_path);

enum class LibraryStart {
    kOpensWithBuiltIn,     // the built-in password opens the library
    kOpensWithOwnPassword, // the deciphered `数据库密码` opens it
    kWrongPassword,        // neither password is accepted: the settings file is at fault
    kCannotOpen,           // the library itself cannot be opened: missing, damaged, no library
    kFoundShort,           // it holds fewer records than it counts: a paper would be short
};

struct LocalStart {
    LibraryStart outcome = LibraryStart::kCannotOpen;
    std::string settings_path;  // what the window opens for the teacher on kWrongPassword
    int32_t error_code = 0;     // the engine's code on kCannotOpen and kFoundShort
};

// The box shown before the program ends when neither password opens the
// library.
inline constexpr const char* kBadSettingsMessage = "非法错误，考试库配置文件有问题！";
inline constexpr const char* kBadSettingsCaption = "非法错误！";

// Clears `LibraryReceived`, sets `LibraryPath`, makes sure the settings file
// exists, reads it, and tries the library with the built-in password and
// then with the settings' password deciphered under the built-in one; the
// password that opened it becomes `LibraryPasswordInUse`. The trial opening
// is closed again. A failure other than a refused password is kCannotOpen
// with the engine's code (see LibraryErrorMessage). A library found short
// (LibraryFoundShort) is kFoundShort and is not opened for writing.
LocalStart StartLocalLibrary(ExamSession& session, const std::string& library_path,
                             QuestionLibrary& library, const std::string& built_in_password);

}  // namespace examdesk
