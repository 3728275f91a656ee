/*
 * Tests MakeTempFileName. A name is a lowercase hexadecimal number plus ".tmp" in the given
 * folder, built from the clock's tick count plus a counter. The function skips names that already
 * exist and does not create the file. Tests also cover a caller-chosen extension and a default
 * folder taken from TMPDIR or /tmp.
 */
#include "store/temp_file_name.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "store/clock.h"
#include "store/fake_clock.h"
#include "store/scoped_env.h"
#include "store/scratch_folder.h"
#include "store/whole_file.h"

namespace store {
namespace {

// Checks that path starts with folder followed by one "/", and returns the part after it.
std::string NameIn(const std::string& path, const std::string& folder) {
    EXPECT_EQ(path.rfind(folder + "/", 0), 0u) << path;
    return path.substr(folder.size() + 1);
}

TEST(TempFileName, HexadecimalUniqueAndNotCreated) {
    testing::ScratchFolder folder;
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        std::string name = NameIn(MakeTempFileName(folder.path()), folder.path());
        ASSERT_GT(name.size(), 4u);
        EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
        EXPECT_EQ(name.substr(0, name.size() - 4).find_first_not_of("0123456789abcdef"),
                  std::string::npos)
            << name;
        // The function only picks a name; it never creates the file.
        EXPECT_FALSE(FileExists(folder / name));
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 50u);
}

TEST(TempFileName, TickCountPlusCounterSkippingExistingFiles) {
    testing::ScratchFolder folder;
    FakeClock clock({}, 0xabc00);
    ScopedClock installed(clock);
    // The folder is given with a trailing "/", yet the name still follows a single slash;
    // otherwise the hex parse below would give 0.
    const std::string first = NameIn(MakeTempFileName(folder.path() + "/"), folder.path());
    const unsigned long long number = std::strtoull(first.c_str(), nullptr, 16);
    EXPECT_GT(number, 0xabc00u);
    // Taking the next number's name away makes the following call skip it.
    char next[32];
    // Creates the file the next call would pick (number + 1), so that call must move on to number
    // + 2.
    std::snprintf(next, sizeof next, "%llx.tmp", number + 1);
    ASSERT_TRUE(WriteWholeFile(folder / next, ""));
    const std::string second = NameIn(MakeTempFileName(folder.path()), folder.path());
    EXPECT_EQ(std::strtoull(second.c_str(), nullptr, 16), number + 2);
}

TEST(TempFileName, ExtensionReplacesTmp) {
    testing::ScratchFolder folder;
    std::string png = MakeTempFileNameWithExtension("png", folder.path());
    EXPECT_EQ(png.substr(png.size() - 4), ".png");
    std::string bare = MakeTempFileNameWithExtension("", folder.path());
    // An empty extension leaves the name ending in a bare dot.
    EXPECT_EQ(bare.back(), '.');
}

TEST(TempFileName, DefaultFolderIsTmpdirOrTmp) {
    {
        // The TMPDIR folder is used even if it does not exist.
        ScopedEnv tmpdir("TMPDIR", "/nonexistent-folder");
        EXPECT_EQ(MakeTempFileName().rfind("/nonexistent-folder/", 0), 0u);
    }
    ScopedEnv tmpdir("TMPDIR", std::nullopt);
    EXPECT_EQ(MakeTempFileName().rfind("/tmp/", 0), 0u);
}

}  // namespace
}  // namespace store
