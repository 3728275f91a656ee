#pragma once
// Settings that both programs share, kept per user in an ini file:
// $EXAMSYS_SETTINGS when set (tests, portable installs), else
// $XDG_CONFIG_HOME/examsys/settings.ini, else ~/.config/examsys/settings.ini.
// Nothing writes the file; a missing file or key gives the built-in default.

#include <string>
#include <string_view>

namespace store {

inline constexpr const char* kProgramSettingsEnv = "EXAMSYS_SETTINGS";

// Empty when no folder for it can be found (no HOME either).
std::string ProgramSettingsPath();

// The value of `key` in `section`; `default_value` when the file, the key or
// its value is missing or empty.
std::string ReadProgramSetting(std::string_view section, std::string_view key,
                               std::string_view default_value);

}  // namespace store
