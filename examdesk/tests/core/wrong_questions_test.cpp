#include "core/wrong_questions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "store/clock.h"
#include "store/command_support.h"
#include "store/commands.h"
#include "store/database_error.h"
#include "store/faulty_file_system.h"
#include "store/gbk.h"
#include "store/database_names.h"
#include "store/exam_library.h"
#include "store/fake_clock.h"
#include "store/record_commands.h"
#include "store/name_swapper.h"
#include "store/scripted_dialogs.h"
#include "store/whole_file.h"
#include "tests/core/support/library_maker.h"
#include "tests/core/support/paper_fixture.h"
#include "tests/core/support/read_only_library.h"
#include "store/scratch_folder.h"

namespace examdesk {
namespace {

using testing::AddQuestion;
using testing::LibraryQuestion;
using testing::Question;

constexpr const char* kBuiltIn = "built-in";
constexpr const char* kOwn = "own-password";

// The numbers of a library's records in order, or {"<closed?>"} when it
// cannot be opened (which also proves that nothing else holds it open).
std::vector<std::string> Numbers(const std::string& path, const std::string& password) {
    if (!store::OpenDatabase(path, password)) return {"<cannot open>"};
    std::vector<std::string> numbers;
    store::GoToFirstRecord();
    while (!store::IsAfterLastRecord()) {
        numbers.push_back(store::ReadFieldText("number"));
        store::SkipRecords(1);
    }
    store::CloseDatabase();
    return numbers;
}

PaperQuestion Scored(const std::string& number, float value, float obtained) {
    PaperQuestion q = Question(value, "A");
    q.number = number;
    q.obtained = obtained;
    return q;
}

// A current library of five questions (two share the number "q2") and a
// paper over it: q1 right, q2 wrong, q3 a subjective 2.999 of 3, q4 an
// unscored subjective question, q5 not on the paper.
class WrongQuestions : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = dir_ / "lib.edb";
        ASSERT_TRUE(MakeLibrary(library_));
        session_ = testing::EmptyPaper();
        session_.library_path = library_;
        session_.library_password_in_use = kOwn;
        AddQuestion(session_, kSingleChoice, Scored("q1", 2, 2));
        AddQuestion(session_, kSingleChoice, Scored("q2", 2, 0));
        AddQuestion(session_, kSubjective, Scored("q3", 3, 2.999f));
        AddQuestion(session_, kSubjective, Scored("q4", 3, 0));
    }
    bool MakeLibrary(const std::string& path) {
        std::vector<LibraryQuestion> questions;
        for (const char* number : {"q1", "q2", "q3", "q2", "q4", "q5"}) {
            LibraryQuestion q;
            q.number = number;
            q.content = std::string("content of ") + number;
            questions.push_back(q);
        }
        return testing::MakeExamLibrary(path, kOwn, questions);
    }
    std::string Target() const { return dir_ / "做错的题.edb"; }

    store::testing::ScratchFolder dir_;
    std::string library_;
    ExamSession session_;
    store::ScriptedDialogs dialogs_;
};

TEST_F(WrongQuestions, WrongAndUnscoredQuestionsAreAppendedWithEveryRecordOfTheirNumber) {
    EXPECT_EQ(ExportWrongQuestions(session_, dialogs_, dir_.path(), kBuiltIn), kExportDone);
    EXPECT_EQ(Numbers(Target(), kBuiltIn), (std::vector<std::string>{"q2", "q2", "q4"}));
    EXPECT_EQ(dialogs_.MessageTexts(),
              std::vector<std::string>{"当前做错的题目保存在程序的当前目录下。"});
    EXPECT_EQ(dialogs_.shown()[0].caption, "恭喜！");
    EXPECT_EQ(dialogs_.shown()[0].style, store::box::kIconInformation);

    // A second export appends the same questions again.
    EXPECT_EQ(ExportWrongQuestions(session_, dialogs_, dir_.path(), kBuiltIn), kExportDone);
    EXPECT_EQ(Numbers(Target(), kBuiltIn).size(), 6u);
    EXPECT_EQ(Numbers(library_, kOwn).size(), 6u);  // closed again, untouched
}

TEST_F(WrongQuestions, APaperWithoutWrongAnswersStillCreatesTheEmptyLibrary) {
    for (auto& slot : session_.types) {
        for (auto& q : slot.selected_questions) q.obtained = q.value;
    }
    EXPECT_EQ(ExportWrongQuestions(session_, dialogs_, dir_.path(), kBuiltIn), kExportDone);
    EXPECT_EQ(Numbers(Target(), kBuiltIn), std::vector<std::string>{});
    EXPECT_EQ(Numbers(Target(), ""), std::vector<std::string>{"<cannot open>"});  // protected
}

TEST_F(WrongQuestions, ALibraryThatCannotBeOpenedFailsWithEverythingClosed) {
    session_.library_password_in_use = "wrong";
    EXPECT_EQ(ExportWrongQuestions(session_, dialogs_, dir_.path(), kBuiltIn), kExportNothing);
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    // The failure and its cause: the library that did not open, and why.
    EXPECT_EQ(dialogs_.shown()[0].text, "本打算将你做错的题目导出到当前文件夹下，但是失败了！\n"
                                        "考试库【" + library_ + "】无法打开：" +
                                            store::GbkToUtf8(store::GetDatabaseErrorText(
                                                store::dberr::kWrongPassword)));
    EXPECT_EQ(dialogs_.shown()[0].caption, "失败！");
    EXPECT_EQ(dialogs_.shown()[0].style, store::box::kIconError);
    // The library made for the export is gone again.
    EXPECT_FALSE(std::filesystem::exists(Target()));
    EXPECT_FALSE(std::filesystem::exists(store::MemoFileName(Target())));
}

// A full disk while the library is made: no empty file is left to break the
// next export and to show in the start window, and the box says why.
TEST_F(WrongQuestions, AnExportThatFailsOnAFullDiskLeavesNothingBehindAndSaysWhy) {
    {
        store::FaultyFileSystem full;
        full.FailAfter(store::FaultyFileSystem::Op::kWrite, 0, store::FileError::kDiskFull, true,
                       "做错的题.edb");
        store::ProcessDatabaseList().set_file_system(full);
        EXPECT_EQ(ExportWrongQuestions(session_, dialogs_, dir_.path(), kBuiltIn), kExportNothing);
        store::ProcessDatabaseList().set_file_system(store::DefaultFileSystem());
    }
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].caption, "失败！");
    EXPECT_EQ(dialogs_.shown()[0].text, "本打算将你做错的题目导出到当前文件夹下，但是失败了！\n"
                                        "考试库【" + Target() + "】无法建立：" +
                                            store::GbkToUtf8(store::GetDatabaseErrorText(
                                                store::dberr::kCreateFailed)));
    EXPECT_FALSE(std::filesystem::exists(Target()));
    EXPECT_FALSE(std::filesystem::exists(store::MemoFileName(Target())));

    // Once there is room again the export works.
    dialogs_.Clear();
    EXPECT_EQ(ExportWrongQuestions(session_, dialogs_, dir_.path(), kBuiltIn), kExportDone);
    EXPECT_EQ(Numbers(Target(), kBuiltIn), (std::vector<std::string>{"q2", "q2", "q4"}));
}

// A library that was there before a failed export stays.
TEST_F(WrongQuestions, AFailedExportKeepsALibraryThatWasThereBefore) {
    ASSERT_EQ(ExportWrongQuestions(session_, dialogs_, dir_.path(), kBuiltIn), kExportDone);
    session_.library_password_in_use = "wrong";
    EXPECT_EQ(ExportWrongQuestions(session_, dialogs_, dir_.path(), kBuiltIn), kExportNothing);
    EXPECT_EQ(Numbers(Target(), kBuiltIn), (std::vector<std::string>{"q2", "q2", "q4"}));
}

TEST_F(WrongQuestions, InAWrongQuestionLibraryYesDeletesTheRightQuestions) {
    const std::string own = dir_ / "做错的题-旧.edb";
    ASSERT_TRUE(MakeLibrary(own));
    session_.library_path = own;
    dialogs_.QueueAnswer(store::answer::kYes);
    EXPECT_EQ(ExportWrongQuestions(session_, dialogs_, dir_.path(), kBuiltIn), kExportDeleted);
    // q1 is gone for good; q3 (neither right nor wrong) and the rest stay.
    EXPECT_EQ(Numbers(own, kOwn), (std::vector<std::string>{"q2", "q3", "q2", "q4", "q5"}));
    ASSERT_EQ(dialogs_.shown().size(), 2u);
    EXPECT_EQ(dialogs_.shown()[0].caption, "是否删除做对的题？");
    EXPECT_EQ(dialogs_.shown()[0].style, store::box::kIconQuestion + store::box::kYesNo);
    EXPECT_EQ(dialogs_.shown()[1].text, "恭喜你，已经成功的删除了当前题库中你做的题目了。");
    EXPECT_FALSE(store::FileExists(Target()));

    session_.library_password_in_use = "wrong";
    dialogs_.QueueAnswer(store::answer::kYes);
    EXPECT_EQ(ExportWrongQuestions(session_, dialogs_, dir_.path(), kBuiltIn), kExportNothing);
    EXPECT_EQ(dialogs_.shown().back().text,
              "本打算将你做错的题目导出到当前文件夹下，但是失败了！！");
}

TEST_F(WrongQuestions, DeletingRightQuestionsTakesEveryRightNumberWhileBusyBetweenTheBoxes) {
    const std::string own = dir_ / "做错的题-旧.edb";
    ASSERT_TRUE(MakeLibrary(own));
    session_.library_path = own;
    AddQuestion(session_, kTrueFalse, Scored("q5", 1, 1));
    AddQuestion(session_, kSingleChoice, Scored("q1", 2, 2));  // right twice on the paper
    std::vector<std::pair<bool, size_t>> changes;
    const BusyChanged busy_changed = [&](bool busy) {
        changes.push_back({busy, dialogs_.shown().size()});
    };
    dialogs_.QueueAnswer(store::answer::kYes);
    EXPECT_EQ(ExportWrongQuestions(session_, dialogs_, dir_.path(), kBuiltIn, busy_changed),
              kExportDeleted);
    EXPECT_EQ(Numbers(own, kOwn), (std::vector<std::string>{"q2", "q3", "q2", "q4"}));
    EXPECT_EQ(changes, (std::vector<std::pair<bool, size_t>>{{true, 1}, {false, 1}}));
    EXPECT_EQ(dialogs_.shown().size(), 2u);
}

TEST_F(WrongQuestions, InAWrongQuestionLibraryNoWritesUnderTheTypedName) {
    const std::string folder = dir_ / "做错的题";
    std::filesystem::create_directory(folder);
    const std::string own = folder + "/lib.edb";  // the folder name counts too
    ASSERT_TRUE(MakeLibrary(own));
    session_.library_path = own;

    dialogs_.QueueAnswer(store::answer::kNo);
    dialogs_.QueueInput(std::nullopt);
    EXPECT_EQ(ExportWrongQuestions(session_, dialogs_, dir_.path(), kBuiltIn), kExportNothing);

    dialogs_.QueueAnswer(store::answer::kNo);
    dialogs_.QueueInput("又做错的题");
    EXPECT_EQ(ExportWrongQuestions(session_, dialogs_, dir_.path(), kBuiltIn), kExportDone);
    EXPECT_EQ(Numbers(dir_ / "又做错的题.edb", kBuiltIn),
              (std::vector<std::string>{"q2", "q2", "q4"}));
    const auto& input = dialogs_.shown()[1];
    EXPECT_EQ(input.text, "将把当前又做错的题目集中成一个新的考试库，请输入考试库名字：");
    EXPECT_EQ(input.caption, "请输入错题库的名字：");
}

TEST_F(WrongQuestions, ANewLibraryNameReachingOutOfTheProgramFolderIsRefused) {
    const std::string folder = dir_ / "做错的题";
    std::filesystem::create_directory(folder);
    const std::string program = folder + "/program";
    std::filesystem::create_directory(program);
    session_.library_path = folder + "/lib.edb";
    ASSERT_TRUE(MakeLibrary(session_.library_path));
    std::filesystem::create_directory(program + "/a");

    const std::string reaching_out =
        "错题库的名字中不能有“/”或“\\”：错题库只能保存在程序的当前文件夹下，请换一个名字。";
    // Empty or dots only: a hidden file of no name.
    const std::string nameless = "错题库的名字不能是空的，也不能只有“.”：请换一个名字。";
    const std::pair<const char*, std::string> cases[] = {
        {"../esc", reaching_out}, {"a/b", reaching_out},  {"/tmp/x", reaching_out},
        {"a\\b", reaching_out},   {"..\\esc", reaching_out}, {"", nameless},
        {".", nameless},          {"..", nameless},
    };
    for (const auto& [name, refusal] : cases) {
        SCOPED_TRACE(name);
        const auto before = std::filesystem::recursive_directory_iterator(dir_.path());
        const size_t entries = std::distance(before, {});
        dialogs_.Clear();
        dialogs_.QueueAnswer(store::answer::kNo);
        dialogs_.QueueInput(name);
        EXPECT_EQ(ExportWrongQuestions(session_, dialogs_, program, kBuiltIn), kExportNothing);
        ASSERT_EQ(dialogs_.shown().size(), 3u);
        EXPECT_EQ(dialogs_.shown()[2].caption, "名字不合适！");
        EXPECT_EQ(dialogs_.shown()[2].text, refusal);
        const auto after = std::filesystem::recursive_directory_iterator(dir_.path());
        EXPECT_EQ(static_cast<size_t>(std::distance(after, {})), entries) << "nothing written";
    }

    // Dots without a separator stay in the program's folder.
    dialogs_.QueueAnswer(store::answer::kNo);
    dialogs_.QueueInput("..错题");
    EXPECT_EQ(ExportWrongQuestions(session_, dialogs_, program, kBuiltIn), kExportDone);
    EXPECT_TRUE(store::FileExists(program + "/..错题.edb"));
}

// Both files of a library, for comparing libraries byte for byte.
std::string LibraryBytes(const std::string& path) {
    return store::ReadWholeFile(path).value_or("<missing>") + "|" +
           store::ReadWholeFile(store::MemoFileName(path)).value_or("<missing>");
}

TEST_F(WrongQuestions, ExportAppendsTheSameBytesAsOneCopyPerWrongQuestion) {
    // Wrong questions in another order than the library's, one whose number
    // has two records, one standing twice on the paper, and a right one
    // among them.
    store::FakeClock clock;
    store::ScopedClock fixed_time(clock);
    session_ = testing::EmptyPaper();
    session_.library_path = library_;
    session_.library_password_in_use = kOwn;
    AddQuestion(session_, kSingleChoice, Scored("q5", 2, 0));
    AddQuestion(session_, kSingleChoice, Scored("q1", 2, 2));
    AddQuestion(session_, kSingleChoice, Scored("q3", 2, 0));
    AddQuestion(session_, kMultipleChoice, Scored("q2", 2, 1));
    AddQuestion(session_, kTrueFalse, Scored("q1", 1, 0));
    AddQuestion(session_, kSubjective, Scored("q5", 3, 0));

    // What appending once per wrong question, in paper order, leaves.
    const std::string per_question = dir_ / "per-question.edb";
    ASSERT_TRUE(store::CreateExamLibrary(per_question, kBuiltIn));
    store::OpenDatabaseOptions source;
    source.alias = "source";
    source.password = kOwn;
    ASSERT_TRUE(store::OpenDatabase(library_, source));
    ASSERT_TRUE(store::OpenDatabase(per_question, kBuiltIn));
    for (const char* number : {"q5", "q3", "q2", "q1", "q5"}) {
        ASSERT_TRUE(store::AppendRecordsFrom("source", MatchQuestionNumber(number)));
    }
    store::CloseAllDatabases();

    ASSERT_EQ(ExportWrongQuestions(session_, dialogs_, dir_.path(), kBuiltIn), kExportDone);
    EXPECT_EQ(Numbers(Target(), kBuiltIn),
              (std::vector<std::string>{"q5", "q3", "q2", "q2", "q1", "q5"}));
    EXPECT_TRUE(LibraryBytes(Target()) == LibraryBytes(per_question));
}

TEST_F(WrongQuestions, BusyOnlyBetweenTheLastAnswerAndTheClosingBox) {
    // When the busy state changes: how many boxes had been shown by then.
    std::vector<std::pair<bool, size_t>> changes;
    const BusyChanged busy_changed = [&](bool busy) {
        changes.push_back({busy, dialogs_.shown().size()});
    };
    EXPECT_EQ(ExportWrongQuestions(session_, dialogs_, dir_.path(), kBuiltIn, busy_changed),
              kExportDone);
    EXPECT_EQ(changes, (std::vector<std::pair<bool, size_t>>{{true, 0}, {false, 0}}));
    EXPECT_EQ(dialogs_.shown().size(), 1u);

    // In a wrong-question library: after the question and the name box; a
    // failure ends the busy state before its box.
    const std::string own = dir_ / "做错的题-旧.edb";
    ASSERT_TRUE(MakeLibrary(own));
    session_.library_path = own;
    session_.library_password_in_use = "wrong";
    changes.clear();
    dialogs_.QueueAnswer(store::answer::kNo);
    dialogs_.QueueInput("又做错的题");
    EXPECT_EQ(ExportWrongQuestions(session_, dialogs_, dir_.path(), kBuiltIn, busy_changed),
              kExportNothing);
    EXPECT_EQ(changes, (std::vector<std::pair<bool, size_t>>{{true, 3}, {false, 3}}));
    EXPECT_EQ(dialogs_.shown().back().caption, "失败！");
}

TEST_F(WrongQuestions, AReadOnlyLibraryStillGivesItsWrongQuestions) {
    testing::ReadOnlyLibrary read_only("lib.edb");
    EXPECT_EQ(ExportWrongQuestions(session_, dialogs_, dir_.path(), kBuiltIn), kExportDone);
    EXPECT_EQ(Numbers(Target(), kBuiltIn), (std::vector<std::string>{"q2", "q2", "q4"}));
}

TEST_F(WrongQuestions, DeletingFromAReadOnlyLibraryReportsThatItCannotBeWritten) {
    const std::string own = dir_ / "做错的题-旧.edb";
    ASSERT_TRUE(MakeLibrary(own));
    session_.library_path = own;
    {
        testing::ReadOnlyLibrary read_only("旧.edb");
        dialogs_.QueueAnswer(store::answer::kYes);
        EXPECT_EQ(ExportWrongQuestions(session_, dialogs_, dir_.path(), kBuiltIn), kExportNothing);
    }
    ASSERT_EQ(dialogs_.shown().size(), 2u);
    EXPECT_EQ(dialogs_.shown()[1].text,
              "考试库【" + own + "】不能写入：指定文件不能被访问。做对的题目没有删除。");
    EXPECT_EQ(dialogs_.shown()[1].caption, "失败！");
    EXPECT_EQ(dialogs_.shown()[1].style, store::box::kIconError);
    EXPECT_EQ(Numbers(own, kOwn).size(), 6u);
}

// Another user's link at either file of the wrong-question library (to a
// library of a teacher that every student may write, say): no student's
// questions go there, and the box names the link.
TEST_F(WrongQuestions, AnotherUsersLinkAtTheWrongQuestionLibraryIsNotWrittenThrough) {
    const std::string teachers = dir_ / "teachers.edb";
    ASSERT_TRUE(MakeLibrary(teachers));
    const std::string teachers_bytes = LibraryBytes(teachers);
    struct Case {
        const char* what;
        std::string link;
        std::string to;
    };
    const Case cases[] = {
        {"the .edb", Target(), teachers},
        {"the .EDT", store::MemoFileName(Target()), store::MemoFileName(teachers)},
        {"the .edt in lower case", dir_ / "做错的题.edt", store::MemoFileName(teachers)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::symlink(c.to.c_str(), c.link.c_str()), 0);
        if (::lchown(c.link.c_str(), 54321, 54321) != 0) GTEST_SKIP() << "lchown needs root";
        dialogs_.Clear();
        EXPECT_EQ(ExportWrongQuestions(session_, dialogs_, dir_.path(), kBuiltIn), kExportNothing);
        ASSERT_EQ(dialogs_.shown().size(), 1u);
        EXPECT_EQ(dialogs_.shown()[0].caption, "失败！");
        EXPECT_NE(dialogs_.shown()[0].text.find("其他用户建立的链接"), std::string::npos);
        EXPECT_NE(dialogs_.shown()[0].text.find(c.link), std::string::npos) << "names the link";
        EXPECT_EQ(LibraryBytes(teachers), teachers_bytes);
        EXPECT_TRUE(std::filesystem::is_symlink(c.link));
        std::filesystem::remove(c.link);
        std::filesystem::remove(Target());
    }
}

// Deleting the right questions rewrites the current library: not when it is
// reached through another user's link.
TEST_F(WrongQuestions, DeletingIsRefusedThroughAnotherUsersLink) {
    const std::string teachers = dir_ / "teachers.edb";
    ASSERT_TRUE(MakeLibrary(teachers));
    const std::string teachers_bytes = LibraryBytes(teachers);
    const std::string link = dir_ / "做错的题-链接.edb";
    ASSERT_EQ(::symlink(teachers.c_str(), link.c_str()), 0);
    ASSERT_EQ(::symlink(store::MemoFileName(teachers).c_str(), store::MemoFileName(link).c_str()), 0);
    if (::lchown(link.c_str(), 54321, 54321) != 0) GTEST_SKIP() << "lchown needs root";
    session_.library_path = link;
    dialogs_.QueueAnswer(store::answer::kYes);
    EXPECT_EQ(ExportWrongQuestions(session_, dialogs_, dir_.path(), kBuiltIn), kExportNothing);
    ASSERT_EQ(dialogs_.shown().size(), 2u);
    EXPECT_EQ(dialogs_.shown()[1].caption, "失败！");
    EXPECT_NE(dialogs_.shown()[1].text.find("其他用户建立的链接"), std::string::npos);
    EXPECT_EQ(LibraryBytes(teachers), teachers_bytes);
}

// In an open shared program folder another user swaps a link of his, to
// the student's own private library, in and out of the names of
// 做错的题.edb and its memo file, back and forth, while the student exports
// again and again: each export lands in the wrong-question library with
// "恭喜", or is refused as a link without it; the private library never
// receives a record.
TEST_F(WrongQuestions, ExportsWhileAnotherUserSwapsALinkInNeverWriteThroughIt) {
    constexpr int kExports = 1000;  // three records each
    store::testing::SharedFolder shared;
    if (shared.path().empty()) GTEST_SKIP() << "no shared folder below /tmp";
    const std::string own = dir_ / "own.edb";
    ASSERT_TRUE(store::CreateExamLibrary(own, kBuiltIn));
    ASSERT_EQ(::chmod(own.c_str(), 0600), 0);
    const std::string own_bytes = LibraryBytes(own);
    const std::string target = shared / kWrongQuestionLibraryName;
    ASSERT_TRUE(store::CreateExamLibrary(target, kBuiltIn));
    const auto pairs = store::testing::LinksToSwapWith(target, own, 54321);
    if (pairs.empty()) GTEST_SKIP() << "lchown needs root";
    // As fast as he can, and one round per export, so that exports pass
    // whole between swaps as well as meet them.
    using Pace = store::testing::NameSwapper::Pace;
    for (const Pace pace : {Pace::kFlatOut, Pace::kPerTick}) {
        SCOPED_TRACE(pace == Pace::kFlatOut ? "flat out" : "a round per export");
        const size_t before = Numbers(target, kBuiltIn).size();
        store::testing::NameSwapper swapper(pairs, 54321, pace);
        if (!swapper.started()) GTEST_SKIP() << "cannot act as another user here";
        int exported = 0;
        for (int i = 0; i < kExports; ++i) {
            dialogs_.Clear();
            const int result = ExportWrongQuestions(session_, dialogs_, shared.path(), kBuiltIn);
            swapper.Tick();
            ASSERT_EQ(dialogs_.shown().size(), 1u);
            const store::ScriptedDialogs::Shown& box = dialogs_.shown()[0];
            if (result == kExportDone) {
                EXPECT_EQ(box.caption, "恭喜！");
                ++exported;
                continue;
            }
            EXPECT_EQ(box.caption, "失败！");
            EXPECT_TRUE(box.text.find("其他用户建立的链接") != std::string::npos ||
                        box.text.find("换成了另一个文件") != std::string::npos)
                << box.text;
            EXPECT_NE(box.text.find(shared.path()), std::string::npos) << "names the file";
        }
        swapper.Stop();
        EXPECT_TRUE(LibraryBytes(own) == own_bytes) << "the private library was written";
        EXPECT_EQ(Numbers(target, kBuiltIn).size(), before + 3u * static_cast<size_t>(exported));
    }
}

// The same swap while the student, sitting a wrong-question library in
// the shared folder, removes the questions answered rightly from it: the
// deletions and the packing never reach the private library.
TEST_F(WrongQuestions, DeletionsWhileAnotherUserSwapsALinkInNeverWriteThroughIt) {
    constexpr int kDeletions = 300;
    store::testing::SharedFolder shared;
    if (shared.path().empty()) GTEST_SKIP() << "no shared folder below /tmp";
    const std::string own = dir_ / "own.edb";
    ASSERT_TRUE(MakeLibrary(own));
    ASSERT_EQ(::chmod(own.c_str(), 0600), 0);
    const std::string own_bytes = LibraryBytes(own);
    session_.library_path = shared / kWrongQuestionLibraryName;
    ASSERT_TRUE(MakeLibrary(session_.library_path));
    const auto pairs = store::testing::LinksToSwapWith(session_.library_path, own, 54321);
    if (pairs.empty()) GTEST_SKIP() << "lchown needs root";
    using Pace = store::testing::NameSwapper::Pace;
    for (const Pace pace : {Pace::kFlatOut, Pace::kPerTick}) {
        SCOPED_TRACE(pace == Pace::kFlatOut ? "flat out" : "a round per deletion");
        store::testing::NameSwapper swapper(pairs, 54321, pace);
        if (!swapper.started()) GTEST_SKIP() << "cannot act as another user here";
        for (int i = 0; i < kDeletions; ++i) {
            dialogs_.Clear();
            dialogs_.QueueAnswer(store::answer::kYes);
            const int result = ExportWrongQuestions(session_, dialogs_, shared.path(), kBuiltIn);
            swapper.Tick();
            ASSERT_EQ(dialogs_.shown().size(), 2u);
            const store::ScriptedDialogs::Shown& box = dialogs_.shown()[1];
            if (result == kExportDeleted) {
                EXPECT_EQ(box.caption, "恭喜！");
                continue;
            }
            EXPECT_EQ(box.caption, "失败！");
            EXPECT_TRUE(box.text.find("其他用户建立的链接") != std::string::npos ||
                        box.text.find("换成了另一个文件") != std::string::npos)
                << box.text;
        }
        swapper.Stop();
        EXPECT_TRUE(LibraryBytes(own) == own_bytes) << "the private library was written";
    }
}

TEST(WrongQuestionRule, NeitherWithinAThousandthBelowTheValue) {
    EXPECT_TRUE(IsAnsweredWrongly(Scored("", 3, 0)));
    EXPECT_FALSE(IsAnsweredWrongly(Scored("", 3, 2.999f)));
    EXPECT_FALSE(IsAnsweredRightly(Scored("", 3, 2.999f)));
    EXPECT_TRUE(IsAnsweredRightly(Scored("", 3, 3)));
    EXPECT_TRUE(IsAnsweredRightly(Scored("", 3, 5)));
}

}  // namespace
}  // namespace examdesk
