// Backups and verified writes of kvcps-cli against kvradiosim on a
// pseudo-terminal: what lands in the backup folder, what a folder that cannot
// be written does to a transfer, and what a verify reports and exits with.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/ProcessSupport.h"

namespace {

class CliSafeWriteTest : public kvtest::StagedCliTest {
protected:
    void SetUp() override
    {
        StagedCliTest::SetUp();
        tmp.Write("stage/language/mysetup.ini", kvtest::kPastFirstRunSetup);
        ASSERT_EQ(Run({"new", "--model", "RV450M", "--band", "1", "--init", "-o", tmp.File("plan.dat")}).exitCode, 0);
    }

    // Runs the program with HOME set to the scratch folder and XDG_DATA_HOME set to the chosen
    // folder. Backups are then expected under dataHome/kvcps/backups.
    kvtest::ProcessResult Cli(std::vector<std::string> args, const std::string& dataHome)
    {
        return kvtest::RunProcess(cli, std::move(args),
                                  {"LANG=en_US.UTF-8", "LC_ALL=en_US.UTF-8", "PATH=/usr/bin:/bin", "HOME=" + tmp.Path(),
                                   "XDG_DATA_HOME=" + dataHome},
                                  tmp);
    }

    std::string StartRadio(std::vector<std::string> options, const std::string& name = "radio")
    {
        options.insert(options.begin(), {"--fast", "--memory", tmp.File(name + ".mem")});
        radios.push_back(std::make_unique<kvtest::Sim>(options, tmp.File(name + "-err.txt")));
        return radios.back()->FirstLine();
    }

    // Uses the error_code overload, so a missing backups folder gives an empty list instead of an
    // exception. Names are sorted.
    std::vector<std::string> Backups(const std::string& dataHome)
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(dataHome + "/kvcps/backups", ec))
            names.push_back(f.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The exit status is not checked; a failed dump shows up as a mismatch.
    std::string Dump(const std::string& file) { return Run({"dump", file}).out; }

    std::vector<std::unique_ptr<kvtest::Sim>> radios;
};

TEST_F(CliSafeWriteTest, ReadsAndWritesAreBackedUpAndListed)
{
    const std::string data = tmp.File("data");
    const std::string port = StartRadio({});
    ASSERT_FALSE(port.empty());

    const auto write = Cli({"write", "--port", port, tmp.File("plan.dat")}, data);
    ASSERT_EQ(write.exitCode, 0) << write.err;
    const auto read = Cli({"read", "--port", port, "-o", tmp.File("back.dat")}, data);
    ASSERT_EQ(read.exitCode, 0) << read.err;

    const auto names = Backups(data);
    // One backup for each transfer: one for the write and one for the read.
    ASSERT_EQ(names.size(), 2u);
    // Picks each file by the "_write" or "_read" in its name, not by its place in the sorted list.
    const std::string writeBackup = names[0].find("_write") != std::string::npos ? names[0] : names[1];
    const std::string readBackup = names[0].find("_read") != std::string::npos ? names[0] : names[1];
    // The file name ends with the model, the band without spaces and the kind of transfer.
    EXPECT_NE(writeBackup.find("_KV-720_420-490MHz_write.dat"), std::string::npos) << writeBackup;
    EXPECT_NE(readBackup.find("_KV-720_420-490MHz_read.dat"), std::string::npos) << readBackup;
    // Each is the document that went out or came in.
    const std::string folder = data + "/kvcps/backups/";
    EXPECT_EQ(Dump(folder + writeBackup), Dump(tmp.File("plan.dat")));
    EXPECT_EQ(Dump(folder + readBackup), Dump(tmp.File("back.dat")));

    const auto list = Cli({"backups"}, data);
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const auto read1 = list.out.find(" read ");
    const auto write1 = list.out.find(" write ");
    ASSERT_NE(read1, std::string::npos) << list.out;
    ASSERT_NE(write1, std::string::npos) << list.out;
    // The read happened after the write, so in a newest-first listing " read " comes before "
    // write ".
    EXPECT_LT(read1, write1) << "newest first\n" << list.out;
    EXPECT_NE(list.out.find("KV-720   420 - 490 MHz"), std::string::npos) << list.out;

    const auto json = Cli({"backups", "--json"}, data);
    ASSERT_EQ(json.exitCode, 0);
    EXPECT_NE(json.out.find("\"kind\": \"read\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find(folder + readBackup), std::string::npos) << json.out;

    // --all is not an option of backups, so it gives exit status 2.
    EXPECT_EQ(Cli({"backups", "--all"}, data).exitCode, 2);
}

TEST_F(CliSafeWriteTest, AReadOnlyBackupFolderIsReportedAndTheTransferSucceeds)
{
    if (!std::filesystem::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv is missing";
    // Root writes anywhere: the program runs as nobody, the folder stays root's.
    const std::string data = tmp.File("readonly");
    std::filesystem::create_directories(data + "/kvcps/backups");
    const std::string port = StartRadio({});
    // The terminal is made writable by everyone so that uid 65534 can open it.
    ASSERT_EQ(chmod(port.c_str(), 0666), 0);
    chmod(tmp.Path().c_str(), 0777);  // the scratch files of the run

    // Runs as uid and gid 65534 with no extra groups. The backups folder was created by the test's
    // own user, so the program cannot write into it.
    const auto write = kvtest::RunProcess(
        "/usr/bin/setpriv",
        {"--reuid=65534", "--regid=65534", "--clear-groups", cli, "write", "--port", port, tmp.File("plan.dat")},
        {"LANG=en_US.UTF-8", "LC_ALL=en_US.UTF-8", "PATH=/usr/bin:/bin", "XDG_DATA_HOME=" + data}, tmp);

    EXPECT_EQ(write.exitCode, 0) << write.err;
    EXPECT_NE(write.err.find("100%"), std::string::npos) << write.err;
    const std::string told = "The backup copy could not be saved";
    const auto at = write.err.find(told);
    ASSERT_NE(at, std::string::npos) << write.err;
    // The backup failure must appear once, not for each step of the transfer.
    EXPECT_EQ(write.err.find(told, at + 1), std::string::npos) << "told once\n" << write.err;
    EXPECT_NE(write.err.find(data + "/kvcps/backups/"), std::string::npos) << write.err;
    // The transfer succeeded, but the backups folder stays empty.
    EXPECT_TRUE(Backups(data).empty());
}

TEST_F(CliSafeWriteTest, VerifyPassesOrNamesWhatTheRadioLost)
{
    const std::string data = tmp.File("data");
    const struct {
        std::vector<std::string> radio;
        int exitCode;
        std::string stderrHas;
    } cases[] = {
        {{}, 0, "Verification passed"},
        {{"--drop-write", "0x0000,0x10C0"}, 1, "These parts differ:\nChannel 1, DTMF BOT/EOT/stun/kill codes"},
        // Reads fail after the write's blocks: nothing could be compared.
        {{"--unplug-after", "310"}, 1, "has not been verified"},
    };
    // Each case uses a new radio name, so each starts from its own memory.
    int n = 0;
    for (const auto& c : cases) {
        const std::string port = StartRadio(c.radio, "radio" + std::to_string(n++));
        const auto r = Cli({"write", "--port", port, "--verify", tmp.File("plan.dat")}, data);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << r.err;
    }
    // The read command does not accept --verify and exits with status 2.
    EXPECT_EQ(Cli({"read", "--port", "1", "--verify", "-o", tmp.File("x.dat")}, data).exitCode, 2);
}

}  // namespace
