/*
 * Checks the GBK exam settings template, the name of the settings file kept beside a library, and
 * the call that writes the template there. The template is tested byte for byte and then read
 * through FindIniValue. The file tests create it in scratch folders and cap the file size to force
 * a failed write. They also change one key with WriteIniString to show that only that line moves.
 */
#include "store/exam_settings_file.h"

#include <gtest/gtest.h>

#include "file_size_limit.h"
#include "store/gbk.h"
#include "store/ini_file.h"
#include "store/scratch_folder.h"
#include "store/whole_file.h"

namespace store {
namespace {

TEST(ExamSettingsTemplate, Is738BytesIn38CrLfLines) {
    const std::string& text = ExamSettingsTemplate();
    // 738 bytes in 38 CRLF-ended lines. The check after the loop shows the first LF is part of a
    // CRLF, so no bare LF comes before it.
    EXPECT_EQ(text.size(), 738u);
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
        ++lines;
    }
    EXPECT_EQ(lines, 38u);
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
    // The bracketed section name is 10 GBK bytes, four two-byte characters plus two brackets, and
    // the CRLF makes 12.
    EXPECT_EQ(text.substr(0, 12), gbk("[一般设置]\r\n"));
    const std::string last = gbk("主观题分值设置=1\r\n");
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    // The password key is present with an empty value, and a comment line follows it directly.
    EXPECT_NE(text.find(gbk("\r\n数据库密码=\r\n;一般情况下")), std::string::npos);
    EXPECT_NE(text.find(gbk("相等（0），按题库原始比例调整（1），按原始值由电脑自动处理(3)。")),
              std::string::npos);
}

TEST(ExamSettingsTemplate, ReadsAsTheTemplateValues) {
    const std::string& text = ExamSettingsTemplate();
    using namespace exam_settings;
    // Section and key names are kept as UTF-8 constants and passed through gbk, because the
    // template's bytes are GBK.
    EXPECT_EQ(FindIniValue(text, gbk(kGeneralSection), gbk(kExamMinutesKey)), "45");
    EXPECT_EQ(FindIniValue(text, gbk(kGeneralSection), gbk(kLibraryPasswordKey)), "");
    const char* counts[] = {"20", "10", "10", "-1", "0"};
    const char* totals[] = {"40", "20", "20", "20", "0"};
    const char* modes[] = {"0", "0", "0", "1", "1"};
    // Each of the three sections has five keys, compared by index with the arrays above.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(FindIniValue(text, gbk(kCountSection), gbk(kCountKeys[i])), counts[i]);
        EXPECT_EQ(FindIniValue(text, gbk(kTotalSection), gbk(kTotalKeys[i])), totals[i]);
        EXPECT_EQ(FindIniValue(text, gbk(kModeSection), gbk(kModeKeys[i])), modes[i]);
    }
}

TEST(ExamSettingsFileName, DropsTheLastFourBytesWhateverTheyAre) {
    struct Case {
        const char* library;
        const char* settings;
    } cases[] = {
        {"/t/a.edb", "/t/a_考试设置.ini"},
        {"/t/a.EDB", "/t/a_考试设置.ini"},
        {"/t/a.edbx", "/t/a._考试设置.ini"},
        {"/exam/math.edb", "/exam/math_考试设置.ini"},
        {"abc", "_考试设置.ini"},
    };
    // The last four bytes go whatever they are. a.edbx keeps its dot, and abc, shorter than four
    // bytes, leaves nothing before the suffix.
    for (const Case& c : cases) EXPECT_EQ(ExamSettingsFileName(c.library), c.settings);
}

TEST(EnsureExamSettingsFile, CreatesTheTemplateOnlyWhenMissing) {
    testing::ScratchFolder folder;
    ASSERT_TRUE(EnsureExamSettingsFile(folder / "x.edb"));
    EXPECT_EQ(ReadWholeFile(folder / "x_考试设置.ini"), ExamSettingsTemplate());

    // An existing file is left alone even when it is empty, and the call still reports success.
    const std::string empty = folder / "y_考试设置.ini";
    ASSERT_TRUE(WriteWholeFile(empty, ""));
    EXPECT_TRUE(EnsureExamSettingsFile(folder / "y.edb"));
    EXPECT_EQ(ReadWholeFile(empty), "");

    EXPECT_FALSE(EnsureExamSettingsFile(folder / "no-such-folder/z.edb"));
}

TEST(EnsureExamSettingsFile, FailedWriteLeavesNoTruncatedFile) {
    testing::ScratchFolder folder;
    {
        // 100 bytes is below the 738 the template needs, so the write fails part way through.
        testing::FileSizeLimit limit(100);
        EXPECT_FALSE(EnsureExamSettingsFile(folder / "x.edb"));
    }
    EXPECT_FALSE(FileExists(folder / "x_考试设置.ini"));
    EXPECT_TRUE(EnsureExamSettingsFile(folder / "x.edb"));  // so a later call still makes it
    EXPECT_EQ(ReadWholeFile(folder / "x_考试设置.ini"), ExamSettingsTemplate());
}

TEST(EnsureExamSettingsFile, PasswordWriteChangesOnlyLineEight) {
    testing::ScratchFolder folder;
    ASSERT_TRUE(EnsureExamSettingsFile(folder / "q(new).edb"));
    const std::string path = ExamSettingsFileName(folder / "q(new).edb");
    ASSERT_TRUE(WriteIniString(path, gbk(exam_settings::kGeneralSection),
                               gbk(exam_settings::kLibraryPasswordKey), "AAAABBBBCCCCDDDD"));
    std::string expected = ExamSettingsTemplate();
    const std::string line8 = gbk("数据库密码=");
    // The value lands right after the key's equals sign, and every other byte still matches the
    // template.
    expected.insert(expected.find(line8) + line8.size(), "AAAABBBBCCCCDDDD");
    EXPECT_EQ(ReadWholeFile(path), expected);
}

}  // namespace
}  // namespace store
