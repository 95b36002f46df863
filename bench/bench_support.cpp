/*
 * Implements the bench helpers declared in bench_support.h. BenchStage's constructor copies the
 * staged installation into a temporary folder named for the bench and this process's pid.
 * StartRadio launches kvradiosim children from that copy and records their pids, and the
 * destructor stops them and deletes the folder. StartUp passes the stage's own SilentPrompt and
 * view notifier, with the copy's kvcps path, to kv::StartUp.
 */
#include "bench_support.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>

extern char** environ;

namespace kvbench {

namespace fs = std::filesystem;

kv::PromptAnswer SilentPrompt::Show(const kv::PromptMessage& m)
{
    // A text id in the expected set stays silent and any other is printed, but every message is
    // answered Ok either way.
    if (expected_.count(m.textId) == 0) std::cerr << "message " << m.textId << ": " << m.text << "\n";
    return kv::PromptAnswer::Ok;
}

BenchStage::BenchStage(const std::string& name, std::set<int> expectedMessages)
    : dir_(fs::temp_directory_path() / ("kvcps-" + name + "-" + std::to_string(getpid()))),
      prompt_(std::move(expectedMessages))
{
    // The pid in the folder name keeps benches that run at the same time out of each other's
    // copies.
    fs::create_directories(dir_);
    fs::copy(KVCPS_STAGE_DIR, dir_ / "stage", fs::copy_options::recursive);
}

BenchStage::~BenchStage()
{
    // All radios are signalled first and only then reaped, so they shut down together rather than
    // one after another.
    for (pid_t pid : radios_) kill(pid, SIGTERM);
    for (pid_t pid : radios_) waitpid(pid, nullptr, 0);
    std::error_code ignored;
    // This uses the error_code overload so that a failed removal cannot throw out of the
    // destructor.
    fs::remove_all(dir_, ignored);
}

std::string BenchStage::StartRadio(const std::string& memoryName)
{
    int out[2];
    if (pipe(out) != 0) return {};
    std::vector<std::string> args{(dir_ / "stage/V200/kvradiosim").string(), "--memory", (dir_ / memoryName).string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stdout becomes the pipe's write end and the unused read end is closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = -1;
    // If the spawn fails, pid becomes -1, nothing is read, and the empty path tells the caller.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that read returns end-of-file once the child exits.
    close(out[1]);
    // The radio's first line is the device path of its end of the link.
    std::string path;
    if (pid > 0) {
        // The pid is recorded even if no line arrives, so the destructor still stops that radio.
        radios_.push_back(pid);
        char c = 0;
        // Each byte waits up to 5000 ms. Reading stops at the newline, end of file, an error or a
        // timeout, so a partial line can come back.
        pollfd p{out[0], POLLIN, 0};
        while (poll(&p, 1, 5000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') path += c;
    }
    close(out[0]);
    return path;
}

std::unique_ptr<kv::AppContext> BenchStage::StartUp()
{
    kv::StartUpEnv env{prompt_, views_, kv::RealFileSystem(), kv::SystemClock(), nullptr,
                       (dir_ / "stage/V200/kvcps").string(), "en_US"};
    return kv::StartUp(env);
}

}  // namespace kvbench
