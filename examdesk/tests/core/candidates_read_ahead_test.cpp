// What the paper is chosen from, read ahead while the student reads the
// rules: given at 开始! without reading the library again, and read again
// whenever the library may have changed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/exam_library_reader.h"
#include "store/command_support.h"
#include "store/faulty_file_system.h"
#include "store/scratch_folder.h"
#include "tests/core/support/library_maker.h"

namespace examdesk {
namespace {

namespace fs = std::filesystem;
using Op = store::FaultyFileSystem::Op;

// The password every library here is made with and opened under; the last test reads ahead with
// "wrong" instead.
constexpr const char* kPassword = "pw";

// The serial sets the number and the content, and the expected strings show that questions become
// records in the order given, so question 2 is record 2.
testing::LibraryQuestion Question(int serial, int32_t type, float value) {
    testing::LibraryQuestion q;
    q.number = "n" + std::to_string(serial);
    q.type = type;
    q.value = value;
    q.content = "<p>question " + std::to_string(serial) + "</p>";
    return q;
}

// Record, type and value of every candidate, in order.
std::string Listed(const CandidateLists& lists) {
    // Each value goes through std::to_string, so a value of 2 prints as "2.000000"; each list ends
    // in "| ", so an empty list still shows, and five lists give five bars.
    std::string text;
    for (const CandidateList& list : lists) {
        for (const Candidate& c : list) {
            text += std::to_string(c.record_number) + ":" + std::to_string(c.type) + ":" + std::to_string(c.value) + " ";
        }
        text += "| ";
    }
    return text;
}

// SetUp makes the library before installing files_, so the making is not counted; TearDown puts
// the default file system back so later tests do not read through files_.
class CandidatesReadAheadTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakeLibrary();
        store::ProcessDatabaseList().set_file_system(files_);
    }
    void MakeLibrary() {
        ASSERT_TRUE(testing::MakeExamLibrary(path_, kPassword, {Question(1, 1, 2), Question(2, 3, 1), Question(3, 1, 4)}));
    }
    void TearDown() override { store::ProcessDatabaseList().set_file_system(store::DefaultFileSystem()); }

    // The candidates an exam reads after opening the library, and how many
    // reads of the files reading them took.
    std::string ReadAtStart(ExamLibraryReader& reader, int* reads) {
        CandidateLists lists;
        OpenLibrary open(reader, path_, kPassword);
        EXPECT_TRUE(open.is_open());
        // The count starts after the open, so only the reads ReadCandidates makes are measured.
        const int before = files_.Calls(Op::kRead);
        reader.ReadCandidates(lists);
        *reads = files_.Calls(Op::kRead) - before;
        EXPECT_EQ(reader.error_code(), 0);
        return Listed(lists);
    }

    store::testing::ScratchFolder dir_;
    // Built from dir_, which is why dir_ is declared before it.
    std::string path_ = dir_ / "lib.edb";
    store::FaultyFileSystem files_;
};

TEST_F(CandidatesReadAheadTest, AnUnchangedLibraryIsNotReadAgainForOneExam) {
    ExamLibraryReader fresh;
    int reads = 0;
    const std::string expected = ReadAtStart(fresh, &reads);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(expected, "1:1:2.000000 3:1:4.000000 | | 2:3:1.000000 | | | ");

    // With a settling time of 0 a library just made counts as settled; the "just written" case
    // shows that 3600 seconds makes the same library be read again.
    ExamLibraryReader reader(std::chrono::seconds(0));
    reader.ReadCandidatesAhead(path_, kPassword);
    EXPECT_EQ(reader.error_code(), 0);
    EXPECT_EQ(ReadAtStart(reader, &reads), expected);
    EXPECT_EQ(reads, 0);
    // The next exam reads the library again.
    EXPECT_EQ(ReadAtStart(reader, &reads), expected);
    EXPECT_GT(reads, 0);
}

TEST_F(CandidatesReadAheadTest, ALibraryThatMayHaveChangedOrIsLargeIsReadAgain) {
    const struct {
        const char* what;
        std::chrono::seconds settled;
        std::function<void(const std::string& path)> change;
        const char* expected;
        // Defaults to the reader's own limit; only the last case lowers it, to 1024.
        int64_t largest = ExamLibraryReader::kLargestReadAhead;
    } cases[] = {
        {"a question appended", std::chrono::seconds(0),
         [](const std::string& path) {
             // Opens the library under its own alias, appends question 4 of type 5 and value 3,
             // and closes; the expected text gains "4:5:3.000000" in the fourth list.
             store::OpenDatabaseOptions options;
             options.alias = "maker";
             options.password = kPassword;
             ASSERT_TRUE(store::OpenDatabase(path, options));
             ASSERT_TRUE(testing::AppendExamQuestion(Question(4, 5, 3)));
             store::CloseDatabase("maker");
         },
         "1:1:2.000000 3:1:4.000000 | | 2:3:1.000000 | 4:5:3.000000 | | "},
        {"another file of the same bytes in its place", std::chrono::seconds(0),
         [](const std::string& path) {
             // Copy then rename puts a new file of the same bytes in the library's place: the
             // candidates are unchanged, yet they must be read again.
             fs::copy_file(path, path + ".copy");
             fs::rename(path + ".copy", path);
         },
         "1:1:2.000000 3:1:4.000000 | | 2:3:1.000000 | | | "},
        // Changed a moment before: a change right behind it could leave its
        // times as they were.
        {"just written", std::chrono::seconds(3600), [](const std::string&) {},
         "1:1:2.000000 3:1:4.000000 | | 2:3:1.000000 | | | "},
        // Too large to hold the window up for.
        {"larger than the largest read ahead", std::chrono::seconds(0), [](const std::string&) {},
         "1:1:2.000000 3:1:4.000000 | | 2:3:1.000000 | | | ", 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a freshly made library and a new reader, so no case inherits
        // another's read-ahead.
        MakeLibrary();
        ExamLibraryReader reader(c.settled, c.largest);
        reader.ReadCandidatesAhead(path_, kPassword);
        c.change(path_);
        int reads = 0;
        EXPECT_EQ(ReadAtStart(reader, &reads), c.expected);
        EXPECT_GT(reads, 0);
    }
}

TEST_F(CandidatesReadAheadTest, NothingIsReadAheadForAnotherPasswordOrLibrary) {
    ExamLibraryReader reader(std::chrono::seconds(0));
    // A read-ahead under the wrong password leaves no error code for the exam to see.
    reader.ReadCandidatesAhead(path_, "wrong");
    EXPECT_EQ(reader.error_code(), 0) << "nothing is reported ahead";
    int reads = 0;
    ReadAtStart(reader, &reads);
    EXPECT_GT(reads, 0);

    // A path with no file behind it is likewise not kept, and the exam's own read still goes to
    // the files.
    reader.ReadCandidatesAhead(dir_ / "missing.edb", kPassword);
    ReadAtStart(reader, &reads);
    EXPECT_GT(reads, 0);
}

}  // namespace
}  // namespace examdesk
