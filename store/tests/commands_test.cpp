/*
 * Drives the process-wide database commands against exam library files in a scratch folder,
 * checking the values read back, the bytes on disk and the error code each command leaves behind.
 * Every command acts on the current entry of the process database list, so the order of the open,
 * skip and close calls decides which file and record they touch. The fixture closes every database
 * before and after each test. It also swaps the fatal error handler for one that throws, so that
 * calls which would end the program can be caught. OpenLibrary creates a small library and leaves
 * it current for the calls that follow.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "database_fixture.h"
#include "store/command_support.h"
#include "store/commands.h"
#include "store/fatal_error.h"

namespace store {
namespace {

using testing::ExamLibraryFields;
using testing::I32At;
using testing::ReadBytes;
using testing::ScratchFolder;

// Relative paths are taken from `folder` while the object lives.
class ScopedWorkingDirectory {
public:
    // The old directory is taken before changing it so the destructor can return there; copying is
    // deleted so no two objects restore the same directory.
    explicit ScopedWorkingDirectory(const std::string& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~ScopedWorkingDirectory() { std::filesystem::current_path(previous_); }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

// Thrown by the test's fatal error handler, so a fatal path unwinds into a catch instead of ending
// the test run.
struct FatalErrorThrown : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Every test starts and ends with no database open.
class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Closing first makes sure that no database left over from an earlier test is current; the
        // old handler is kept so TearDown can put it back.
        CloseAll();
        old_handler_ = SetFatalErrorHandler([](const std::string& text) { throw FatalErrorThrown(text); });
    }
    void TearDown() override {
        CloseAll();
        SetFatalErrorHandler(std::move(old_handler_));
    }
    static void CloseAll() { ProcessDatabaseList().CloseAll(); }

    // An exam library of `records` questions, open and current.
    std::string OpenLibrary(int records, const std::string& name = "lib.edb") {
        const std::string path = dir_ / name;
        EXPECT_TRUE(CreateDatabase(path, ExamLibraryFields()));
        EXPECT_TRUE(OpenDatabase(path));
        // Record k gets number "qk", type 1 for even k and 2 for odd k, and value 1.5 * (k + 1);
        // each write goes to the record just appended.
        for (int k = 0; k < records; ++k) {
            EXPECT_TRUE(AppendRecord());
            EXPECT_TRUE(WriteField("number", "q" + std::to_string(k)));
            EXPECT_TRUE(WriteField("type", k % 2 + 1));
            EXPECT_TRUE(WriteField("value", 1.5 * (k + 1)));
        }
        return path;
    }

    ScratchFolder dir_;
    FatalErrorHandler old_handler_;
};

TEST_F(CommandsTest, ExportAndReadBackAQuestion) {
    const std::string path = dir_ / "lib.edb";
    ASSERT_TRUE(CreateDatabase(path, ExamLibraryFields()));
    ASSERT_TRUE(OpenDatabase(path));
    ASSERT_TRUE(SetDatabasePassword("built-in"));
    CloseDatabase();

    // Once a password is set, opening without it fails with -78, and opening with it succeeds.
    ASSERT_FALSE(OpenDatabase(path));
    EXPECT_EQ(LastDatabaseError(), -78);
    ASSERT_TRUE(OpenDatabase(path, "built-in"));
    const std::string html = "<P>" + std::string(1200, 'x') + "</P>";
    ASSERT_TRUE(AppendRecord());
    ASSERT_TRUE(WriteField("number", "20240101_123456"));
    ASSERT_TRUE(WriteField("type", 5));
    ASSERT_TRUE(WriteField("keycount", 2));
    ASSERT_TRUE(WriteField("key", gbk("北京\t上海")));
    ASSERT_TRUE(WriteField("title", gbk("填空")));
    ASSERT_TRUE(WriteField("value", 2.5));  // a double into a float field
    // The callback is resolved only when the write happens, and it yields the 1207-byte html
    // string.
    ASSERT_TRUE(WriteFields({{"content", TypedValue::Callback([&] { return TypedValue(html); })},
                             {"other1", "analysis"}}));
    CloseDatabase();

    ASSERT_TRUE(OpenDatabase(path, "built-in"));
    GoToFirstRecord();
    ASSERT_FALSE(IsAfterLastRecord());
    EXPECT_EQ(ReadFieldText("number"), "20240101_123456");
    EXPECT_EQ(ReadFieldInt("type"), 5);
    // Field names match whatever their case.
    EXPECT_EQ(ReadField("KEYCOUNT"), TypedValue::Integer(2));
    EXPECT_EQ(ReadFieldText("key"), gbk("北京\t上海"));
    EXPECT_EQ(ReadField("value"), TypedValue::Float(2.5f));
    EXPECT_EQ(ReadFieldFloat("value"), 2.5f);
    // Fields can also be read by number, and number 2 holds the content.
    EXPECT_EQ(ReadField(2), TypedValue::Text(html));
    EXPECT_EQ(ReadFieldText("other1"), "analysis");
    EXPECT_EQ(ReadFieldText("text1"), "");
    // Skipping from the last record lands after it with error 0; skipping again from there fails
    // with -26.
    EXPECT_TRUE(SkipRecords());
    EXPECT_TRUE(IsAfterLastRecord());
    EXPECT_EQ(LastDatabaseError(), 0);
    EXPECT_FALSE(SkipRecords());
    EXPECT_EQ(LastDatabaseError(), -26);
}

TEST_F(CommandsTest, EmptyLibraryReadsEmptyValues) {
    OpenLibrary(0);
    GoToFirstRecord();
    EXPECT_TRUE(IsAfterLastRecord());
    // With no record, each read still returns an empty value of its field's type, and the error is
    // -10.
    EXPECT_EQ(ReadField("number"), TypedValue::Text(""));
    EXPECT_EQ(LastDatabaseError(), -10);
    EXPECT_EQ(ReadField("type"), TypedValue::Integer(0));
    EXPECT_EQ(ReadField("value"), TypedValue::Float(0));
    EXPECT_EQ(ReadField("content"), TypedValue::Text(""));
}

TEST_F(CommandsTest, AppendWithOmittedValuesTakesTheNextSerial) {
    const std::string path = OpenLibrary(2);
    // The two empty values are left out, so "number" stays empty; the third value reaches "type".
    // The new record becomes current at index 2.
    ASSERT_TRUE(AppendRecord({TypedValue(), TypedValue(), 7}));
    const std::string bytes = ReadBytes(path);
    // With two records already in, the header words at bytes 16 and 20 read 3 and 4 afterwards.
    EXPECT_EQ(I32At(bytes, 16), 3);
    EXPECT_EQ(I32At(bytes, 20), 4);
    EXPECT_EQ(I32At(bytes, 1052 + 2 * 2301), 3);
    EXPECT_EQ(ReadFieldInt("type"), 7);
    EXPECT_EQ(ReadFieldText("number"), "");
    EXPECT_EQ(ProcessDatabaseList().Current()->current_record(), 2);
}

TEST_F(CommandsTest, ValuesMustFitTheirFields) {
    OpenLibrary(1);
    EXPECT_FALSE(AppendRecord({5}));  // an integer for the text field "number"
    EXPECT_EQ(LastDatabaseError(), -72);
    // A callback value must also fit its field: one that returns text for "number" is refused the
    // same way.
    EXPECT_FALSE(AppendRecord({TypedValue::Callback([] { return TypedValue("x"); })}));
    EXPECT_EQ(LastDatabaseError(), -72);
    // A bad value anywhere in the list rejects the whole call before anything is written, as "q0"
    // shows.
    EXPECT_FALSE(WriteFields({{"number", "ok"}, {"type", "three"}}));
    EXPECT_EQ(LastDatabaseError(), -72);
    EXPECT_EQ(ReadFieldText("number"), "q0");  // nothing was written
    // A callback that returns the wrong type is found only when it runs, and that failure gives
    // -76 instead of -72.
    EXPECT_FALSE(WriteFields({{"number", "ok"}, {"type", TypedValue::Callback([] { return TypedValue("three"); })}}));
    EXPECT_EQ(LastDatabaseError(), -76);
    // Numbers of any width go into numeric fields, narrowed by their low bytes.
    EXPECT_TRUE(WriteFields({{"type", TypedValue::Int64(0x100000005LL)}, {"keycount", 3.99}}));
    EXPECT_EQ(ReadFieldInt("type"), 5);
    EXPECT_EQ(ReadFieldInt("keycount"), 3);
    // A field name that does not exist is skipped.
    EXPECT_TRUE(WriteFields({{"no such field", 1}}));
    EXPECT_EQ(LastDatabaseError(), 0);
}

TEST_F(CommandsTest, TextsAreCutToTheirFields) {
    OpenLibrary(1);
    ASSERT_TRUE(WriteField("number", std::string(19, 'n')));
    EXPECT_EQ(ReadFieldText("number"), std::string(19, 'n'));
    // "number" holds at most 19 characters, so 25 are cut to the first 19.
    ASSERT_TRUE(WriteField("number", std::string(25, 'm')));
    EXPECT_EQ(ReadFieldText("number"), std::string(19, 'm'));
    ASSERT_TRUE(WriteField("number", ""));
    EXPECT_EQ(ReadFieldText("number"), "");
}

TEST_F(CommandsTest, MemoOverAMemoReplacesItsChain) {
    const std::string path = OpenLibrary(1);
    ASSERT_TRUE(WriteField("content", std::string(1200, 'a')));
    ASSERT_TRUE(WriteField("content", std::string(10, 'b')));
    EXPECT_EQ(ReadFieldText("content"), std::string(10, 'b'));
    // Writing the second memo over the first releases the longer chain, leaving the word at byte
    // 16 of the memo file at 2.
    EXPECT_EQ(I32At(ReadBytes(dir_ / "lib.EDT"), 16), 2);  // one used block left
    ASSERT_TRUE(WriteField("content", ""));
    // Writing an empty memo sets the word at 1052 + 23 of the table file to 0.
    EXPECT_EQ(I32At(ReadBytes(path), 1052 + 23), 0);
    EXPECT_EQ(ReadFieldText("content"), "");
}

TEST_F(CommandsTest, WriteFieldsUnderAConditionVisitsEveryRecord) {
    OpenLibrary(5);
    GoToFirstRecord();
    // The current record is 2 before the conditional write, and the same record must be current
    // afterwards.
    ASSERT_TRUE(SkipRecords(2));
    int called = 0;
    // The condition is tested on every record. Only k = 1 and k = 3 have type 2, so the callback
    // runs twice and reads the number of the record being visited.
    ASSERT_TRUE(WriteFields([] { return ReadFieldInt("type") == 2; },
                            {{"title", TypedValue::Callback([&] {
                                 ++called;
                                 return TypedValue("even:" + ReadFieldText("number"));
                             })}}));
    EXPECT_EQ(called, 2);
    EXPECT_EQ(ProcessDatabaseList().Current()->current_record(), 2);
    GoToFirstRecord();
    std::vector<std::string> titles;
    while (!IsAfterLastRecord()) {
        titles.push_back(ReadFieldText("title"));
        SkipRecords();
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"", "even:q1", "", "even:q3", ""}));
    // No lock taken for the whole table is left held after the visit.
    EXPECT_EQ(ProcessDatabaseList().Current()->lock_all_depth(), 0);
}

TEST_F(CommandsTest, WithoutACurrentRecordNothingIsWritten) {
    OpenLibrary(1);
    // The skip itself succeeds even though it moves past the start.
    ASSERT_TRUE(SkipRecords(-5));  // lands before the first record
    EXPECT_FALSE(WriteField("type", 3));
    EXPECT_EQ(LastDatabaseError(), -60);
    ProcessDatabaseList().Current()->set_current_record(1);  // after the last
    EXPECT_FALSE(WriteField("type", 3));
    EXPECT_EQ(LastDatabaseError(), -60);
}

// A callback used to run before the record was checked, so after the last
// record a value of the wrong type gave -76 instead of -60.
TEST_F(CommandsTest, WithoutACurrentRecordNoCallbackRuns) {
    OpenLibrary(1);
    int called = 0;
    const TypedValue wrong_type = TypedValue::Callback([&] {
        ++called;
        return TypedValue("three");
    });
    // With a single record the only valid index is 0, so -1, 1 and 7 are all out of range.
    for (int32_t record : {-1, 1, 7}) {  // before the first, after the last, far behind
        ProcessDatabaseList().Current()->set_current_record(record);
        EXPECT_FALSE(WriteField("type", wrong_type)) << record;
        EXPECT_EQ(LastDatabaseError(), -60) << record;
    }
    EXPECT_EQ(called, 0);
}

TEST_F(CommandsTest, ACallbackRunsWithTheRecordLocked) {
    const std::string path = OpenLibrary(2);
    ProcessDatabaseList().Current()->set_current_record(1);
    // A second handle opened directly on the same file shows whether the record is locked.
    TableDatabase other;
    TableDatabase::OpenRequest request;
    request.full_path = path;
    ASSERT_EQ(other.Open(DefaultFileSystem(), request), 0);
    int32_t lock_inside = 1;
    ASSERT_TRUE(WriteField("title", TypedValue::Callback([&] {
        // Inside the callback the record is held, so this lock attempt gets -13.
        lock_inside = other.LockRecord(1, true);
        return TypedValue("t");
    })));
    EXPECT_EQ(lock_inside, -13);
    EXPECT_EQ(other.LockRecord(1, true), 0);  // released afterwards
    other.Close();
    EXPECT_EQ(ReadFieldText("title"), "t");
}

// With nothing open, these commands fail with -67. Closing by name is not an error, and ReadField
// goes to the fatal handler with its message.
TEST_F(CommandsTest, NoCurrentDatabase) {
    EXPECT_FALSE(IsAfterLastRecord());
    EXPECT_EQ(LastDatabaseError(), -67);
    GoToFirstRecord();
    EXPECT_EQ(LastDatabaseError(), -67);
    EXPECT_FALSE(SkipRecords());
    EXPECT_FALSE(AppendRecord());
    EXPECT_FALSE(WriteField("type", 1));
    EXPECT_FALSE(SetDatabasePassword("x"));
    EXPECT_EQ(LastDatabaseError(), -67);
    CloseDatabase("anything");
    EXPECT_EQ(LastDatabaseError(), 0);
    try {
        ReadField("number");
        FAIL() << "ReadField returned";
    } catch (const FatalErrorThrown& e) {
        EXPECT_STREQ(e.what(), "未指定当前数据库或者指定数据库未打开");
    }
}

TEST_F(CommandsTest, ReadingAFieldThatDoesNotExistEndsTheProgram) {
    OpenLibrary(1);
    // The unary plus turns each lambda into a plain function pointer, so one list can hold all
    // three. An unknown name is fatal, and so are field numbers 14 and 0.
    for (auto read : {+[] { ReadField("nope"); }, +[] { ReadField(14); }, +[] { ReadField(0); }}) {
        try {
            read();
            ADD_FAILURE() << "ReadField returned";
        } catch (const FatalErrorThrown& e) {
            EXPECT_STREQ(e.what(), "指定字段不存在");
        }
    }
}

TEST_F(CommandsTest, OpeningTwiceKeepsTheCurrentDatabase) {
    const std::string a = OpenLibrary(1, "a.edb");
    OpenLibrary(2, "b.edb");
    ASSERT_EQ(ProcessDatabaseList().current_index(), 1);
    std::string upper = a;
    upper.replace(upper.size() - 5, 5, "A.EDB");
    // The same file spelt in upper case, through "..", or without its extension is refused with
    // -38, and the current database stays at index 1.
    for (const std::string& again : {a, upper, dir_ / "x/../a.edb", dir_ / "a"}) {
        EXPECT_FALSE(OpenDatabase(again)) << again;
        EXPECT_EQ(LastDatabaseError(), -38);
        EXPECT_EQ(ProcessDatabaseList().current_index(), 1);
    }
}

TEST_F(CommandsTest, PasswordCommand) {
    const std::string path = OpenLibrary(1);
    const std::string before = ReadBytes(path);
    // "?" is refused with -80, and the file stays byte for byte the same.
    EXPECT_FALSE(SetDatabasePassword("?"));
    EXPECT_EQ(LastDatabaseError(), -80);
    EXPECT_EQ(ReadBytes(path), before);
    // The file starts with "WEDB", and bytes 28 to 63 are all zero.
    ASSERT_TRUE(SetDatabasePassword());  // already plain: only the header is rewritten
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(before.substr(0, 4), "WEDB");
    EXPECT_EQ(before.substr(28, 36), std::string(36, '\0'));
    EXPECT_EQ(ReadFieldText("number"), "q0");
}

TEST_F(CommandsTest, ShareModesAndReadOnly) {
    const std::string path = OpenLibrary(1);
    CloseDatabase();
    OpenDatabaseOptions exclusive;
    exclusive.share_mode = 4;
    exclusive.alias = "x";
    // Share mode 4 makes a second list's open of the same file fail with -12.
    ASSERT_TRUE(OpenDatabase(path, exclusive));
    DatabaseList other;
    DatabaseList::OpenRequest request;
    request.path = path;
    EXPECT_EQ(other.Open(request), -12);
    // The alias matches "X" whatever its case, so this close empties the list.
    CloseDatabase("X");
    EXPECT_EQ(ProcessDatabaseList().size(), 0);

    OpenDatabaseOptions read_only;
    read_only.read_only = true;
    ASSERT_TRUE(OpenDatabase(path, read_only));
    // With read_only set, writing fails with -6 and setting a password fails with -79, yet reading
    // still works.
    EXPECT_FALSE(WriteField("type", 9));
    EXPECT_EQ(LastDatabaseError(), -6);
    EXPECT_FALSE(SetDatabasePassword("p"));
    EXPECT_EQ(LastDatabaseError(), -79);
    EXPECT_EQ(ReadFieldInt("type"), 1);
}

TEST_F(CommandsTest, DatabaseListFindsAliasesBeforeTitles) {
    const std::string x = OpenLibrary(1, "x.edb");
    CloseDatabase();
    const std::string y = OpenLibrary(1, "y.edb");
    CloseDatabase();
    OpenDatabaseOptions alias_x;
    alias_x.alias = "x";
    ASSERT_TRUE(OpenDatabase(y, alias_x));  // A: file y, alias x
    ASSERT_TRUE(OpenDatabase(x));           // B: file title x
    DatabaseList& list = ProcessDatabaseList();
    // "X" finds entry 0 by its alias even though entry 1's file title is x; "y" finds entry 0 by
    // its file title, and the full path of x finds entry 1.
    EXPECT_EQ(list.Find("X"), 0);
    EXPECT_EQ(list.Find("y"), 0);
    EXPECT_EQ(list.Find(x), 1);
    EXPECT_EQ(list.Find(""), -1);
    // An unknown name gives -66 and leaves the current index unchanged.
    EXPECT_EQ(list.Select("nothing"), -66);
    EXPECT_EQ(list.current_index(), 1);

    OpenLibrary(0, "z.edb");
    // Closing database 0 while database 2 is current keeps that one current.
    ASSERT_EQ(list.size(), 3);
    list.set_current_index(2);
    list.CloseAt(0);
    // Closing an entry below the current one moves the current index down by one, and closing the
    // current entry leaves none current.
    EXPECT_EQ(list.current_index(), 1);
    list.CloseAt(1);
    EXPECT_EQ(list.current_index(), -1);
    EXPECT_EQ(list.size(), 1);
}

TEST_F(CommandsTest, ClosingByPathFindsTheFileHoweverItIsSpelt) {
    const std::filesystem::path sub = std::filesystem::path(dir_.path()) / "sub";
    std::filesystem::create_directory(sub);
    OpenLibrary(1, "sub/lib.edb");
    CloseDatabase();
    std::filesystem::create_directory_symlink(sub, std::filesystem::path(dir_.path()) / "linked");
    // Relative paths in the cases below resolve against the scratch folder from here on.
    const ScopedWorkingDirectory in_dir(dir_.path());
    struct Case {
        const char* opened_as;
        std::string closed_as;
    } const cases[] = {
        {"sub/lib.edb", "sub/lib.edb"},
        {"sub/lib.edb", "./sub/../sub/lib.edb"},
        {"sub/lib.edb", (sub / "lib.edb").string()},
        {"sub/lib.edb", "linked/lib.edb"},
        {"linked/lib.edb", "sub/lib.edb"},
        {"sub/lib.edb", "sub/LIB.EDB"},
    };
    // Each pair opens by one spelling and closes by another: a "." and ".." detour, an absolute
    // path, the symlinked folder either way round, or upper case. In every pair the close must
    // still find the file.
    for (const Case& c : cases) {
        ASSERT_TRUE(OpenDatabase(c.opened_as)) << c.opened_as;
        CloseDatabase(c.closed_as);
        EXPECT_EQ(ProcessDatabaseList().size(), 0) << c.opened_as << " closed as " << c.closed_as;
        CloseAll();
    }
    // Another file, or none, closes nothing.
    OpenLibrary(0, "other.edb");
    ASSERT_TRUE(OpenDatabase("sub/lib.edb"));
    // A missing file in the same folder, and the folder itself, close neither of the two open
    // libraries.
    for (const char* name : {"sub/missing.edb", "sub"}) {
        CloseDatabase(name);
        EXPECT_EQ(ProcessDatabaseList().size(), 2) << name;
    }
}

}  // namespace
}  // namespace store
