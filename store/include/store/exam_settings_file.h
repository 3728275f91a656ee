#pragma once
// The exam settings file beside every exam library: how the client builds a
// paper from it (time, counts, totals, score modes) and, for a library with
// its own password, that password enciphered. Created once from a fixed
// template, then edited by hand; no program rewrites an existing file except
// for the password key.

#include <string>
#include <string_view>

namespace store {

// The exact content of a new settings file: 738 GBK bytes in 38 lines, each
// ended by CR LF.
const std::string& ExamSettingsTemplate();

// Sections and keys (UTF-8 here; pass them through gbk() for the ini reader).
namespace exam_settings {
inline constexpr const char* kGeneralSection = "一般设置";
inline constexpr const char* kExamMinutesKey = "考试用时";
inline constexpr const char* kLibraryPasswordKey = "数据库密码";
inline constexpr const char* kCountSection = "试题设置";
inline constexpr const char* kTotalSection = "分值设置";
inline constexpr const char* kModeSection = "高级设置";
// Per question type in the order 1, 2, 3, 5, 7.
inline constexpr const char* kCountKeys[5] = {"单选题数", "多选题数", "判断题数", "填空题数",
                                              "主观题数"};
inline constexpr const char* kTotalKeys[5] = {"单选题总分", "多选题总分", "判断题总分",
                                              "填空题总分", "主观题总分"};
inline constexpr const char* kModeKeys[5] = {"单选题分值设置", "多选题分值设置",
                                             "判断题分值设置", "填空题分值设置",
                                             "主观题分值设置"};
// What "_考试设置.ini" adds to the library path without its last four bytes.
inline constexpr const char* kFileNameSuffix = "_考试设置.ini";
}  // namespace exam_settings

// The settings file of a library: the library path without its last four
// bytes, whatever they are, followed by "_考试设置.ini" (a.EDB -> a_考试设置.ini,
// a.edbx -> a._考试设置.ini). Paths are file-system bytes (UTF-8); a path of
// fewer than four bytes leaves nothing of itself.
std::string ExamSettingsFileName(std::string_view library_path);

// Creates the library's settings file from the template when no file of that
// name exists; an existing file, even an empty one, is left alone. Returns
// true when the file exists afterwards. A write that fails leaves no file
// behind (a truncated file would otherwise never be rebuilt).
bool EnsureExamSettingsFile(std::string_view library_path);

}  // namespace store
