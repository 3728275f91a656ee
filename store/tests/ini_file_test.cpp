/*
 * Tests the INI helpers at two levels: FindIniValue and SetIniValue work on text in memory, while
 * ReadIniString, ReadIniInt and WriteIniString go through files in a ScratchFolder. Lookups match
 * section and key names without ASCII case and ignore spaces around them. A write changes only the
 * bytes of one value, or adds one key line and, if needed, one section. IniTextToInt turns found
 * text into an int for ReadIniInt. SetIniValue refuses names or values that would not stay a
 * single key line, and a failed file write must leave the old file and no extra entry.
 */
#include "store/ini_file.h"

#include <gtest/gtest.h>
#include <filesystem>

#include "file_size_limit.h"
#include "store/gbk.h"
#include "store/scratch_folder.h"
#include "store/whole_file.h"

namespace store {
namespace {

// Holds a comment line, a key and value padded with spaces, double- and single-quoted values, an
// empty value, a blank line and a second section that reuses the key Address, all ending in CRLF.
const std::string kSample =
    "; leading comment\r\n"
    "[Server]\r\n"
    "  Address = 10.0.0.1  \r\n"
    "Port=9999\r\n"
    "Quoted=\"a b\"\r\n"
    "Single=' x '\r\n"
    "Empty=\r\n"
    "\r\n"
    "[Other]\r\n"
    "Address=other\r\n";

TEST(IniRead, FindsValuesIgnoringAsciiCaseAndTrimming) {
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> expected;
    } cases[] = {
        {"Server", "Address", "10.0.0.1"},
        {"server", "ADDRESS", "10.0.0.1"},
        {" Server ", " Address", "10.0.0.1"},
        {"Server", "Quoted", "a b"},
        {"Server", "Single", " x "},
        {"Server", "Empty", ""},
        {"Other", "Address", "other"},
        {"Other", "Port", std::nullopt},  // keys belong to their own section only
        {"Missing", "Address", std::nullopt},
        {"Server", "Missing", std::nullopt},
        {"Server", "; leading comment", std::nullopt},
    };
    // Quotes are removed, but the spaces inside the single quotes are kept, and a comment line
    // never matches as a key.
    for (const Case& c : cases) {
        EXPECT_EQ(FindIniValue(kSample, c.section, c.key), c.expected) << c.section << "/" << c.key;
    }
}

// Two sections match "a" without case, but only the first is searched: k gives 1 from the first of
// its duplicates, and j, which lives only in [A], is not found.
TEST(IniRead, FirstSectionAndFirstKeyWin) {
    const std::string text = "[a]\nk=1\nk=2\n[A]\nk=3\nj=4\n";
    EXPECT_EQ(FindIniValue(text, "a", "k"), "1");
    EXPECT_EQ(FindIniValue(text, "a", "j"), std::nullopt);
}

// Case folding must treat each two-byte GBK character as a unit, so a trail byte that looks like
// an ASCII letter or a bracket is neither folded nor taken as markup.
TEST(IniRead, ChineseNamesDifferingOnlyInATrailByteLetterStayApart) {
    // 0x81 0x41 and 0x81 0x61 are two different characters whose second
    // bytes are the ASCII letters A and a.
    const std::string text = "[\x81\x41]\r\nk=upper\r\n[\x81\x61]\r\nk=lower\r\n";
    EXPECT_EQ(FindIniValue(text, "\x81\x61", "k"), "lower");
    EXPECT_EQ(FindIniValue(text, "\x81\x41", "k"), "upper");
    // 0x81 0x5D has "]" as its second byte; the section name runs past it.
    EXPECT_EQ(FindIniValue("[\x81\x5D]\nk=v\n", "\x81\x5D", "k"), "v");
}

// Until WriteWholeFile runs the file does not exist, so both readers return their defaults.
TEST(IniRead, DefaultsForMissingFileSectionAndKey) {
    testing::ScratchFolder folder;
    const std::string path = folder / "settings.ini";
    EXPECT_EQ(ReadIniString(path, "s", "k", "dflt"), "dflt");
    EXPECT_EQ(ReadIniInt(path, "s", "k", 45), 45);
    ASSERT_TRUE(WriteWholeFile(path, "[s]\r\nk=12\r\nempty=\r\nword=abc\r\n"));
    EXPECT_EQ(ReadIniString(path, "s", "k", "dflt"), "12");
    EXPECT_EQ(ReadIniString(path, "t", "k", "dflt  "), "dflt");  // trailing spaces dropped
    EXPECT_EQ(ReadIniString(path, "s", "x", ""), "");
    EXPECT_EQ(ReadIniInt(path, "s", "k", 45), 12);
    EXPECT_EQ(ReadIniInt(path, "s", "x", 45), 45);
    // An empty value counts as missing and gives the default, while text with no digits, on the
    // next line, gives 0 instead of the default.
    EXPECT_EQ(ReadIniInt(path, "s", "empty", 45), 45);
    EXPECT_EQ(ReadIniInt(path, "s", "word", 45), 0);
}

// Parsing skips leading blanks, takes one sign and stops at the first non-digit; 4294967297 is
// 2^32 + 1 and reads as 1.
TEST(IniTextToInt, FollowsThePlatformRule) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"45", 45},      {"  45", 45},       {"\t-1", -1},  {"+7", 7},
        {"12abc", 12},   {"abc", 0},         {"", 0},       {"-", 0},
        {"- 5", 0},      {"3.9", 3},         {"007", 7},    {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},    {"4294967297", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(IniTextToInt(c.text), c.expected) << c.text;
}

// Only the bytes from after the equals sign to the line end change: in the second call the space
// before = stays and " old " becomes "new", while the comment line holding = is never taken as the
// key. Section and key match without ASCII case.
TEST(IniWrite, ReplacesOnlyTheValueAndKeepsEveryOtherByte) {
    const std::string before =
        "[一般设置]\r\n; comment = not a key\r\n数据库密码=\r\n;after\r\n\r\n[b]\r\nk = old \r\n";
    const std::string text = gbk(before);
    EXPECT_EQ(SetIniValue(text, gbk("一般设置"), gbk("数据库密码"), "QUJD"),
              gbk("[一般设置]\r\n; comment = not a key\r\n数据库密码=QUJD\r\n;after\r\n\r\n[b]\r\nk = old \r\n"));
    EXPECT_EQ(SetIniValue(text, "B", "K", "new"),
              gbk("[一般设置]\r\n; comment = not a key\r\n数据库密码=\r\n;after\r\n\r\n[b]\r\nk =new\r\n"));
}

// A new key goes after the last non-blank line of its section and a new section goes at the end.
// The line break copies the file's own, is CRLF when the file has none, and is added when the last
// line lacks one.
TEST(IniWrite, AddsMissingKeysAndSectionsWhereTheyBelong) {
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        std::string after;
    } cases[] = {
        {"key at the end of its section, above the empty lines",
         "[a]\r\nx=1\r\n\r\n\r\n[b]\r\ny=2\r\n", "a", "[a]\r\nx=1\r\nk=v\r\n\r\n\r\n[b]\r\ny=2\r\n"},
        {"key in the last section without a final line break",
         "[a]\nx=1", "a", "[a]\nx=1\nk=v"},
        {"key in an empty section", "[a]\r\n[b]\r\n", "a", "[a]\r\nk=v\r\n[b]\r\n"},
        {"section at the end", "[a]\r\nx=1\r\n", "c", "[a]\r\nx=1\r\n[c]\r\nk=v\r\n"},
        {"section after a last line without a line break", "[a]\nx=1", "c",
         "[a]\nx=1\n[c]\nk=v\n"},
        {"section in an empty file", "", "c", "[c]\r\nk=v\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetIniValue(c.before, c.section, "k", "v"), c.after) << c.name;
    }
}

// Each case would give a second line, a broken section header, a key holding = or starting with ;,
// or an empty or blank name, so SetIniValue returns std::nullopt.
TEST(IniWrite, RefusesWhatWouldNotStayOneKeyOfOneSection) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"s", "k", "a\r\n[evil]\r\nk=b"}, {"s", "k", "a\nb"}, {"s]x", "k", "v"},
        {"s", "k=x", "v"},               {"", "k", "v"},     {"s", " ", "v"},
        {"s", ";k", "v"},                {"s\n", "k", "v"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetIniValue("[s]\r\nk=1\r\n", c.section, c.key, c.value), std::nullopt)
            << c.section << "/" << c.key;
    }
}

// A missing file is created with CRLF lines; later writes replace k in place and append j to the
// same section.
TEST(IniWrite, WritesFilesAndReadsThemBack) {
    testing::ScratchFolder folder;
    const std::string path = folder / "new.ini";
    ASSERT_TRUE(WriteIniString(path, "s", "k", "1"));
    EXPECT_EQ(ReadWholeFile(path), "[s]\r\nk=1\r\n");
    ASSERT_TRUE(WriteIniString(path, "s", "k", "two"));
    ASSERT_TRUE(WriteIniString(path, "s", "j", "3"));
    EXPECT_EQ(ReadWholeFile(path), "[s]\r\nk=two\r\nj=3\r\n");
    EXPECT_EQ(ReadIniString(path, "S", "J"), "3");
}

TEST(IniWrite, FailedWriteLeavesTheFileAsItWas) {
    testing::ScratchFolder folder;
    const std::string path = folder / "kept.ini";
    const std::string before = "[s]\r\nk=1\r\n";
    ASSERT_TRUE(WriteWholeFile(path, before));
    {
        // The new text would be longer than before.size() + 4, so WriteIniString is expected to
        // fail inside this scope.
        testing::FileSizeLimit limit(before.size() + 4);
        EXPECT_FALSE(WriteIniString(path, "s", "k", "a value longer than the limit"));
    }
    EXPECT_EQ(ReadWholeFile(path), before);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u) << "the partial temporary file is removed";
    // A path inside a folder that does not exist also gives false.
    EXPECT_FALSE(WriteIniString(folder / "missing/x.ini", "s", "k", "v"));
}

}  // namespace
}  // namespace store
