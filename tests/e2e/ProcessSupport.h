#pragma once
// Running the built programs from tests: a command run to its end with its
// output captured, kvcps-cli run from a copy of the staged installation, and
// kvradiosim kept running in the background.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "unit/TestSupport.h"

extern char** environ;

namespace kvtest {

using namespace std::chrono_literals;

inline std::string SimPath() { return std::string(KVCPS_STAGE_DIR) + "/V200/kvradiosim"; }

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs program with args and the given environment (NAME=value entries), its
// output captured through files in dir.
inline ProcessResult RunProcess(const std::string& program, std::vector<std::string> args,
                                std::vector<std::string> env, const TempDir& dir)
{
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string outPath = dir.File("run-out.txt"), errPath = dir.File("run-err.txt");
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ProcessResult r;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = dir.Read("run-out.txt");
    r.err = dir.Read("run-err.txt");
    return r;
}

// A copy of the staged installation tree in tmp/stage, and its kvcps-cli run
// in a given locale.
class StagedCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy(KVCPS_STAGE_DIR, tmp.File("stage"), std::filesystem::copy_options::recursive);
        cli = tmp.File("stage/V200/kvcps-cli");
    }

    ProcessResult Run(std::vector<std::string> args, const std::string& locale = "en_US.UTF-8")
    {
        return RunProcess(cli, std::move(args), {"LANG=" + locale, "LC_ALL=" + locale, "PATH=/usr/bin:/bin"}, tmp);
    }

    TempDir tmp;
    std::string cli;
};

// One kvradiosim process; stopped with SIGTERM when the test ends.
class Sim {
public:
    Sim(std::vector<std::string> args, const std::string& errFile)
    {
        args.insert(args.begin(), SimPath());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        out_ = out[0];
    }
    ~Sim()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }

    // The first line on stdout: the terminal's path.
    std::string FirstLine()
    {
        std::string line;
        char c = 0;
        pollfd p{out_, POLLIN, 0};
        while (poll(&p, 1, 5000) > 0 && read(out_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

    // The exit status once the process ends by itself, -1 if it does not within 5 s.
    int Wait()
    {
        for (int i = 0; i < 500 && pid_ > 0; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }
    int Stop()
    {
        if (pid_ > 0) kill(pid_, SIGTERM);
        return Wait();
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};


}  // namespace kvtest
