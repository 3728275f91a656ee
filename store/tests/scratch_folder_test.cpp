#include "store/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "store/scoped_env.h"

namespace store::testing {
namespace {

namespace fs = std::filesystem;

// A test's folder goes with everything a test left in it, files in
// subfolders and read-only files included, so a run leaves nothing behind.
TEST(ScratchFolder, IsMadeUnderTheCallersRootAndLeavesNothingBehind) {
    ScratchFolder root("root");
    ScopedEnv caller("EXAM_TEST_TMP", root.Path("given/by caller"));
    std::string made;
    {
        ScratchFolder folder("probe");
        made = folder.path();
        EXPECT_EQ(fs::path(made).parent_path(), fs::path(root.Path("given/by caller")));
        EXPECT_EQ(fs::path(made).filename().string().rfind("probe-", 0), 0u) << made;
        fs::create_directories(folder / "sub/deeper");
        std::ofstream(folder / "sub/deeper/file") << "bytes";
        fs::permissions(folder / "sub/deeper/file", fs::perms::owner_read);
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(fs::is_empty(root.Path("given/by caller")));
}

// The test mains keep a root the caller chose, and fill one in when there is
// none.
TEST(ScratchRoot, TheCallersRootWinsOverTheBuildsDefault) {
    {
        ScopedEnv caller("EXAM_TEST_TMP", std::string("/somewhere/chosen"));
        UseBuildScratchRootUnlessSet();
        EXPECT_STREQ(std::getenv("EXAM_TEST_TMP"), "/somewhere/chosen");
    }
    ScopedEnv unset("EXAM_TEST_TMP", std::nullopt);
    UseBuildScratchRootUnlessSet();
    ASSERT_NE(std::getenv("EXAM_TEST_TMP"), nullptr);
    EXPECT_EQ(fs::path(std::getenv("EXAM_TEST_TMP")).filename(), "test-tmp");
}

}  // namespace
}  // namespace store::testing
