// Journals, WAL and shared-memory files that someone else placed beside a
// bank in a shared folder: never played back, never read, never written;
// the bank is refused with a box that names the file.
#include "core/bank_side_files.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bank_fixture.h"
#include "core/bank_dialogs.h"
#include "core/bank_own_files.h"
#include "core/question_bank.h"
#include "store/file_bytes.h"
#include "store/name_swapper.h"
#include "store/scratch_folder.h"
#include "store/scripted_dialogs.h"

namespace qbforge {
namespace {

namespace fs = std::filesystem;
using store::testing::ReadFileBytes;

constexpr uid_t kOtherUser = 54321;

// Gives `path` (not following a link) to another user; false when this
// process may not (not running as root).
bool GiveToOtherUser(const std::string& path) {
    return ::lchown(path.c_str(), kOtherUser, kOtherUser) == 0;
}

void Exec(sqlite3* db, const char* sql) {
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
}

std::string FirstTitle(QuestionBank& bank) {
    auto row = bank.Prepare("SELECT title FROM t_question ORDER BY rowid LIMIT 1");
    return row && row->Step() ? row->Text(0) : std::string("<none>");
}

class PlantedSideFiles : public ::testing::Test {
protected:
    void SetUp() override { testing::MakeBankFile(bank_path_, {{"n1", "老师的题目"}, {"n2", "第二题"}}); }

    // The attack: a copy of the bank, edited, and the rollback journal of a
    // second change to that copy, placed as the bank's own journal. Played
    // back, it writes the copy's edited pages into the bank.
    void PlantHotJournalFromEditedCopy() {
        const std::string copy = folder_.Path("copy.tk");
        fs::copy_file(bank_path_, copy);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
        Exec(db, "UPDATE t_question SET title = '篡改的题目'");
        // Without syncs the journal is complete the moment it is written.
        Exec(db, "PRAGMA synchronous = OFF");
        Exec(db, "BEGIN; DELETE FROM t_question;");
        fs::copy_file(copy + "-journal", journal_);
        sqlite3_close_v2(db);
    }

    void ExpectRefusedNaming(QuestionBank& bank, const std::string& side_file,
                             const std::string& reason) {
        EXPECT_EQ(bank.LastFault(), BankFault::kForeignSideFile);
        store::ScriptedDialogs dialogs;
        ShowBankRefusedBox(dialogs, bank_path_, bank.LastFaultReason());
        ASSERT_EQ(dialogs.MessageTexts().size(), 1u);
        const std::string text = dialogs.MessageTexts()[0];
        EXPECT_NE(text.find("[" + side_file + "]"), std::string::npos) << text;
        EXPECT_NE(text.find(reason), std::string::npos) << text;
        EXPECT_EQ(text.find("打不开"), std::string::npos) << text;
    }

    store::testing::ScratchFolder folder_{"side_files"};
    const std::string bank_path_ = folder_.Path("b.tk");
    const std::string journal_ = bank_path_ + "-journal";
};

TEST_F(PlantedSideFiles, TheUsersOwnHotJournalIsStillPlayedBack) {
    // The fixture is a real hot journal: the teacher's own (left by a crash)
    // is rolled back as SQLite always does.
    PlantHotJournalFromEditedCopy();
    QuestionBank bank;
    ASSERT_TRUE(bank.Open(bank_path_));
    EXPECT_EQ(FirstTitle(bank), store::gbk("篡改的题目"));
    EXPECT_FALSE(fs::exists(journal_));
}

TEST_F(PlantedSideFiles, AnotherUsersJournalIsNeverPlayedBack) {
    PlantHotJournalFromEditedCopy();
    if (!GiveToOtherUser(journal_)) GTEST_SKIP() << "lchown needs root";
    const std::string bank_bytes = ReadFileBytes(bank_path_);
    const std::string journal_bytes = ReadFileBytes(journal_);

    QuestionBank bank;
    EXPECT_FALSE(bank.Open(bank_path_));
    ExpectRefusedNaming(bank, journal_, "另一个用户");
    EXPECT_EQ(ReadFileBytes(bank_path_), bank_bytes);
    EXPECT_EQ(ReadFileBytes(journal_), journal_bytes);

    // A bank open before stays open and untouched by the refusal.
    testing::MakeBankFile(folder_.Path("other.tk"), {{"m1", "另一个题库"}});
    ASSERT_TRUE(bank.Open(folder_.Path("other.tk")));
    EXPECT_FALSE(bank.Open(bank_path_));
    EXPECT_EQ(bank.BankPath(), folder_.Path("other.tk"));
    EXPECT_EQ(FirstTitle(bank), store::gbk("另一个题库"));
}

TEST_F(PlantedSideFiles, AJournalOfTheBanksOwnerIsTrusted) {
    // A colleague's bank read by another account: the owner's own journal
    // is the owner's business, and is played back.
    PlantHotJournalFromEditedCopy();
    if (!GiveToOtherUser(bank_path_) || !GiveToOtherUser(journal_)) {
        GTEST_SKIP() << "lchown needs root";
    }
    QuestionBank bank;
    ASSERT_TRUE(bank.Open(bank_path_));
    EXPECT_EQ(FirstTitle(bank), store::gbk("篡改的题目"));
}

TEST_F(PlantedSideFiles, AJournalThatIsALinkIsReportedAsSuch) {
    // Even the user's own link: SQLite never follows one, and "cannot be
    // opened" would send the teacher looking at the bank.
    PlantHotJournalFromEditedCopy();
    fs::rename(journal_, folder_.Path("elsewhere"));
    fs::create_symlink(folder_.Path("elsewhere"), journal_);
    const std::string bank_bytes = ReadFileBytes(bank_path_);
    QuestionBank bank;
    EXPECT_FALSE(bank.Open(bank_path_));
    ExpectRefusedNaming(bank, journal_, "链接");
    EXPECT_EQ(ReadFileBytes(bank_path_), bank_bytes);
    EXPECT_TRUE(fs::is_symlink(journal_));
}

TEST_F(PlantedSideFiles, SideFilesThatAreNoPlainFileAreRefused) {
    ASSERT_EQ(::mkfifo(journal_.c_str(), 0666), 0);
    QuestionBank bank;
    EXPECT_FALSE(bank.Open(bank_path_));  // and never blocks on the pipe
    ExpectRefusedNaming(bank, journal_, "不是普通文件");
}

TEST_F(PlantedSideFiles, AnotherUsersWalOrSharedMemoryIsNeverRead) {
    // A WAL file beside a bank makes SQLite read the bank in WAL mode,
    // whatever mode the bank was in; its index lives in the -shm.
    struct Case {
        const char* suffix;
        bool wal_bank;
    };
    for (const Case& c : {Case{"-wal", false}, Case{"-wal", true}, Case{"-shm", true}}) {
        SCOPED_TRACE(std::string(c.suffix) + (c.wal_bank ? " beside a WAL bank" : ""));
        fs::remove(bank_path_);
        testing::MakeBankFile(bank_path_, {{"n1", "老师的题目"}});
        if (c.wal_bank) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(bank_path_.c_str(), &db), SQLITE_OK);
            Exec(db, "PRAGMA journal_mode = WAL");
            sqlite3_close_v2(db);
        }
        const std::string side = bank_path_ + c.suffix;
        store::testing::WriteFileBytes(side, std::string(4096, '\x5a'));
        if (!GiveToOtherUser(side)) GTEST_SKIP() << "lchown needs root";
        const std::string bank_bytes = ReadFileBytes(bank_path_);
        QuestionBank bank;
        EXPECT_FALSE(bank.Open(bank_path_));
        ExpectRefusedNaming(bank, side, "另一个用户");
        EXPECT_EQ(ReadFileBytes(bank_path_), bank_bytes);
        EXPECT_EQ(ReadFileBytes(side), std::string(4096, '\x5a'));
        fs::remove(side);
        fs::remove(bank_path_ + "-wal");
    }
}

TEST_F(PlantedSideFiles, AJournalPlantedWhileTheBankIsOpenIsNeverWritten) {
    QuestionBank bank;
    ASSERT_TRUE(bank.Open(bank_path_));
    store::testing::WriteFileBytes(journal_, "");
    if (!GiveToOtherUser(journal_)) GTEST_SKIP() << "lchown needs root";
    const std::string bank_bytes = ReadFileBytes(bank_path_);
    EXPECT_FALSE(bank.Execute("UPDATE t_question SET title = 'x'"));
    EXPECT_EQ(bank.LastFault(), BankFault::kForeignSideFile);
    EXPECT_NE(bank.LastFaultReason().find(journal_), std::string::npos);
    bank.Rollback();
    bank.Close();
    EXPECT_EQ(ReadFileBytes(journal_), "");
    EXPECT_EQ(ReadFileBytes(bank_path_), bank_bytes);
}

TEST_F(PlantedSideFiles, AttachedBanksAreGuardedToo) {
    // Merges, exports into a bank and the duplicate removal attach a second
    // file to the same connection.
    const std::string other = folder_.Path("merge.tk");
    testing::MakeBankFile(other, {{"m1", "合并的题目"}});
    PlantHotJournalFromEditedCopy();
    if (!GiveToOtherUser(journal_)) GTEST_SKIP() << "lchown needs root";
    const std::string bank_bytes = ReadFileBytes(bank_path_);

    QuestionBank bank;
    ASSERT_TRUE(bank.Open(other));
    bool copied = false;
    EXPECT_EQ(bank.WithAttachedBank(bank_path_,
                                    [&] {
                                        copied = true;
                                        return true;
                                    }),
              QuestionBank::CopyResult::kNotAttached);
    EXPECT_FALSE(copied);
    EXPECT_EQ(bank.LastFault(), BankFault::kForeignSideFile);
    EXPECT_NE(bank.LastFaultReason().find(journal_), std::string::npos);
    EXPECT_EQ(ReadFileBytes(bank_path_), bank_bytes);
    // The open bank goes on as before.
    EXPECT_EQ(FirstTitle(bank), store::gbk("合并的题目"));
}

// A rollback journal names its super-journal in a record at its end (the
// name, its length and checksum, the journal magic); SQLite, once it has
// played the journal back, deletes that super-journal. The record is added
// to a real hot journal here as SQLite writes it at a multi-file commit.
void NameSuperJournal(const std::string& journal, const std::string& super_journal) {
    std::string record(4, '\0');  // the page number SQLite puts before the name
    record += super_journal;
    uint32_t checksum = 0;
    for (char c : super_journal) checksum += static_cast<uint32_t>(c);
    for (uint32_t value : {static_cast<uint32_t>(super_journal.size()), checksum}) {
        for (int shift = 24; shift >= 0; shift -= 8) record += static_cast<char>(value >> shift);
    }
    record += std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    store::testing::WriteFileBytes(journal, ReadFileBytes(journal) + record);
}

TEST_F(PlantedSideFiles, AJournalNamingTheBanksOwnSuperJournalIsPlayedBackAndItsSuperJournalGoes) {
    // What SQLite leaves after a crash in a commit over two files: the
    // journal names a super-journal beside the bank, which lists the
    // journals of the commit.
    PlantHotJournalFromEditedCopy();
    const std::string super_journal = bank_path_ + "-mj0A1B2C93F";
    store::testing::WriteFileBytes(super_journal, journal_ + std::string(1, '\0'));
    NameSuperJournal(journal_, super_journal);
    QuestionBank bank;
    ASSERT_TRUE(bank.Open(bank_path_)) << bank.LastFaultReason();
    EXPECT_EQ(FirstTitle(bank), store::gbk("篡改的题目"));
    EXPECT_FALSE(fs::exists(journal_));
    EXPECT_FALSE(fs::exists(super_journal));
}

// The teacher opens a bank that another user made in a shared folder (mode
// 666) with a hot journal of his beside it. Its super-journal is a file of
// the teacher's: never deleted, whoever owns the journal, whatever the
// folder; the bank is refused with a box that names the journal.
TEST(ForeignSuperJournal, AJournalNamingAnyOtherFileAsItsSuperJournalIsRefusedAndDeletesNothing) {
    constexpr uid_t kTeacher = 12345;
    struct Case {
        const char* what;
        mode_t folder_mode;
        const char* super_journal;  // in the folder; "" for the teacher's file outside it
        bool attached;
    };
    const Case cases[] = {
        {"open folder", 0777, "", false},
        {"sticky folder", 01777, "", false},
        {"attached for an export", 0777, "", true},
        {"a name like a super-journal of another bank", 0777, "other.tk-mj0A1B2C93F", false},
        {"the bank's name without hexadecimal digits", 0777, "b.tk-mjournal", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store::testing::SharedFolder shared;
        store::testing::SharedFolder teachers;
        if (shared.path().empty() || teachers.path().empty()) GTEST_SKIP() << "no folder below /tmp";
        ASSERT_EQ(::chmod(shared.path().c_str(), c.folder_mode), 0);
        ASSERT_EQ(::chmod(teachers.path().c_str(), 0755), 0);
        const std::string bank_path = shared / "b.tk";
        const std::string journal = bank_path + "-journal";
        const std::string victim = *c.super_journal ? shared / c.super_journal : teachers / "notes.txt";
        testing::MakeBankFile(bank_path, {{"n1", "题目"}});
        {
            const std::string copy = shared / "copy.tk";
            fs::copy_file(bank_path, copy);
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
            Exec(db, "PRAGMA synchronous = OFF");
            Exec(db, "BEGIN; DELETE FROM t_question;");
            fs::copy_file(copy + "-journal", journal);
            sqlite3_close_v2(db);
            fs::remove(copy);
        }
        NameSuperJournal(journal, victim);
        store::testing::WriteFileBytes(victim, "the teacher's notes");
        ASSERT_EQ(::chmod(bank_path.c_str(), 0666), 0);
        ASSERT_EQ(::chmod(journal.c_str(), 0666), 0);
        if (!GiveToOtherUser(bank_path) || !GiveToOtherUser(journal) ||
            ::chown(victim.c_str(), kTeacher, kTeacher) != 0 ||
            ::chown(teachers.path().c_str(), kTeacher, kTeacher) != 0) {
            GTEST_SKIP() << "chown needs root";
        }
        const std::string other_bank = teachers / "own.tk";
        testing::MakeBankFile(other_bank, {{"m1", "老师自己的题库"}});
        ASSERT_EQ(::chown(other_bank.c_str(), kTeacher, kTeacher), 0);
        const std::string bank_bytes = ReadFileBytes(bank_path);
        const std::string journal_bytes = ReadFileBytes(journal);

        // The teacher's program, as the teacher: root may delete anything.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setresgid(kTeacher, kTeacher, kTeacher) != 0 ||
                ::setresuid(kTeacher, kTeacher, kTeacher) != 0) {
                ::_exit(100);
            }
            QuestionBank bank;
            bool refused = false;
            if (c.attached) {
                if (!bank.Open(other_bank)) ::_exit(2);
                refused = bank.WithAttachedBank(bank_path, [] { return true; }) ==
                          QuestionBank::CopyResult::kNotAttached;
            } else {
                refused = !bank.Open(bank_path);
            }
            if (!refused) ::_exit(3);
            if (bank.LastFault() != BankFault::kForeignSideFile) ::_exit(4);
            const std::string reason = bank.LastFaultReason();
            if (reason.find("[" + journal + "]") == std::string::npos) ::_exit(5);
            if (reason.find(victim) == std::string::npos) ::_exit(6);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "cannot act as another user here";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "2 other bank, 3 opened, 4 fault, 5/6 box text";
        EXPECT_EQ(ReadFileBytes(victim), "the teacher's notes");
        EXPECT_TRUE(ReadFileBytes(bank_path) == bank_bytes) << "the bank was changed";
        EXPECT_TRUE(ReadFileBytes(journal) == journal_bytes) << "the journal was changed";
    }
}

TEST(BankOwnFiles, OnlyTheBanksSideFilesAndSuperJournalsNamedAfterItAreItsOwn) {
    const std::string bank = "/school/b.tk";
    struct Case {
        const char* path;
        bool own;
        bool super_journal;
    } const cases[] = {
        {"/school/b.tk", true, false},
        {"/school/b.tk-journal", true, false},
        {"/school/b.tk-wal", true, false},
        {"/school/b.tk-shm", true, false},
        {"/school/b.tk-mj0A1B2C93F", true, true},
        {"/school/b.tk-mjabc", true, true},
        {"/school/b.tk-mj", false, false},
        {"/school/b.tk-mjournal", false, false},
        {"/school/b.tk-mj12/../notes", false, false},
        {"/school/b.tk-journal2", false, false},
        {"/school/b.tkx-journal", false, false},
        {"/school/other.tk-mj0A1B2C93F", false, false},
        {"/home/teacher/notes.txt", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsOwnFileOf(c.path, bank), c.own) << c.path;
        EXPECT_EQ(IsSuperJournalOf(c.path, bank), c.super_journal) << c.path;
    }
}

TEST_F(PlantedSideFiles, ASuperJournalNameIsReadAsSQLiteReadsIt) {
    PlantHotJournalFromEditedCopy();
    const std::string plain = ReadFileBytes(journal_);
    EXPECT_EQ(SuperJournalNamedBy(journal_, 512), "");
    NameSuperJournal(journal_, "/home/teacher/notes.txt");
    EXPECT_EQ(SuperJournalNamedBy(journal_, 512), "/home/teacher/notes.txt");
    // Longer than SQLite reads, or with a checksum that does not hold: none.
    EXPECT_EQ(SuperJournalNamedBy(journal_, 10), "");
    std::string bytes = ReadFileBytes(journal_);
    bytes[bytes.size() - 12] ^= 1;
    store::testing::WriteFileBytes(journal_, bytes);
    EXPECT_EQ(SuperJournalNamedBy(journal_, 512), "");
    // A name is taken up to its first NUL, as SQLite takes it.
    store::testing::WriteFileBytes(journal_, plain);
    NameSuperJournal(journal_, std::string("/tmp/x\0tail", 11));
    EXPECT_EQ(SuperJournalNamedBy(journal_, 512), "/tmp/x");
    EXPECT_EQ(SuperJournalNamedBy(folder_.Path("missing"), 512), std::nullopt);
}

TEST(SideFileCheck, JudgesTheFileNotTheName) {
    store::testing::ScratchFolder folder{"side_check"};
    const std::string db = folder.Path("b.tk");
    store::testing::WriteFileBytes(db, "bank");
    const std::string side = folder.Path("b.tk-journal");
    EXPECT_EQ(CheckSideFile(side, db).state, SideFileState::kAbsent);
    store::testing::WriteFileBytes(side, "own");
    EXPECT_EQ(CheckSideFile(side, db).state, SideFileState::kUsable);
    ::chmod(side.c_str(), 0);
    EXPECT_EQ(CheckSideFile(side, db).state, SideFileState::kUsable);
    fs::remove(side);
    fs::create_symlink("nowhere", side);
    EXPECT_EQ(CheckSideFile(side, db).state, SideFileState::kRefused);
}

}  // namespace
}  // namespace qbforge
