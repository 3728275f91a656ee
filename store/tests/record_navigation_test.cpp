/*
 * Tests record navigation and database selection on two empty, password-less libraries, a.edb and
 * b.edb, that SetUp makes in a scratch folder. GoToRecord pulls any number into the records
 * present. GetRecordNumber gives 0 before the first record and the count plus one after the last.
 * SelectDatabase finds an open library by alias, title or path, matching "B" to the alias b and
 * "B.EDB" to b.edb. TearDown closes every database, so no library stays current into the next
 * test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "question_pattern.h"
#include "store/commands.h"
#include "store/exam_library.h"
#include "store/record_commands.h"
#include "store/scratch_folder.h"

namespace store {
namespace {

class RecordNavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a.edb", "b.edb"}) ASSERT_TRUE(CreateExamLibrary(dir_ / name, ""));
    }
    void TearDown() override { CloseAllDatabases(); }
    testing::ScratchFolder dir_;
};

TEST_F(RecordNavigationTest, GoToRecordKeepsTheIndexInsideTheLibrary) {
    ASSERT_TRUE(OpenDatabase(dir_ / "a.edb"));
    ASSERT_TRUE(testing::AppendPatternQuestions(0, 0, 4));
    struct Case {
        int32_t number;
        int32_t record_number;  // GetRecordNumber afterwards
    } const cases[] = {{0, 1}, {1, 1}, {3, 3}, {4, 4}, {9, 4}, {-5, 1}, {INT_MIN, 1}, {INT_MAX, 4}};
    for (const Case& c : cases) {
        EXPECT_TRUE(GoToRecord(c.number)) << c.number;
        EXPECT_EQ(GetRecordNumber(), c.record_number) << c.number;
    }
    // Record 3 holds the pattern question with index 2, because AppendPatternQuestions numbers the
    // four records from 0.
    GoToRecord(3);
    int writer = -1, index = -1;
    ASSERT_TRUE(testing::CurrentRecordIsWhole(&writer, &index));
    EXPECT_EQ(index, 2);
}

TEST_F(RecordNavigationTest, RecordNumberFollowsTheCurrentRecord) {
    ASSERT_TRUE(OpenDatabase(dir_ / "a.edb"));
    EXPECT_TRUE(GoToRecord(7));  // empty: the first place
    EXPECT_EQ(GetRecordNumber(), 1);
    ASSERT_TRUE(testing::AppendPatternQuestions(0, 0, 2));
    EXPECT_EQ(GetRecordNumber(), 2);  // the appended record is current
    GoToFirstRecord();
    // Stepping back from the first record still succeeds and leaves position 0.
    EXPECT_TRUE(SkipRecords(-1));
    EXPECT_EQ(GetRecordNumber(), 0);  // before the first
    GoToRecord(2);
    SkipRecords();
    EXPECT_EQ(GetRecordNumber(), 3);  // after the last
}

TEST_F(RecordNavigationTest, WithoutCurrentDatabase) {
    EXPECT_EQ(GetRecordNumber(), 0);
    EXPECT_EQ(LastDatabaseError(), dberr::kNoCurrentDatabase);
    EXPECT_FALSE(GoToRecord(1));
    EXPECT_EQ(LastDatabaseError(), dberr::kNoCurrentDatabase);
}

TEST_F(RecordNavigationTest, SelectDatabaseByAliasTitleOrPath) {
    OpenDatabaseOptions with_alias;
    with_alias.alias = "b";  // the alias of a equals the title of b
    ASSERT_TRUE(OpenDatabase(dir_ / "a.edb", with_alias));
    ASSERT_TRUE(testing::AppendPatternQuestions(0, 0, 3));
    ASSERT_TRUE(OpenDatabase(dir_ / "b.edb"));

    // b is current and empty; a holds three records.
    EXPECT_TRUE(SelectDatabase("B"));
    // "B" selected a through its alias. a holds three records, so GoToRecord(3) stays at 3.
    EXPECT_TRUE(GoToRecord(3));
    EXPECT_EQ(GetRecordNumber(), 3);
    // The path matches b.edb in spite of its case. b is empty, so GoToRecord(3) falls back to 1.
    EXPECT_TRUE(SelectDatabase(dir_ / "B.EDB"));
    EXPECT_TRUE(GoToRecord(3));
    EXPECT_EQ(GetRecordNumber(), 1);

    // An empty name, an unknown title and a path without ".edb" are all refused.
    for (const std::string& unknown : {std::string(), std::string("c"), dir_ / "a"}) {
        EXPECT_FALSE(SelectDatabase(unknown)) << unknown;
        EXPECT_EQ(LastDatabaseError(), dberr::kDatabaseNotOpen);
        EXPECT_EQ(GetRecordNumber(), 1) << "b stays current";
    }
}

TEST_F(RecordNavigationTest, CloseAllDatabasesLeavesNoneOpen) {
    ASSERT_TRUE(OpenDatabase(dir_ / "a.edb"));
    ASSERT_TRUE(OpenDatabase(dir_ / "b.edb"));
    CloseAllDatabases();
    EXPECT_EQ(LastDatabaseError(), 0);
    // After CloseAllDatabases, a name that was open a moment ago is no longer found, and no
    // library is current.
    EXPECT_FALSE(SelectDatabase("a"));
    EXPECT_EQ(GetRecordNumber(), 0);
    EXPECT_EQ(LastDatabaseError(), dberr::kNoCurrentDatabase);
    EXPECT_TRUE(OpenDatabase(dir_ / "a.edb"));  // really closed
}

}  // namespace
}  // namespace store
