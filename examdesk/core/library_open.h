#pragma once
// Opening an exam library that the exam only reads. A library on a shared
// drive, or a read-only file or folder, can still be sat: when writing is
// refused the library opens read-only.

#include <cstdint>
#include <string>
#include <vector>

namespace examdesk {

struct LibraryOpenResult {
    bool opened = false;
    bool read_only = false;  // opened, but writing was refused
    int32_t code = 0;        // the engine's result code when not opened
};

// Opens the library for reading and writing (so the open-time repairs of the
// format still happen), else read-only. A wrong password is not tried twice.
// The opened library is the current database, under `alias` when given.
LibraryOpenResult OpenLibraryForReading(const std::string& path, const std::string& password,
                                        const std::string& alias = {});

// Whether the library at `path` holds fewer records than its header counts
// (a file cut short, or copied only in part). It is looked at read-only,
// before an open for writing cuts the count to what is there (the engine's
// repair), so that an exam is never sat from a paper shorter than the one
// the teacher made. The passwords are tried in order; false when the library
// is whole or none of them opens it (the real open then says why).
bool LibraryFoundShort(const std::string& path, const std::vector<std::string>& passwords);

// Whether the code is the engine's refusal of the password.
bool IsWrongPassword(int32_t code);

// The caption of the boxes that say a library cannot be used.
inline constexpr const char* kLibraryErrorCaption = "考试库错误！";

// What the messages below say of a library.
inline constexpr const char* kCannotOpenText = "无法打开";
inline constexpr const char* kDamagedText = "已损坏，试题内容无法读取";
inline constexpr const char* kCannotWriteText = "不能写入";

// "考试库【<path>】<what>：<the engine's error text>" for the student (UTF-8).
std::string LibraryErrorMessage(const std::string& library_path, const std::string& what,
                                int32_t code);

}  // namespace examdesk
