// The Debian package, built from this build tree: its contents and
// dependencies, and the installed program run from an unpacked copy by a user
// who may not write into the installation.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "ProcessSupport.h"
#include "platform/IniFile.h"
#include "platform/PortDetails.h"

namespace {

namespace fs = std::filesystem;
using kvtest::RunProcess;

// The uid and gid that the setpriv calls below switch to.
constexpr unsigned kNobody = 65534;

// Returns the first executable named name in PATH, falling back to /usr/bin:/bin when PATH is
// unset or empty. Returns an empty string when it finds none.
std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path && *path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
    return {};
}

// Lets the unprivileged user into the folder and everything below it.
void OpenTo(const std::string& folder, unsigned uid)
{
    // Giving the folder away needs root; the only caller runs after the effective-uid check.
    ASSERT_EQ(::chown(folder.c_str(), uid, uid), 0);
    ::chmod(folder.c_str(), 0755);
}

// The package is built once per suite, with cpack into a temporary folder that all tests share.
// Each test skips when dpkg-deb is missing and fails with the cpack log when no .deb was made.
class Package : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dpkgDeb_ = FindProgram("dpkg-deb");
        // Without dpkg-deb nothing is built, and SetUp skips every test.
        if (dpkgDeb_.empty()) return;
        build_ = std::make_unique<kvtest::TempDir>();
        const auto r = RunProcess(KVCPS_CPACK, {"-G", "DEB", "--config", std::string(KVCPS_BINARY_DIR) + "/CPackConfig.cmake",
                                                "-B", build_->Path()},
                                  {"PATH=/usr/bin:/bin"}, *build_);
        cpackLog_ = r.out + r.err;
        // Takes the .deb found in the build folder; if there were several, the last one in
        // directory order would be used.
        for (const auto& e : fs::directory_iterator(build_->Path()))
            if (e.path().extension() == ".deb") deb_ = e.path().string();
    }
    // Frees the build folder at the end of the suite.
    static void TearDownTestSuite() { build_.reset(); }

    void SetUp() override
    {
        if (dpkgDeb_.empty()) GTEST_SKIP() << "dpkg-deb is not installed";
        ASSERT_FALSE(deb_.empty()) << cpackLog_;
    }

    // dpkg-deb runs in this test's own work folder with only a minimal PATH.
    kvtest::ProcessResult DpkgDeb(std::vector<std::string> args)
    {
        return RunProcess(dpkgDeb_, std::move(args), {"PATH=/usr/bin:/bin"}, work);
    }

    kvtest::TempDir work;
    static inline std::string dpkgDeb_, deb_, cpackLog_;
    static inline std::unique_ptr<kvtest::TempDir> build_;
};

TEST_F(Package, HoldsTheInstallationTreeTheDesktopFilesAndItsDependencies)
{
    EXPECT_EQ(fs::path(deb_).filename().string().rfind("kvcps_", 0), 0u) << deb_;
    const auto contents = DpkgDeb({"-c", deb_});
    ASSERT_EQ(contents.exitCode, 0) << contents.err;
    // Symbolic links show in the dpkg-deb -c listing as "path -> target", so the /usr/bin entries
    // check where each link points as well.
    for (const char* path : {"./opt/kvcps/Version.ini", "./opt/kvcps/language/mysetup.ini",
                             "./opt/kvcps/V200/kvcps", "./opt/kvcps/V200/kvcps-cli",
                             "./opt/kvcps/V200/language/english.ini", "./opt/kvcps/V200/language/chinese.ini",
                             "./opt/kvcps/V200/help/KV_720_E.html", "./opt/kvcps/V200/Init/KV-720_0.dat",
                             "./usr/bin/kvcps -> /opt/kvcps/V200/kvcps",
                             "./usr/bin/kvcps-cli -> /opt/kvcps/V200/kvcps-cli",
                             "./usr/share/applications/org.kvcps.kvcps.desktop",
                             "./usr/share/metainfo/org.kvcps.kvcps.metainfo.xml",
                             "./usr/share/icons/hicolor/48x48/apps/kvcps.png",
                             "./usr/share/icons/hicolor/16x16/apps/kvcps.png",
                             "./usr/share/man/man1/kvcps-cli.1.gz",
                             "./usr/lib/udev/rules.d/70-kvcps-serial.rules"})
        EXPECT_NE(contents.out.find(path), std::string::npos) << path;
    // Files the program writes at run time never ship.
    for (const char* path : {"Setting.ini", "BatchFun.ini", "Habit.ini", ".tmp"})
        EXPECT_EQ(contents.out.find(path), std::string::npos) << path;

    // Reads only the Depends field of the package control data.
    const auto depends = DpkgDeb({"-f", deb_, "Depends"});
    for (const char* dependency : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6serialport6", "qt6-qpa-plugins"})
        EXPECT_NE(depends.out.find(dependency), std::string::npos) << dependency;
}

TEST_F(Package, UdevRuleGivesAccessToEveryKnownAdapter)
{
    ASSERT_EQ(DpkgDeb({"-x", deb_, work.File("root")}).exitCode, 0);
    const std::string rules = work.Read("root/usr/lib/udev/rules.d/70-kvcps-serial.rules");
    // Each adapter from the program's own known list must have a rule in the shipped file.
    const auto adapters = kv::KnownAdapterIds();
    ASSERT_FALSE(adapters.empty());
    for (const auto& [vendor, product] : adapters) {
        const std::string rule =
            "ATTRS{idVendor}==\"" + vendor + "\", ATTRS{idProduct}==\"" + product + "\", TAG+=\"uaccess\"";
        EXPECT_NE(rules.find(rule), std::string::npos) << rule;
    }
    std::size_t ruleCount = 0;
    // Counts every "TAG+=" from the first uaccess tag on. Because that count must equal the number
    // of adapters, the file holds no extra rules.
    for (auto pos = rules.find("TAG+=\"uaccess\""); pos != std::string::npos; pos = rules.find("TAG+=", pos + 1))
        ++ruleCount;
    EXPECT_EQ(ruleCount, adapters.size());
    const std::string desktop = work.Read("root/usr/share/applications/org.kvcps.kvcps.desktop");
    // The desktop entry starts the program by name and uses the installed icon name.
    EXPECT_NE(desktop.find("\nExec=kvcps\n"), std::string::npos);
    EXPECT_NE(desktop.find("\nIcon=kvcps\n"), std::string::npos);
}

// Unpacked into a temporary root, owned by root as dpkg installs it, and run
// by another user: the command line works and the installation stays as
// shipped. (Where the GUI keeps the settings then is SettingsLocationTest's.)
TEST_F(Package, InstalledCommandLineRunsForAnotherUserAndLeavesTheSettingsAlone)
{
    // Switching users with setpriv and giving folders away both need root.
    if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
    const std::string setpriv = FindProgram("setpriv");
    if (setpriv.empty()) GTEST_SKIP() << "setpriv is not installed";
    const std::string root = work.File("root");
    ASSERT_EQ(DpkgDeb({"-x", deb_, root}).exitCode, 0);
    ::chmod(work.Path().c_str(), 0755);
    const std::string installed = root + "/opt/kvcps/language/mysetup.ini";
    const std::string shipped = work.Read("root/opt/kvcps/language/mysetup.ini");

    struct Case {
        const char* name;
        bool xdgSet;
    };
    // The settings location is checked both with XDG_CONFIG_HOME set and with the default
    // ~/.config.
    for (const Case c : {Case{"XDG_CONFIG_HOME set", true}, Case{"default ~/.config", false}}) {
        SCOPED_TRACE(c.name);
        const std::string home = work.File(c.xdgSet ? "home1" : "home2");
        fs::create_directories(home);
        OpenTo(home, kNobody);
        // The folder where a settings copy would appear in each case.
        const std::string config = c.xdgSet ? home + "/xdg" : home + "/.config";
        std::vector<std::string> env{"HOME=" + home, "LANG=C.UTF-8", "PATH=/usr/bin:/bin"};
        if (c.xdgSet) env.push_back("XDG_CONFIG_HOME=" + config);
        const auto r = RunProcess(setpriv,
                                  {"--reuid=65534", "--regid=65534", "--clear-groups", root + "/opt/kvcps/V200/kvcps-cli",
                                   "new", "--model", "RV450M", "--band", "0", "-o", home + "/new.dat"},
                                  env, work);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The document that new makes for RV450M band 0 is 10860 bytes.
        EXPECT_EQ(fs::file_size(home + "/new.dat"), 10860u);
        // The command line writes no settings: no copy is made, and the
        // installation stays as shipped (the GUI's first start makes the copy).
        EXPECT_FALSE(fs::exists(config + "/kvcps")) << r.err;
        EXPECT_EQ(work.Read("root/opt/kvcps/language/mysetup.ini"), shipped);
        // The installed setup still marks the first run, so nothing ran the first-start steps.
        EXPECT_EQ(kv::ReadProfileText(installed, "language", "IsFirstRun"), "1");
    }
}

}  // namespace
