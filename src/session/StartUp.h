#pragma once
// The start-up routine: version table, language, model and band, settings
// files, the default document, factory test mode, flags and habits.
#include <memory>
#include <string>

#include "session/AppContext.h"
#include "settings/SettingsLocation.h"

namespace kv {

struct StartUpEnv {
    UserPrompt& prompt;
    ViewNotifier& views;
    FileSystem& fs;
    const Clock& clock;
    ProcessControl* process = nullptr;
    std::string executablePath;   // <root>/<version>/<program>
    std::string systemLocale;     // "zh_CN", "en_US.UTF-8", ...
    // Where a system-wide installation keeps the user's settings.
    std::string configHome = UserConfigHome();
    FolderWritableCheck folderWritable = PathWritable;
};

// True for the locale of the People's Republic of China (Windows id 0x0804).
bool IsChineseChinaLocale(const std::string& localeName);
std::string HelpFileFor(const std::string& appFolder, int languageNumber);

// SettingsWrites::None: the command line reads the settings and writes none.
std::unique_ptr<AppContext> StartUp(const StartUpEnv& env, SettingsWrites writes = SettingsWrites::Write);

}  // namespace kv
