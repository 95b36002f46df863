/*
 * Decides whether run-time settings stay in the installation or move to a per-user configuration
 * tree, using a writability check passed in by the caller. The choice is stored in AppPaths, whose
 * MySetup and WritableAppFolder then lead the settings readers and writers there.
 */
#include "settings/SettingsLocation.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "settings/Habits.h"
#include "settings/SettingsFiles.h"

namespace kv {

std::string UserConfigHome()
{
    // Relative values are ignored, so a relative XDG_CONFIG_HOME falls back to HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return JoinPath(home, ".config");
    return {};
}

bool PathWritable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

void ChooseSettingsFolders(FileSystem& fs, AppPaths& paths, const std::string& configHome,
                           const FolderWritableCheck& writable, SettingsWrites writes)
{
    paths.SettingsRoot = paths.RootFolder;
    paths.SettingsFolder = paths.AppFolder;
    const std::string installedSetup = MySetupPath(paths.RootFolder);
    // A mysetup.ini that does not exist yet only needs its folder writable; one that exists must
    // itself be writable.
    const bool installationWritable = writable(ParentFolder(installedSetup)) && writable(paths.AppFolder) &&
                                      (!fs.Exists(installedSetup) || writable(installedSetup));
    if (installationWritable || configHome.empty()) return;

    const std::string root = JoinPath(configHome, "kvcps");
    const std::string folder = JoinPath(root, FileNameOf(paths.AppFolder));
    // Read-only runs switch to the user tree only if its mysetup.ini already exists, and create
    // nothing.
    if (writes == SettingsWrites::None) {
        if (fs.Exists(MySetupPath(root))) {
            paths.SettingsRoot = root;
            paths.SettingsFolder = folder;
        }
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(ParentFolder(MySetupPath(root)), ec);
    std::filesystem::create_directories(folder, ec);
    if (ec) return;   // nowhere better to write: the installation, as before
    paths.SettingsRoot = root;
    paths.SettingsFolder = folder;

    const auto firstDefault = [&fs](const std::string& from, const std::string& to) {
        // An existing user copy is never overwritten, and an installed file that cannot be read is
        // simply not copied.
        if (fs.Exists(to)) return;
        if (const auto bytes = fs.Read(from)) fs.WriteReplacing(to, *bytes);
    };
    firstDefault(installedSetup, MySetupPath(root));
    for (const std::string_view name : {kSettingFileName, kBatchFunFileName, kHabitFileName})
        firstDefault(JoinPath(paths.AppFolder, std::string(name)), JoinPath(folder, std::string(name)));
}

}  // namespace kv
