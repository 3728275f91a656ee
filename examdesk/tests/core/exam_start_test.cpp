/*
 * Checks how a local exam starts: ReadExamSettings fills an ExamSession from the settings file,
 * and StartLocalLibrary opens a library with the built-in password or the one stored in that file.
 * When the settings file is missing, it is written from the template, and the template's defaults
 * fill the five type slots. The Counts, Totals and Modes helpers compare whole slots at once.
 * StartLocalLibrary runs against a MemoryLibrary whose password, opens_left and lost_code decide
 * which outcome it reports. The password cases also check that the library is left closed.
 */
#include "core/exam_start.h"

#include <gtest/gtest.h>

#include "core/library_open.h"
#include "store/exam_settings_file.h"
#include "store/gbk.h"
#include "store/stored_text_cipher.h"
#include "store/whole_file.h"
#include "tests/core/support/memory_library.h"
#include "store/scratch_folder.h"

namespace examdesk {
namespace {

using store::gbk;
using testing::MemoryLibrary;
using store::testing::ScratchFolder;

// Copies the five slots' question_count into one array so a whole session compares in a single
// EXPECT_EQ; Totals and Modes do the same for total_score and score_mode.
std::array<int32_t, 5> Counts(const ExamSession& s) {
    std::array<int32_t, 5> v{};
    for (int i = 0; i < 5; ++i) v[i] = s.types[i].question_count;
    return v;
}
std::array<int32_t, 5> Totals(const ExamSession& s) {
    std::array<int32_t, 5> v{};
    for (int i = 0; i < 5; ++i) v[i] = s.types[i].total_score;
    return v;
}
std::array<int32_t, 5> Modes(const ExamSession& s) {
    std::array<int32_t, 5> v{};
    for (int i = 0; i < 5; ++i) v[i] = s.types[i].score_mode;
    return v;
}

TEST(ReadExamSettings, MissingFileIsMadeFromTheTemplateWithItsDefaults) {
    ScratchFolder dir;
    MemoryLibrary library;
    library.password = "builtin";
    ExamSession session;
    const std::string path = dir / "lib.edb";
    // No settings file exists yet, so starting must create one beside the library, named from the
    // library's stem.
    LocalStart start = StartLocalLibrary(session, path, library, "builtin");
    EXPECT_EQ(start.settings_path, dir / "lib_考试设置.ini");
    EXPECT_EQ(store::ReadWholeFile(start.settings_path), store::ExamSettingsTemplate());
    // Template defaults: 45 minutes and counts 20/10/10/-1/0. The -1 in the fourth slot is the
    // draw-until-the-total count exercised in the selection tests, and the last two slots use
    // score mode 1.
    EXPECT_EQ(session.seconds_left, 45 * 60);
    EXPECT_EQ(Counts(session), (std::array<int32_t, 5>{20, 10, 10, -1, 0}));
    EXPECT_EQ(Totals(session), (std::array<int32_t, 5>{40, 20, 20, 20, 0}));
    EXPECT_EQ(Modes(session), (std::array<int32_t, 5>{0, 0, 0, 1, 1}));
}

TEST(ReadExamSettings, TimesConvertByThePlatformRuleAndZeroMinutesEndAtOnce) {
    ScratchFolder dir;
    const std::string path = dir / "s.ini";
    // Leading digits are used, so "12min" gives 720 seconds, and a negative stays negative ("-5"
    // gives -300). Zero, letters and an empty value all give -60, which the test name treats as
    // ending at once.
    struct Case { const char* minutes; int32_t seconds; } cases[] = {
        {"45", 2700}, {"0", -60}, {"abc", -60}, {"", -60}, {"-5", -300}, {"12min", 720},
    };
    for (const auto& c : cases) {
        // Each case rewrites the file with only the time line, in GBK with CRLF line ends.
        ASSERT_TRUE(store::WriteWholeFile(path, gbk(std::string("[一般设置]\r\n考试用时=") + c.minutes + "\r\n")));
        ExamSession session;
        ReadExamSettings(session, path);
        EXPECT_EQ(session.seconds_left, c.seconds) << c.minutes;
    }
}

TEST(ReadExamSettings, MissingSectionsGiveTheirDefaultsAndOtherValuesAreRead) {
    ScratchFolder dir;
    const std::string path = dir / "s.ini";
    ASSERT_TRUE(store::WriteWholeFile(
        path, gbk("[一般设置]\r\n考试用时=30\r\n数据库密码=abc\r\n[分值设置]\r\n单选题总分=50\r\n"
                  "主观题总分=x\r\n")));
    ExamSession session;
    // ReadExamSettings returns the stored database password; this one is written unenciphered and
    // comes back unchanged.
    EXPECT_EQ(ReadExamSettings(session, path), "abc");
    EXPECT_EQ(session.seconds_left, 1800);
    EXPECT_EQ(Counts(session), (std::array<int32_t, 5>{20, 10, 10, -1, 0}));
    // Only the single-choice total is taken from the file, and the unreadable subjective total "x"
    // ends as 0. Counts and modes keep their defaults.
    EXPECT_EQ(Totals(session), (std::array<int32_t, 5>{50, 20, 20, 20, 0}));
    EXPECT_EQ(Modes(session), (std::array<int32_t, 5>{0, 0, 0, 1, 1}));
}

TEST(StartLocalLibrary, TriesTheBuiltInPasswordThenTheSettingsPassword) {
    ScratchFolder dir;
    const std::string library_path = dir / "own.edb";
    const std::string settings = store::ExamSettingsFileName(library_path);
    // The stored password is the output of DesEncipherBytes over "own-pw" with "builtin", so
    // reading it back depends on the built-in password.
    ASSERT_TRUE(store::WriteWholeFile(
        settings, gbk("[一般设置]\r\n数据库密码=") + store::DesEncipherBytes("own-pw", "builtin") + "\r\n"));
    MemoryLibrary library;
    ExamSession session;
    // Set beforehand so the test can show that a successful start clears it.
    session.library_received = true;

    library.password = "builtin";
    EXPECT_EQ(StartLocalLibrary(session, library_path, library, "builtin").outcome,
              LibraryStart::kOpensWithBuiltIn);
    EXPECT_EQ(session.library_password_in_use, "builtin");
    EXPECT_EQ(session.library_path, library_path);
    EXPECT_FALSE(session.library_received);
    EXPECT_FALSE(library.is_open);

    // Now only the stored password opens the library, so the built-in attempt fails and the
    // deciphered settings value is used.
    library.password = "own-pw";
    EXPECT_EQ(StartLocalLibrary(session, library_path, library, "builtin").outcome,
              LibraryStart::kOpensWithOwnPassword);
    EXPECT_EQ(session.library_password_in_use, "own-pw");
    EXPECT_FALSE(library.is_open);

    // Neither password works; the result names the settings file so a message can point the user
    // at it.
    library.password = "something else";
    LocalStart start = StartLocalLibrary(session, library_path, library, "builtin");
    EXPECT_EQ(start.outcome, LibraryStart::kWrongPassword);
    EXPECT_EQ(start.settings_path, settings);
}

// Only a refused password is the settings file's fault; a library that
// cannot be opened at all keeps the engine's reason.
TEST(StartLocalLibrary, AFailureOtherThanThePasswordKeepsTheEnginesCode) {
    ScratchFolder dir;
    MemoryLibrary library;
    library.password = "builtin";
    // With no opens left, the open fails with lost_code, which is not a password refusal.
    library.opens_left = 0;
    library.lost_code = store::dberr::kNotDatabaseFile;
    ExamSession session;
    LocalStart start = StartLocalLibrary(session, dir / "broken.edb", library, "builtin");
    EXPECT_EQ(start.outcome, LibraryStart::kCannotOpen);
    EXPECT_EQ(start.error_code, store::dberr::kNotDatabaseFile);
    // The message joins the library path with the engine's own error text, converted from GBK to
    // UTF-8.
    EXPECT_EQ(LibraryErrorMessage(dir / "broken.edb", kCannotOpenText, start.error_code),
              "考试库【" + (dir / "broken.edb") + "】无法打开：" +
                  store::GbkToUtf8(store::GetDatabaseErrorText(store::dberr::kNotDatabaseFile)));
}

}  // namespace
}  // namespace examdesk
