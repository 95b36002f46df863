#pragma once
// Where the files the program writes at run time live (mysetup.ini,
// Setting.ini, BatchFun.ini, Habit.ini). An installation the user may write
// (the staged tree, a private copy) keeps them as always; a system-wide one
// keeps them in $XDG_CONFIG_HOME/kvcps, laid out as the installation
// (language/mysetup.ini, <version>/Habit.ini, ...), the installed files
// serving as first defaults.
#include <functional>
#include <string>

#include "platform/FileSystem.h"
#include "settings/SettingsFiles.h"

namespace kv {

struct AppPaths {
    std::string AppFolder;     // folder of the running program (<root>/V200)
    std::string RootFolder;    // its parent: Version.ini and language/mysetup.ini
    std::string ProgramName;   // file name of the running program, for the hand-over
    // Where the files written at run time live when not in the installation
    // (a system-wide one the user may not write): see ChooseSettingsFolders.
    std::string SettingsRoot;     // holds language/mysetup.ini
    std::string SettingsFolder;   // holds Setting.ini, BatchFun.ini, Habit.ini

    std::string MySetup() const { return MySetupPath(SettingsRoot.empty() ? RootFolder : SettingsRoot); }
    std::string WritableAppFolder() const { return SettingsFolder.empty() ? AppFolder : SettingsFolder; }
};

using FolderWritableCheck = std::function<bool(const std::string& path)>;

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; "" when
// neither is known.
std::string UserConfigHome();
// The running user may create and replace files in the folder (or write the
// file); false for a path that does not exist.
bool PathWritable(const std::string& path);

// Sets paths.SettingsRoot and paths.SettingsFolder from paths.RootFolder and
// paths.AppFolder, and copies each installed file the user has no copy of yet.
// With no configuration folder to use, the installation is used as before.
// A run that writes no settings creates and copies nothing: it reads the
// user's copies when they exist, otherwise the installed files.
void ChooseSettingsFolders(FileSystem& fs, AppPaths& paths, const std::string& configHome,
                           const FolderWritableCheck& writable = PathWritable,
                           SettingsWrites writes = SettingsWrites::Write);

}  // namespace kv
