/*
 * Finds the settings file and reads single INI strings from it, with the caller's default used
 * whenever the value comes back empty.
 */
#include "store/program_settings.h"

#include <cstdlib>

#include "store/ini_file.h"

namespace store {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string ProgramSettingsPath() {
    if (std::string path = Env(kProgramSettingsEnv); !path.empty()) return path;
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty()) {
        std::string home = Env("HOME");
        // Without HOME there is no path, so ReadProgramSetting returns defaults and reads nothing.
        if (home.empty()) return "";
        config = home + "/.config";
    }
    return config + "/examsys/settings.ini";
}

std::string ReadProgramSetting(std::string_view section, std::string_view key,
                               std::string_view default_value) {
    const std::string path = ProgramSettingsPath();
    std::string value = path.empty() ? "" : ReadIniString(path, section, key, "");
    // A key stored with empty text cannot be told apart from a missing one.
    return value.empty() ? std::string(default_value) : value;
}

}  // namespace store
