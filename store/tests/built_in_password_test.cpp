/*
 * Checks where the built-in database password comes from. The default is kept as cipher text under
 * an eight-digit key and deciphers to a fixed plain password. The program settings file can
 * replace that default with its own cipher text and key. The path of the settings file comes from
 * an environment override, or else from the user's config folder.
 */
#include "store/built_in_password.h"

#include <gtest/gtest.h>

#include "store/program_settings.h"
#include "store/scoped_env.h"
#include "store/scratch_folder.h"
#include "store/stored_text_cipher.h"
#include "store/whole_file.h"

namespace store {
namespace {

// Tests compare results with this plain form, never with the stored cipher text.
constexpr const char* kDefaultPassword = "Ks!Lib#7391@Qz";

TEST(BuiltInPassword, DefaultStoredTextIsOurCipherOfTheDefaultPassword) {
    using namespace built_in_password;
    // Enciphering the plain default under the default key must give back the stored constant
    // exactly, so changing only one of the three constants breaks this test.
    const std::string stored = DesEncipherBytes(kDefaultPassword, kDefaultKeyText);
    EXPECT_EQ(stored, kDefaultStoredText);
    EXPECT_EQ(stored.size(), 24u);
    EXPECT_EQ(std::string(kDefaultKeyText).find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(std::string(kDefaultKeyText).size(), 8u);
    EXPECT_EQ(DesDecipherText(kDefaultStoredText, kDefaultKeyText), kDefaultPassword);
}

TEST(BuiltInPassword, DefaultsWhenNothingIsSet) {
    testing::ScratchFolder folder;
    // Pointing the settings variable at a file that does not exist falls back to the default, and
    // so does a file whose value is empty.
    ScopedEnv settings(kProgramSettingsEnv, folder / "absent.ini");
    EXPECT_EQ(BuiltInPassword(), kDefaultPassword);
    ASSERT_TRUE(WriteWholeFile(folder / "empty.ini", "[library]\r\nbuilt_in_password=\r\n"));
    ScopedEnv empty_values(kProgramSettingsEnv, folder / "empty.ini");
    EXPECT_EQ(BuiltInPassword(), kDefaultPassword);
}

TEST(BuiltInPassword, ComesFromTheSharedSetting) {
    testing::ScratchFolder folder;
    const std::string path = folder / "settings.ini";
    // A password enciphered under a key of the school's own is read back from the [library]
    // section, here with plain \n line ends.
    const std::string stored = DesEncipherBytes("school-own-pw", "11223344");
    ASSERT_TRUE(WriteWholeFile(path, "[library]\nbuilt_in_password=" + stored +
                                         "\nbuilt_in_password_key=11223344\n"));
    ScopedEnv settings(kProgramSettingsEnv, path);
    EXPECT_EQ(BuiltInPassword(), "school-own-pw");
}

TEST(ProgramSettingsPath, FollowsTheOverrideThenTheConfigFolder) {
    ScopedEnv home("HOME", "/home/t");
    // XDG_CONFIG_HOME is unset first, so the HOME/.config fallback is what gets checked; when set,
    // it replaces HOME/.config.
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    {
        ScopedEnv own(kProgramSettingsEnv, "/x/own.ini");
        EXPECT_EQ(ProgramSettingsPath(), "/x/own.ini");
    }
    ScopedEnv no_override(kProgramSettingsEnv, std::nullopt);
    EXPECT_EQ(ProgramSettingsPath(), "/home/t/.config/examsys/settings.ini");
    ScopedEnv xdg("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(ProgramSettingsPath(), "/cfg/examsys/settings.ini");
}

}  // namespace
}  // namespace store
