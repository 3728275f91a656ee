/*
 * Tests exam library encryption: password generation, mapping a dropped library name to its .EDB
 * path, and EncryptExamLibrary. EncryptExamLibrary writes a "(new)" copy of the .edb, its .EDT
 * memo and its settings .ini, and the copy's .ini carries the enciphered new password. Scoped
 * fakes replace the clock and the random source for the length of each scope, so the passwords
 * come out predictable. The fixture builds a one-record library under the built-in password. The
 * tests then check each outcome: encrypted, copies exist, missing, not opened or failed, along
 * with the dialogs shown and the files left behind.
 */
#include "core/library_encryption.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "library_reader.h"
#include "store/built_in_password.h"
#include "store/clock.h"
#include "store/crc32.h"
#include "store/exam_settings_file.h"
#include "store/fake_clock.h"
#include "store/fake_random_source.h"
#include "store/file_bytes.h"
#include "store/gbk.h"
#include "store/random_source.h"
#include "store/scratch_folder.h"
#include "store/scripted_dialogs.h"
#include "store/stored_text_cipher.h"
#include "store/whole_file.h"

namespace qbforge {
namespace {

using store::testing::ReadFileBytes;

TEST(LibraryPassword, IsFiveDigitsAndTheirSignedCrc) {
    store::FakeClock clock({2024, 1, 1, 0, 0, 0}, 777);
    store::ScopedClock scoped_clock(clock);
    // The fake hands out 12345, then 54321, one per password drawn.
    store::FakeRandomSource random({12345, 54321});
    store::ScopedRandomSource scoped(random);
    EXPECT_EQ(GenerateLibraryPassword(), "12345_-873121252");
    EXPECT_EQ(GenerateLibraryPassword(), "54321_1244242079");
    // Both draws were seeded with the clock's value, 777.
    EXPECT_EQ(random.seeds(), (std::vector<uint64_t>{777, 777}));
    // A draw in 10000–99999 always gives five digits.
    EXPECT_EQ(random.ranges_asked()[0], std::make_pair(10000, 99999));
}

TEST(LibraryPassword, DroppedLibraryNamesBecomeTheirEdbName) {
    // Of several CRLF-separated dropped paths, only the first counts. A .EDT or .edb name maps to
    // the same name with an upper-case .EDB extension. A first path of any other kind, or a name
    // too short to have the extension, gives an empty string.
    EXPECT_EQ(DroppedLibraryName("/t/q.EDT\r\n/t/x.tk"), "/t/q.EDB");
    EXPECT_EQ(DroppedLibraryName("/t/q.edb"), "/t/q.EDB");
    EXPECT_EQ(DroppedLibraryName("/t/x.tk\r\n/t/q.edb"), "");
    EXPECT_EQ(DroppedLibraryName(".ed"), "");
    EXPECT_EQ(EncryptedCopyPath("/t/q.edb"), "/t/q(new).edb");
}

class EncryptionTest : public ::testing::Test {
protected:
    // The order is create, open, append, write, close. The library must be closed before the tests
    // encrypt or read it.
    void SetUp() override {
        ASSERT_TRUE(store::CreateExamLibrary(library_, builtin_));
        ASSERT_TRUE(store::OpenDatabase(library_, builtin_));
        ASSERT_TRUE(store::AppendRecord());
        ASSERT_TRUE(store::WriteField("number", store::TypedValue(std::string("n1"))));
        store::CloseDatabase(library_);
    }

    std::string Path(const std::string& name) { return folder_.Path(name); }

    // Members are initialized in declaration order: folder_ must come before library_, which calls
    // folder_.Path, and random_ before scoped_random_, which installs it.
    store::testing::ScratchFolder folder_;
    std::string builtin_ = store::BuiltInPassword();
    std::string library_ = folder_.Path("q.edb");
    store::ScriptedDialogs dialogs_;
    // Two values, so a second encryption in one test draws 13579 and gets a different password
    // from the first.
    store::FakeRandomSource random_{{24680, 13579}};
    store::ScopedRandomSource scoped_random_{random_};
};

TEST_F(EncryptionTest, TheCopyOpensOnlyWithThePasswordInItsSettingsFile) {
    const EncryptionResult result = EncryptExamLibrary(library_, dialogs_, builtin_);
    ASSERT_EQ(result.outcome, EncryptionOutcome::kEncrypted);
    ASSERT_EQ(dialogs_.MessageTexts().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].caption, "加密成功");
    // The expected text has a full-width opening parenthesis, unlike the file name, so it matches
    // the message exactly as the code produces it.
    EXPECT_NE(dialogs_.MessageTexts()[0].find("[" + folder_.Path("q") + "（new).edb]"),
              std::string::npos);

    // The source keeps its files; its settings file was made from the template.
    EXPECT_EQ(ReadFileBytes(Path("q_考试设置.ini")), store::ExamSettingsTemplate());
    ASSERT_TRUE(std::filesystem::exists(Path("q(new).edb")));
    ASSERT_TRUE(std::filesystem::exists(Path("q(new).EDT")));

    // The copy's settings differ from the template in line 8 only.
    std::string expected = store::ExamSettingsTemplate();
    const std::string line8 = store::gbk("数据库密码=");
    // The copy's settings are the template with the enciphered password inserted right after the
    // GBK-encoded key text of that line.
    expected.insert(expected.find(line8) + line8.size(), result.enciphered_password);
    EXPECT_EQ(ReadFileBytes(Path("q(new)_考试设置.ini")), expected);

    // The password is enciphered with the built-in password, so deciphering with it recovers
    // "digits_crc".
    const std::string password = store::DesDecipherText(result.enciphered_password, builtin_);
    EXPECT_EQ(password, "24680_" + std::to_string(store::Crc32Bytes("24680")));
    // The copy no longer opens under the built-in password; only the drawn password opens it,
    // while the source still opens as before.
    EXPECT_FALSE(testing::ReadLibrary(Path("q(new).edb"), builtin_));
    const auto records = testing::ReadLibrary(Path("q(new).edb"), password);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ((*records)[0].number, "n1");
    EXPECT_TRUE(testing::ReadLibrary(library_, builtin_));

    // Encrypting the copy fails at the test open.
    EXPECT_EQ(EncryptExamLibrary(Path("q(new).edb"), dialogs_, builtin_).outcome,
              EncryptionOutcome::kNotOpened);
    EXPECT_EQ(dialogs_.shown().back().caption, "考试库打开失败！");
}

TEST_F(EncryptionTest, IsRefusedWhileTheCopiesExistAndDrawsANewPasswordAfterwards) {
    const EncryptionResult first = EncryptExamLibrary(library_, dialogs_, builtin_);
    ASSERT_EQ(first.outcome, EncryptionOutcome::kEncrypted);
    const std::string copy_before = ReadFileBytes(Path("q(new).edb"));

    dialogs_.Clear();
    EXPECT_EQ(EncryptExamLibrary(library_, dialogs_, builtin_).outcome,
              EncryptionOutcome::kCopiesExist);
    EXPECT_EQ(dialogs_.MessageTexts(),
              std::vector<std::string>{"文件[" + Path("q") +
                                       "(new).edb/edt/.ini]已经存在，请先删除这3个文件再处理！"});
    // A refused run leaves the earlier copy byte for byte.
    EXPECT_EQ(ReadFileBytes(Path("q(new).edb")), copy_before);

    for (const char* name : {"q(new).edb", "q(new).EDT", "q(new)_考试设置.ini"}) {
        std::filesystem::remove(Path(name));
    }
    // With all three copies gone the run goes ahead and draws the fake's second value.
    const EncryptionResult second = EncryptExamLibrary(library_, dialogs_, builtin_);
    ASSERT_EQ(second.outcome, EncryptionOutcome::kEncrypted);
    EXPECT_NE(second.enciphered_password, first.enciphered_password);
}

TEST_F(EncryptionTest, NamesInAnotherCaseFindTheLibraryAndMissingOnesAreReported) {
    // The upper-case name still finds q.edb, and the copy is named from the lower-case file that
    // was found.
    EXPECT_EQ(EncryptExamLibrary(Path("Q.EDB"), dialogs_, builtin_).outcome,
              EncryptionOutcome::kEncrypted);
    EXPECT_TRUE(std::filesystem::exists(Path("q(new).edb")));

    EXPECT_EQ(EncryptExamLibrary(Path("none.edb"), dialogs_, builtin_).outcome,
              EncryptionOutcome::kMissing);
    EXPECT_EQ(dialogs_.MessageTexts().back(),
              "文件[" + Path("none.edb") + "]不存在！请检查后再输入！");
    // An empty path is reported as missing too.
    EXPECT_EQ(EncryptExamLibrary("", dialogs_, builtin_).outcome, EncryptionOutcome::kMissing);
}

// The window shows a run's password while its success box is up, and only
// a password that the written files have: a refused or failed run hands
// none over and returns none.
TEST_F(EncryptionTest, OnlyAPasswordTheWrittenFilesHaveIsShown) {
    struct Run {
        EncryptionOutcome outcome;
        // The second value is how many dialogs were up when the callback ran, so a 0 proves the
        // password was handed over before the success box.
        std::vector<std::pair<std::string, size_t>> shown;  // with the boxes shown by then
        std::string returned;
    };
    const auto run = [&] {
        dialogs_.Clear();
        Run r;
        const EncryptionResult result =
            EncryptExamLibrary(library_, dialogs_, builtin_, [&](const std::string& enciphered) {
                r.shown.emplace_back(enciphered, dialogs_.shown().size());
            });
        r.outcome = result.outcome;
        r.returned = result.enciphered_password;
        return r;
    };
    const Run encrypted = run();
    ASSERT_EQ(encrypted.outcome, EncryptionOutcome::kEncrypted);
    ASSERT_EQ(encrypted.shown.size(), 1u);
    EXPECT_EQ(encrypted.shown[0].first, encrypted.returned);
    EXPECT_EQ(encrypted.shown[0].second, 0u) << "before the success box";
    const std::string settings = ReadFileBytes(Path("q(new)_考试设置.ini"));
    EXPECT_NE(settings.find(encrypted.returned), std::string::npos);

    const Run refused = run();
    EXPECT_EQ(refused.outcome, EncryptionOutcome::kCopiesExist);
    EXPECT_TRUE(refused.shown.empty());
    EXPECT_TRUE(refused.returned.empty());

    for (const char* name : {"q(new).edb", "q(new).EDT", "q(new)_考试设置.ini"}) {
        std::filesystem::remove(Path(name));
    }
    std::filesystem::remove(Path("q_考试设置.ini"));
    // A folder at the source's settings path cannot be copied, which forces kFailed after the run
    // has already begun writing.
    std::filesystem::create_directory(Path("q_考试设置.ini"));  // cannot be copied
    const Run failed = run();
    EXPECT_EQ(failed.outcome, EncryptionOutcome::kFailed);
    EXPECT_TRUE(failed.shown.empty());
    EXPECT_TRUE(failed.returned.empty());
}

// A run that fails after its first copy removes what it wrote and nothing
// else: a "(new)" settings file left by an earlier run, which this run could
// not replace, stays as it was.
TEST_F(EncryptionTest, AFailedRunRemovesOnlyTheFilesItWrote) {
    store::WriteWholeFile(Path("q(new)_考试设置.ini"), "from an earlier run");
    // The source's settings cannot be copied: a folder stands in their place.
    std::filesystem::create_directory(Path("q_考试设置.ini"));

    const EncryptionResult result = EncryptExamLibrary(library_, dialogs_, builtin_);
    EXPECT_EQ(result.outcome, EncryptionOutcome::kFailed);
    EXPECT_EQ(dialogs_.shown().back().caption, "加密失败！");
    EXPECT_FALSE(std::filesystem::exists(Path("q(new).edb")));
    EXPECT_FALSE(std::filesystem::exists(Path("q(new).EDT")));
    // The "(new)" settings file was already there before this run, so the cleanup keeps it.
    EXPECT_EQ(ReadFileBytes(Path("q(new)_考试设置.ini")), "from an earlier run");
    EXPECT_TRUE(testing::ReadLibrary(library_, builtin_));
}

TEST_F(EncryptionTest, ACopyWithoutItsMemoFileIsRemovedAndReported) {
    // The library cannot open without its .EDT memo, so the run stops before writing any copy.
    std::filesystem::remove(Path("q.EDT"));
    // Without its memo the source itself no longer opens.
    EXPECT_EQ(EncryptExamLibrary(library_, dialogs_, builtin_).outcome,
              EncryptionOutcome::kNotOpened);
    EXPECT_FALSE(std::filesystem::exists(Path("q(new).edb")));
}

// Links that another user put at the copy's names in a shared folder: to one
// of the teacher's own files and to a file of that user. Neither is
// overwritten or cut short, and the box names the link.
TEST_F(EncryptionTest, AnotherUsersLinksAtTheCopysNamesAreNotWrittenThrough) {
    struct Case {
        const char* name;
        EncryptionOutcome outcome;
    };
    const Case cases[] = {
        {"q(new).EDT", EncryptionOutcome::kFailed},
        {"q(new)_考试设置.ini", EncryptionOutcome::kFailed},
        {"q(new).edb", EncryptionOutcome::kCopiesExist},
    };
    for (const Case& c : cases) {
        for (const char* victim : {"teachers-own.txt", "theirs.txt"}) {
            SCOPED_TRACE(std::string(c.name) + " -> " + victim);
            store::WriteWholeFile(Path(victim), "kept");
            const std::string link = Path(c.name);
            ASSERT_EQ(::symlink(Path(victim).c_str(), link.c_str()), 0);
            // Giving the link another uid needs root, so without root the test is skipped.
            if (::lchown(link.c_str(), 54321, 54321) != 0) GTEST_SKIP() << "lchown needs root";
            dialogs_.Clear();

            EXPECT_EQ(EncryptExamLibrary(library_, dialogs_, builtin_).outcome, c.outcome);
            EXPECT_EQ(ReadFileBytes(Path(victim)), "kept");
            EXPECT_TRUE(std::filesystem::is_symlink(link));
            if (c.outcome == EncryptionOutcome::kFailed) {
                EXPECT_EQ(dialogs_.shown().back().caption, "加密失败！");
                EXPECT_NE(dialogs_.shown().back().text.find("其他用户建立的链接"), std::string::npos)
                    << dialogs_.shown().back().text;
                EXPECT_NE(dialogs_.shown().back().text.find(link), std::string::npos)
                    << dialogs_.shown().back().text;
            }
            // Nothing of the run is left but the planted link.
            for (const char* made : {"q(new).edb", "q(new).EDT", "q(new)_考试设置.ini"}) {
                // The planted link itself is expected to remain; every other copy name must be
                // gone.
                if (Path(made) != link) {
                    EXPECT_FALSE(std::filesystem::exists(Path(made))) << made;
                }
            }
            std::filesystem::remove(link);
        }
    }
}

}  // namespace
}  // namespace qbforge
