// The cable doctor and the port details, against fake sysfs, /dev, /proc and
// /etc/group trees, and a real pseudo-terminal held by a child process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "LinkTestSupport.h"
#include "FakeHost.h"
#include "TestSupport.h"
#include "platform/CableChecks.h"
#include "platform/PortDetails.h"
#include "settings/CableReport.h"

namespace {

namespace fs = std::filesystem;
using kv::CableFinding;

using kvtest::FakeHost;
using kvtest::kDialout;
using kvtest::kUser;

// ListSerialDevices must keep only the three entries that are serial ports: the UART at ttyS0 and
// the two USB adapters with a tty. The slot given 0, the virtual console and the USB device
// without a tty name are dropped.
TEST(PortDetails, SysfsTellsWhichDevicesAreSerialPortsAndWhatTheyAre)
{
    FakeHost f;
    f.Usb("1-2", "067B", "2303", "ttyUSB0", "USB-Serial Controller", "Prolific Technology Inc.", "A1B2");
    f.Usb("1-3", "1a86", "7523", "ttyUSB1");   // no strings: the chip's known name
    f.BuiltIn("ttyS0", 4);
    f.BuiltIn("ttyS1", 0);                      // an empty UART slot
    f.Virtual("tty1");
    f.Usb("1-4", "046d", "c52b");               // a mouse, no serial port

    const auto devices = kv::ListSerialDevices(f.host);
    // The list is not in the order the fakes were added. /dev/ttyS0 comes first although its fake
    // was added after both adapters.
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].Device, "/dev/ttyS0");
    EXPECT_EQ(devices[0].Kind, kv::DeviceKind::BuiltIn);
    EXPECT_EQ(devices[1].Device, "/dev/ttyUSB0");
    EXPECT_EQ(devices[1].Kind, kv::DeviceKind::Usb);
    EXPECT_EQ(devices[1].Description, "USB-Serial Controller");
    // The vendor id was given as "067B" and must come back lower-case.
    EXPECT_EQ(devices[1].VendorId + ":" + devices[1].ProductId, "067b:2303");
    EXPECT_EQ(devices[1].Manufacturer, "Prolific Technology Inc.");
    EXPECT_EQ(devices[1].SerialNumber, "A1B2");
    // No driver name is passed to Usb for this adapter, yet "pl2303" is expected for it.
    EXPECT_EQ(devices[1].Driver, "pl2303");
    EXPECT_EQ(devices[2].Description, "QinHeng CH340");

    // A stable link names the same adapter; a missing device and a pty are told apart.
    fs::create_directories(f.dir.Path() + "/dev/serial/by-id");
    // The link target is relative to the link's own directory, so /dev/serial/by-id/../../ttyUSB0
    // leads to /dev/ttyUSB0.
    fs::create_symlink("../../ttyUSB0", f.dir.Path() + "/dev/serial/by-id/usb-Prolific-port0");
    // DescribeDevice keeps the path it was given as Device but reports the target's details, which
    // is why the adapter's serial number appears. ResolveDevice returns the target itself.
    const auto linked = kv::DescribeDevice(f.host, "/dev/serial/by-id/usb-Prolific-port0");
    EXPECT_EQ(linked.Device, "/dev/serial/by-id/usb-Prolific-port0");
    EXPECT_EQ(linked.SerialNumber, "A1B2");
    EXPECT_EQ(kv::ResolveDevice(f.host, linked.Device), "/dev/ttyUSB0");
    EXPECT_EQ(kv::DescribeDevice(f.host, "/dev/ttyUSB7").Kind, kv::DeviceKind::Missing);
    // An empty file under /dev/pts, with no sysfs entry at all, is enough to be reported as a
    // pseudo-terminal.
    f.Write("/dev/pts/3", "");
    EXPECT_EQ(kv::DescribeDevice(f.host, "/dev/pts/3").Kind, kv::DeviceKind::PseudoTerminal);
}

// Each case sets the node's owner, group and mode, the groups of the current login session and the
// /etc/group text. The finding after DeviceFound tells apart a session already in the group, a
// user not in it, a user added to the group file but not to the session, and modes that deny group
// write whatever the membership is.
TEST(CableChecks, PermissionFindingsFollowOwnerGroupsAndLogin)
{
    struct Case {
        const char* name;
        unsigned uid, gid, mode;
        std::vector<unsigned> sessionGroups;
        const char* groupFile;
        std::vector<CableFinding> expected;   // after DeviceFound
    };
    // The two group files differ only in whether the test user's name is on the dialout line. That
    // difference is what separates NoPermission from NewLoginNeeded.
    const char* const listed = "dialout:x:20:pi,ham\n";
    const char* const unlisted = "dialout:x:20:pi\n";
    const Case cases[] = {
        {"member of the device's group", 0, kDialout, 0660, {kUser, kDialout}, listed, {CableFinding::AllWell}},
        {"not a member", 0, kDialout, 0660, {kUser}, unlisted, {CableFinding::NoPermission}},
        {"joined after logging in", 0, kDialout, 0660, {kUser}, listed, {CableFinding::NewLoginNeeded}},
        {"only root may", 0, 0, 0600, {kUser, kDialout}, listed, {CableFinding::DeviceLocked}},
        {"group without write", 0, kDialout, 0640, {kUser}, unlisted, {CableFinding::DeviceLocked}},
        {"the user owns it", kUser, kDialout, 0600, {kUser}, unlisted, {CableFinding::AllWell}},
        {"open to everybody", 0, kDialout, 0666, {kUser}, unlisted, {CableFinding::AllWell}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost f;
        f.Usb("1-2", "0403", "6001", "ttyUSB0");
        f.Node("/dev/ttyUSB0", c.uid, c.gid, c.mode);
        // GTEST_SKIP returns from the whole test body. On a run that is not root, the checks after
        // the loop are skipped as well.
        if (!f.ownershipFaked) GTEST_SKIP() << "device ownership can only be faked as root";
        f.host.User.Gids = c.sessionGroups;
        f.Write("/etc/group", c.groupFile);
        auto expected = c.expected;
        // DeviceFound is always the first finding once a serial device exists, so each case's list
        // is prefixed with it.
        expected.insert(expected.begin(), CableFinding::DeviceFound);
        EXPECT_EQ(f.Kinds(), expected);
    }

    // The finding names the group to join; root may open anything.
    FakeHost f;
    f.Usb("1-2", "0403", "6001", "ttyUSB0");
    // Without a Node call, the default fake user is not in the device's group. Subject carries the
    // group name, which the report later turns into a usermod command.
    const auto checks = f.Run();
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[1].Kind, CableFinding::NoPermission);
    EXPECT_EQ(checks[1].Subject, "dialout");
    EXPECT_EQ(checks[1].Device, "/dev/ttyUSB0");
    // Uid 0 gives AllWell no matter which groups the session has.
    f.host.User.Uid = 0;
    EXPECT_EQ(f.Kinds(), (std::vector<CableFinding>{CableFinding::DeviceFound, CableFinding::AllWell}));
}

TEST(CableChecks, MissingDevicesAdaptersDaemonsHoldersAndStalePortEntries)
{
    {
        SCOPED_TRACE("nothing plugged in");
        FakeHost f;
        // An empty UART slot and a USB device without a tty give NoSerialDevice alone, with no
        // DeviceFound before it.
        f.BuiltIn("ttyS0", 0);
        f.Usb("1-4", "046d", "c52b");
        EXPECT_EQ(f.Kinds(), (std::vector<CableFinding>{CableFinding::NoSerialDevice}));
    }
    {
        SCOPED_TRACE("a known cable without its device");
        FakeHost f;
        // USB ids with no tty name give AdapterWithoutDevice. The chip name comes from the ids,
        // Detail is "vendor:product" in lower case, and Driver names the module the device needs.
        f.Usb("1-2", "10c4", "ea60");
        const auto checks = f.Run();
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_EQ(checks[0].Kind, CableFinding::AdapterWithoutDevice);
        EXPECT_EQ(checks[0].Subject, "Silicon Labs CP210x");
        EXPECT_EQ(checks[0].Detail, "10c4:ea60");
        EXPECT_EQ(checks[0].Driver, "cp210x");
    }
    {
        SCOPED_TRACE("daemons and a process holding the port");
        FakeHost f;
        // The user is put in dialout here, so no permission finding joins the list.
        f.host.User.Gids.push_back(kDialout);
        f.Usb("1-2", "1a86", "7523", "ttyUSB0");
        f.Process(1, "systemd", {"/dev/null"});
        f.Process(812, "ModemManager", {"/dev/ttyUSB0"});
        f.Process(900, "brltty");
        f.Process(f.host.SelfPid, "kvcps-cli", {"/dev/ttyUSB0"});   // ourselves
        f.Process(950, "kvradiosim", {"/dev/ttyUSB0"});             // the simulated radio's end
        // Only four findings come back: DeviceFound, PortBusy, then the two daemon findings.
        // systemd holds only /dev/null, and neither this process nor kvradiosim counts as a
        // holder, so ModemManager is the one busy holder.
        const auto checks = f.Run();
        ASSERT_EQ(checks.size(), 4u);
        EXPECT_EQ(checks[1].Kind, CableFinding::PortBusy);
        EXPECT_EQ(checks[1].Subject, "ModemManager");
        EXPECT_EQ(checks[1].Pid, 812);
        EXPECT_EQ(checks[2].Kind, CableFinding::ModemManagerRunning);
        EXPECT_EQ(checks[3].Kind, CableFinding::BrailleDaemonRunning);
        EXPECT_EQ(checks[3].Pid, 900);
        EXPECT_EQ(kv::DiagnoseOpenFailure(f.host, "/dev/ttyUSB0"), kv::PortFault::Busy);
    }
    {
        SCOPED_TRACE("a [Ports] entry naming a device that is gone");
        FakeHost f;
        f.host.User.Gids.push_back(kDialout);
        f.Usb("1-2", "067b", "2303", "ttyUSB0");
        // Port 1 maps to a device that exists, and the key "x" is not a port number. Only port 2,
        // whose device is missing, yields MappedDeviceGone, with the ini file's path in Detail.
        f.dir.Write("mysetup.ini", "[language]\ncomPort=2\n[Ports]\n1=/dev/ttyUSB0\n2=/dev/ttyUSB3\nx=/dev/null\n");
        const auto checks = f.Run();
        ASSERT_EQ(checks.size(), 2u);
        EXPECT_EQ(checks[1].Kind, CableFinding::MappedDeviceGone);
        EXPECT_EQ(checks[1].Port, 2);
        EXPECT_EQ(checks[1].Device, "/dev/ttyUSB3");
        EXPECT_EQ(checks[1].Detail, f.dir.File("mysetup.ini"));
        EXPECT_EQ(kv::DiagnoseOpenFailure(f.host, "/dev/ttyUSB3"), kv::PortFault::Gone);
        // An existing device that the user may open and nobody else holds has no known reason to
        // fail, hence Unknown.
        EXPECT_EQ(kv::DiagnoseOpenFailure(f.host, "/dev/ttyUSB0"), kv::PortFault::Unknown);
        // Taking dialout out of the session turns the same device into PermissionDenied. This is
        // only checked where ownership could be faked.
        f.host.User.Gids = {kUser};
        if (f.ownershipFaked) {
            EXPECT_EQ(kv::DiagnoseOpenFailure(f.host, "/dev/ttyUSB0"), kv::PortFault::PermissionDenied);
        }
    }
}

// A pseudo-terminal that a child process holds open, as a terminal program would.
TEST(CableChecks, PseudoTerminalHeldByAnotherProcessIsBusy)
{
    int master = -1, slave = -1;
    // openpty returns both ends, and ttyname on the slave gives its /dev/pts path, which is the
    // device the checks look at.
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const std::string device = ::ttyname(slave);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child puts the slave on its stdin and becomes sleep, so the holder found in /proc has
    // that name. _exit(127) is reached only if exec fails.
    if (child == 0) {
        ::dup2(slave, 0);
        ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(slave);
    // The parent has closed its slave descriptor, so the child is the only other process with the
    // pty open. The master stays open until the end.
    kvtest::TempDir dir;
    dir.Write("mysetup.ini", "[Ports]\n1=" + device + "\n");
    // RealHost reads the real /proc and /dev instead of a fake tree.
    const kv::HostView host = kv::RealHost();

    bool seen = false;
    // Until exec succeeds, the child still carries the test binary's name. Polling 200 times at 10
    // ms gives it about two seconds.
    for (int i = 0; i < 200 && !seen; ++i) {   // until the child has replaced itself with sleep
        for (const auto& p : kv::ProcessesHolding(host, device)) seen = seen || (p.Pid == child && p.Name == "sleep");
        if (!seen) ::usleep(10000);
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(kv::DiagnoseOpenFailure(host, device), kv::PortFault::Busy);
    // The ini maps port 1 to the pty, so the full check run must report it busy with the child's
    // pid.
    const auto checks = kv::RunCableChecks(host, dir.File("mysetup.ini"));
    const auto busy = std::find_if(checks.begin(), checks.end(),
                                   [&](const kv::CableCheck& c) { return c.Kind == CableFinding::PortBusy; });
    ASSERT_NE(busy, checks.end());
    EXPECT_EQ(busy->Device, device);
    EXPECT_EQ(busy->Pid, child);

    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(kv::DiagnoseOpenFailure(host, device), kv::PortFault::Unknown);   // we hold it ourselves only
    ::close(master);
}

// Every finding from value 0 up to AllWell is rendered on its own in English and Chinese. Each
// text must be non-empty, must hold no leftover '%' placeholder and must differ from every other
// finding's text.
TEST(CableReport, EveryFindingReadsAsASentenceInBothLanguages)
{
    std::vector<kv::CableCheck> checks;
    for (int k = 0; k <= static_cast<int>(CableFinding::AllWell); ++k) {
        // The fields are filled by position: Kind, Device, Subject, Detail, Pid, Port, Driver.
        // Because checks are pushed in enum order, checks[k] holds finding k, which the lookups
        // below rely on.
        kv::CableCheck c{static_cast<CableFinding>(k), "/dev/ttyUSB0", "dialout", "067b:2303", 812, 2, "pl2303"};
        checks.push_back(c);
    }
    for (const int language : {kv::kEnglish, kv::kChinese}) {
        SCOPED_TRACE(language);
        const auto lang = kvtest::StagedLanguage(language);
        std::vector<std::string> seen;
        for (const auto& c : checks) {
            const std::string text = kv::CableReportText(lang, {c});
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text.find('%'), std::string::npos) << text;
            EXPECT_EQ(std::count(seen.begin(), seen.end(), text), 0) << text;
            seen.push_back(text);
        }
        const std::string busy = kv::CableReportText(lang, {checks[static_cast<int>(CableFinding::PortBusy)]});
        // The Pid 812 must appear in a kill command, and Subject "dialout" in a usermod command.
        EXPECT_NE(busy.find("kill 812"), std::string::npos) << busy;
        const std::string group = kv::CableReportText(lang, {checks[static_cast<int>(CableFinding::NoPermission)]});
        EXPECT_NE(group.find("sudo usermod -aG dialout $USER"), std::string::npos) << group;

        for (const auto fault : {kv::PortFault::Gone, kv::PortFault::PermissionDenied, kv::PortFault::Busy}) {
            const std::string reason = kv::PortFaultText(lang, fault, "/dev/ttyUSB0", 1);
            EXPECT_NE(reason.find("/dev/ttyUSB0"), std::string::npos) << reason;
        }
        // With an empty device path the text names the port instead: port 3 gives "COM3".
        EXPECT_NE(kv::PortFaultText(lang, kv::PortFault::Gone, "", 3).find("COM3"), std::string::npos);
        // Unknown yields no text, so callers have nothing to add.
        EXPECT_EQ(kv::PortFaultText(lang, kv::PortFault::Unknown, "/dev/ttyUSB0", 1), "");
    }
}

// A radio session whose port cannot be opened says why, under the same message id.
TEST(CableReport, FailedPortOpenInASessionAddsTheReason)
{
    const kv::Language english = kvtest::StagedLanguage();
    for (const auto fault : {kv::PortFault::Unknown, kv::PortFault::Busy, kv::PortFault::PermissionDenied}) {
        SCOPED_TRACE(static_cast<int>(fault));
        kvtest::LinkBench bench;
        bench.port.lines[1].openable = false;
        bench.port.openFault = fault;
        bench.engine->ReadRadioInfo();
        bench.Run();
        ASSERT_EQ(bench.prompt.ids, std::vector<int>{kv::kMsgPortError});
        const std::string base = kv::LangText(english, kv::kMsgPortError);
        // The expected reason is built with an empty device and port 1. This holds the session to
        // that same call for its port.
        const std::string reason = kv::PortFaultText(english, fault, "", 1);
        // For Unknown the reason is empty, and the prompt must be the base message alone, with no
        // trailing newline.
        EXPECT_EQ(bench.prompt.messages[0].text, reason.empty() ? base : base + "\n" + reason);
    }
}

}  // namespace
