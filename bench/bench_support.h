#pragma once
// What the benches against kvradiosim share: a copy of the staged
// installation in a folder of their own, simulated radios started on it, and
// the program's start-up on that copy.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "session/StartUp.h"

namespace kvbench {

// Answers OK to everything; shows on stderr every message it does not expect.
class SilentPrompt : public kv::UserPrompt {
public:
    explicit SilentPrompt(std::set<int> expected = {}) : expected_(std::move(expected)) {}
    kv::PromptAnswer Show(const kv::PromptMessage& m) override;
    std::optional<std::string> AskFile(const kv::FileDialogRequest&) override { return std::nullopt; }

private:
    std::set<int> expected_;
};

// The staged installation copied into a fresh temporary folder. The radios it
// started are stopped and the folder removed when it goes, so it has to
// outlive the context StartUp gives.
class BenchStage {
public:
    // name: the folder is <temp>/kvcps-<name>-<pid>.
    explicit BenchStage(const std::string& name, std::set<int> expectedMessages = {});
    ~BenchStage();
    BenchStage(const BenchStage&) = delete;
    BenchStage& operator=(const BenchStage&) = delete;

    // Starts a kvradiosim whose memory is the file memoryName in the folder;
    // its device path, "" when it did not start.
    std::string StartRadio(const std::string& memoryName);
    // The program started on the copy, in English.
    std::unique_ptr<kv::AppContext> StartUp();
    kv::ViewNotifier& Views() { return views_; }

private:
    std::filesystem::path dir_;
    std::vector<pid_t> radios_;
    SilentPrompt prompt_;
    kv::ViewNotifier views_;
};

}  // namespace kvbench
