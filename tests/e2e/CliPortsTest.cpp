// kvcps-cli ports and doctor, and the reason a radio command gives when its
// port cannot be opened, with kvradiosim terminals as the numbered ports.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e/ProcessSupport.h"

namespace {

// The ports text is appended right after "[Ports]\n", so each entry must end with its own newline.
class CliPortsTest : public kvtest::StagedCliTest {
protected:
    void MapPorts(const std::string& ports)
    {
        tmp.Write("stage/language/mysetup.ini", std::string(kvtest::kPastFirstRunSetup) + "[Ports]\n" + ports);
    }
};

TEST_F(CliPortsTest, PortsListsEachNumberedDeviceAndWhoHoldsIt)
{
    kvtest::Sim sim({"--fast", "--memory", tmp.File("radio.mem")}, tmp.File("sim-err.txt"));
    const std::string pty = sim.FirstLine();
    ASSERT_FALSE(pty.empty());
    // Port 3 names a device that does not exist, so the listing must show it as missing.
    MapPorts("1=" + pty + "\n3=/dev/ttyUSB-kvcps-missing\n");

    auto r = Run({"ports"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Port 1: " + pty + "  (selected)\n  Kind:          pseudo-terminal\n  May open:      yes\n"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Port 3: /dev/ttyUSB-kvcps-missing\n  Kind:          missing\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("In use by"), std::string::npos) << r.out;   // the simulator's own end does not count

    // A terminal program on the port.
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = ::open(pty.c_str(), O_RDWR | O_NOCTTY);
        ::dup2(fd, 0);
        ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const std::string held = "  In use by:     sleep (pid " + std::to_string(holder) + ")";
    // The child may not have opened the port yet when ports first runs, so the command is retried
    // up to 100 times.
    for (int i = 0; i < 100 && r.out.find(held) == std::string::npos; ++i) r = Run({"ports"});
    EXPECT_NE(r.out.find(held), std::string::npos) << r.out;
    ::kill(holder, SIGTERM);
    ::waitpid(holder, nullptr, 0);
}

// A missing device on a mapped port makes doctor exit 1. The message is checked in English and
// then in Chinese.
TEST_F(CliPortsTest, DoctorNamesAStalePortEntryInTheCurrentLanguageAndFailsTheExitStatus)
{
    const std::string mysetup = tmp.File("stage/language/mysetup.ini");
    MapPorts("2=/dev/ttyUSB-kvcps-missing\n");
    auto r = Run({"doctor"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.out.find("Port 2 is set to /dev/ttyUSB-kvcps-missing in " + mysetup + ", but that device does not exist."),
              std::string::npos) << r.out;

    // The same stale entry, but with CurrentLanguage=2, which gives the Chinese wording checked
    // below.
    tmp.Write("stage/language/mysetup.ini",
              "[language]\nIsFirstRun=0\ncomPort=1\nCurrentLanguage=2\n[Ports]\n2=/dev/ttyUSB-kvcps-missing\n");
    r = Run({"doctor"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("串口 2 在 " + mysetup + " 中设置为 /dev/ttyUSB-kvcps-missing"), std::string::npos) << r.out;
}

TEST_F(CliPortsTest, RadioCommandOnAPortThatIsGoneSaysWhy)
{
    MapPorts("2=/dev/ttyUSB-kvcps-missing\n");
    // The port given by its number and by its device path must both give the same reason.
    for (const std::string port : {"2", "/dev/ttyUSB-kvcps-missing"}) {
        SCOPED_TRACE(port);
        const auto r = Run({"info", "--port", port});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("Reason: /dev/ttyUSB-kvcps-missing does not exist"), std::string::npos) << r.err;
    }
}

}  // namespace
