/*
 * Supplies a default settings file for an exam library. The template is a fixed INI-style text of
 * section headers, key=value lines and semicolon comment lines, built once in GBK. The file name
 * is derived from the library path.
 */
#include "store/exam_settings_file.h"

#include "store/gbk.h"
#include "store/whole_file.h"

namespace store {
namespace {

// One line per row, in the file's order; each gets CR LF.
constexpr const char* kTemplateLines[] = {
    "[一般设置]",
    ";=====本文件删除后，软件会自动重建此文件。",
    ";======考试用时，单位为分钟，如果不写，默认为45分钟",
    "考试用时=45",
    "",
    ";把数据库复制到当前文件夹下即可。程序会自动选择。",
    "",
    "数据库密码=",
    ";一般情况下不用输入密码，只有在程序读不出来时才可输入。",
    "",
    "[试题设置]",
    ";如果题目数设为-1，则表示系统自动决定题目数；为0表示没有该类题目。",
    "",
    "单选题数=20",
    "多选题数=10",
    "判断题数=10",
    "填空题数=-1",
    "主观题数=0",
    "",
    "",
    "",
    "[分值设置]",
    "",
    "单选题总分=40",
    "多选题总分=20",
    "判断题总分=20",
    "填空题总分=20",
    "主观题总分=0",
    "",
    "[高级设置]",
    ";高级设置一般用户不必设置。",
    "",
    ";每大题中各小题的分值：相等（0），按题库原始比例调整（1），按原始值由电脑自动处理(3)。如果题数为-1则此设置无效。",
    "单选题分值设置=0",
    "多选题分值设置=0",
    "判断题分值设置=0",
    "填空题分值设置=1",
    "主观题分值设置=1",
};

// Lines are joined with CR LF, including a final pair after the last line, and the whole text is
// then converted from UTF-8 to GBK.
std::string BuildTemplate() {
    std::string text;
    for (const char* line : kTemplateLines) {
        text += line;
        text += "\r\n";
    }
    return Utf8ToGbk(text);
}

}  // namespace

const std::string& ExamSettingsTemplate() {
    // Built on first use and kept for the life of the program.
    static const std::string text = BuildTemplate();
    return text;
}

std::string ExamSettingsFileName(std::string_view library_path) {
    // Drops the last four characters, so lib.dat becomes lib before the suffix is added. A path of
    // four characters or fewer gives the suffix alone.
    std::string_view base = library_path.substr(0, library_path.size() < 4 ? 0 : library_path.size() - 4);
    return std::string(base) + exam_settings::kFileNameSuffix;
}

bool EnsureExamSettingsFile(std::string_view library_path) {
    return CreateFileIfMissing(ExamSettingsFileName(library_path), ExamSettingsTemplate());
}

}  // namespace store
