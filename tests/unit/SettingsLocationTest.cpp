// Where the run-time files live: beside the program in a writable
// installation, in the user's configuration folder for a system-wide one.
#include "settings/SettingsLocation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/IniFile.h"
#include "session/StartUp.h"
#include "unit/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Gives startup a fixed current date, so runs that consult the clock are repeatable.
class FixedClock : public kv::Clock {
public:
    kv::CivilDate Today() const override { return {2024, 3, 9}; }
};

// An installation at dir/opt (first run) and a configuration folder at dir/config.
struct SystemWide {
    kvtest::TempDir dir;
    kvtest::ScriptedPrompt prompt;
    kv::ViewNotifier views;
    FixedClock clock;

    SystemWide()
    {
        const std::string staged = kvtest::StagedAppFolder();
        fs::create_directories(dir.File("opt/V200"));
        fs::copy(staged + "/language", dir.File("opt/V200/language"), fs::copy_options::recursive);
        fs::copy(staged + "/Init", dir.File("opt/V200/Init"), fs::copy_options::recursive);
        fs::copy_file(fs::path(staged).parent_path() / "Version.ini", dir.File("opt/Version.ini"));
        dir.Write("opt/V200/kvcps", "program");
        dir.Write("opt/language/mysetup.ini", "[language]\nIsFirstRun=1\ncomPort=4\nCurrentLanguage=1\n");
    }

    std::unique_ptr<kv::AppContext> Run(bool installationWritable,
                                        kv::SettingsWrites writes = kv::SettingsWrites::Write)
    {
        kv::StartUpEnv env{prompt, views, kv::RealFileSystem(), clock, nullptr, dir.File("opt/V200/kvcps"), "en_US"};
        env.configHome = dir.File("config");
        // Any path beginning with dir/opt counts as unwritable unless installationWritable; the
        // configuration folder is always writable. rfind(prefix, 0) only matches at position 0, so
        // it acts as a prefix test.
        env.folderWritable = [installationWritable, this](const std::string& path) {
            return installationWritable || path.rfind(dir.File("opt"), 0) != 0;
        };
        return kv::StartUp(env, writes);
    }
};

// A writable installation keeps mysetup.ini and the app folder beside the program, clears the
// first-run flag in place and never creates the configuration folder.
TEST(SettingsLocation, WritableInstallationKeepsItsFilesBesideTheProgram)
{
    SystemWide s;
    auto ctx = s.Run(true);
    EXPECT_EQ(ctx->Paths.MySetup(), s.dir.File("opt/language/mysetup.ini"));
    EXPECT_EQ(ctx->Paths.WritableAppFolder(), s.dir.File("opt/V200"));
    EXPECT_EQ(kv::ReadProfileText(s.dir.File("opt/language/mysetup.ini"), "language", "IsFirstRun"), "0");
    EXPECT_FALSE(fs::exists(s.dir.File("config")));
}

// In a system-wide installation, the user's copies under config/kvcps start from the installed
// files. Habit.ini is copied, an existing user Setting.ini is kept, and BatchFun.ini, which is not
// installed, is not created. The installed mysetup.ini supplies port 4 and stays unchanged itself.
TEST(SettingsLocation, SystemWideInstallationWritesUnderTheConfigFolderStartingFromTheInstalledFiles)
{
    SystemWide s;
    s.dir.Write("opt/V200/Habit.ini", std::string(10, '\x01'));
    s.dir.Write("opt/V200/Setting.ini", "installed");
    s.dir.Write("config/kvcps/V200/Setting.ini", "the user's own");   // never replaced by the installed one
    const std::string installedSetup = s.dir.Read("opt/language/mysetup.ini");

    auto ctx = s.Run(false);
    EXPECT_EQ(ctx->Paths.MySetup(), s.dir.File("config/kvcps/language/mysetup.ini"));
    EXPECT_EQ(ctx->Paths.WritableAppFolder(), s.dir.File("config/kvcps/V200"));
    // The installed mysetup.ini was the first default: its port, past the first run now.
    EXPECT_EQ(ctx->Setup.comPort, 4);
    EXPECT_EQ(kv::ReadProfileText(ctx->Paths.MySetup(), "language", "IsFirstRun"), "0");
    EXPECT_EQ(s.dir.Read("opt/language/mysetup.ini"), installedSetup);
    EXPECT_EQ(s.dir.Read("config/kvcps/V200/Habit.ini"), std::string(10, '\x01'));
    EXPECT_EQ(s.dir.Read("config/kvcps/V200/Setting.ini"), "the user's own");
    EXPECT_FALSE(fs::exists(s.dir.File("config/kvcps/V200/BatchFun.ini")));   // nothing installed to copy

    // Writes of the running program follow.
    ctx->Habits.UseOffset = 7;
    // Saving goes to the user's copy; the installed Habit.ini keeps its bytes.
    kv::SaveHabits(kv::RealFileSystem(), ctx->Paths.WritableAppFolder(), ctx->Habits);
    EXPECT_EQ(s.dir.Read("opt/V200/Habit.ini"), std::string(10, '\x01'));
    EXPECT_NE(s.dir.Read("config/kvcps/V200/Habit.ini"), std::string(10, '\x01'));

    // The next start reads the user's copy.
    kv::WriteSetupInt(kv::RealFileSystem(), ctx->Paths.MySetup(), "comPort", 9);
    // The next start takes comPort from the user's mysetup.ini, not the installed one.
    EXPECT_EQ(s.Run(false)->Setup.comPort, 9);
}

// The command line creates and copies nothing; it reads the user's copies once
// the GUI has made them.
TEST(SettingsLocation, RunWithoutWritesReadsTheUsersCopiesOrTheInstalledFiles)
{
    // Before any writing run, the command line reads the installed mysetup.ini and creates
    // nothing. After a writing run has made the user's copies, it reads them, port 9 included, and
    // still leaves their bytes alone.
    SystemWide s;
    const std::string installedSetup = s.dir.Read("opt/language/mysetup.ini");
    auto cli = s.Run(false, kv::SettingsWrites::None);
    EXPECT_EQ(cli->Paths.MySetup(), s.dir.File("opt/language/mysetup.ini"));
    EXPECT_EQ(cli->Setup.comPort, 4);
    EXPECT_FALSE(fs::exists(s.dir.File("config")));
    EXPECT_EQ(s.dir.Read("opt/language/mysetup.ini"), installedSetup);

    s.Run(false);
    kv::WriteSetupInt(kv::RealFileSystem(), s.dir.File("config/kvcps/language/mysetup.ini"), "comPort", 9);
    const std::string usersSetup = s.dir.Read("config/kvcps/language/mysetup.ini");
    cli = s.Run(false, kv::SettingsWrites::None);
    EXPECT_EQ(cli->Paths.WritableAppFolder(), s.dir.File("config/kvcps/V200"));
    EXPECT_EQ(cli->Setup.comPort, 9);
    EXPECT_EQ(s.dir.Read("config/kvcps/language/mysetup.ini"), usersSetup);
}

TEST(SettingsLocation, WithoutAConfigFolderTheInstallationIsUsedAsBefore)
{
    kvtest::TempDir dir;
    kv::AppPaths paths;
    paths.AppFolder = dir.File("V200");
    paths.RootFolder = dir.Path();
    // With an empty configuration home and nothing writable, the paths stay inside the
    // installation.
    kv::ChooseSettingsFolders(kv::RealFileSystem(), paths, "", [](const std::string&) { return false; });
    EXPECT_EQ(paths.MySetup(), dir.File("language/mysetup.ini"));
    EXPECT_EQ(paths.WritableAppFolder(), dir.File("V200"));
}

TEST(SettingsLocation, ConfigHomeFollowsXdgThenHome)
{
    struct Case {
        std::optional<std::string> xdg, home;
        std::string expected;
    };
    // An absolute XDG_CONFIG_HOME is used as it is. A relative or empty one falls back to
    // HOME/.config. With neither variable set, the result is empty.
    const Case cases[] = {
        {"/x/conf", "/home/ham", "/x/conf"},
        {"relative/conf", "/home/ham", "/home/ham/.config"},   // a relative value is to be ignored
        {"", "/home/ham", "/home/ham/.config"},
        {std::nullopt, std::nullopt, ""},
    };
    const auto set = [](const char* name, const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    };
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values getenv returned are copied before the loop, since setenv and unsetenv may
    // invalidate those pointers. The copies restore both variables afterwards, so later tests see
    // the environment unchanged.
    const std::optional<std::string> keepXdg = oldXdg ? std::optional<std::string>(oldXdg) : std::nullopt;
    const std::optional<std::string> keepHome = oldHome ? std::optional<std::string>(oldHome) : std::nullopt;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        set("XDG_CONFIG_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(kv::UserConfigHome(), c.expected);
    }
    set("XDG_CONFIG_HOME", keepXdg);
    set("HOME", keepHome);
}

}  // namespace
