/*
 * Tests where the program folder comes from: the variable when it is set and non-empty, otherwise
 * the running executable's folder. Entering the folder changes the working directory only when it
 * succeeds.
 */
#include "platform/program_folder.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "store/scoped_env.h"

namespace platform {
namespace {

TEST(ProgramFolder, TheVariableNamesItElseTheExecutablesFolder) {
    const store::ScopedEnv keep_variable(kProgramFolderVariable, std::nullopt);
    char exe[4096] = {};
    // readlink adds no terminating zero, so one byte is held back for the zero from the
    // initialiser.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    EXPECT_EQ(ProgramFolder(), std::filesystem::path(exe).parent_path().string());

    setenv(kProgramFolderVariable, "", 1);
    EXPECT_EQ(ProgramFolder(), std::filesystem::path(exe).parent_path().string());

    setenv(kProgramFolderVariable, "/srv/exam/", 1);
    // A trailing slash is dropped.
    EXPECT_EQ(ProgramFolder(), "/srv/exam");
}

TEST(ProgramFolder, EnteringItMakesItTheCurrentFolder) {
    const std::filesystem::path before = std::filesystem::current_path();
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const store::ScopedEnv keep_variable(kProgramFolderVariable, folder.string());
    EXPECT_TRUE(EnterProgramFolder());
    // canonical resolves any link in the temp path, matching the resolved folder that current_path
    // reports.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(folder));

    setenv(kProgramFolderVariable, "/no/such/folder", 1);
    EXPECT_FALSE(EnterProgramFolder());
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(folder));
    // Puts the working directory back so later tests are unaffected.
    std::filesystem::current_path(before);
}

}  // namespace
}  // namespace platform
