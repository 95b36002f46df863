/*
 * Implements the shared test helpers. ScriptedPrompt records each message and returns queued
 * answers before falling back to a default chosen by button set. TempDir makes and removes a
 * uniquely named folder under the system temporary path. StartInstallation copies staged files
 * into such a folder, runs start-up there and clears what start-up showed from the prompt.
 */
#include "unit/TestSupport.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "session/StartUp.h"

namespace kvtest {

kv::PromptAnswer ScriptedPrompt::Show(const kv::PromptMessage& message)
{
    ids.push_back(message.textId);
    messages.push_back(message);
    // onShow runs after the message is recorded and before an answer is taken, so it can still
    // queue answers.
    if (onShow) onShow(message);
    if (!answers.empty()) {
        const auto a = answers.front();
        answers.pop_front();
        return a;
    }
    // With no queued answer, yes/no prompts get Yes, retry/cancel prompts get Retry, and anything
    // else gets Ok.
    switch (message.buttons) {
    case kv::PromptButtons::YesNo:
    case kv::PromptButtons::YesNoCancel: return kv::PromptAnswer::Yes;
    case kv::PromptButtons::RetryCancel: return kv::PromptAnswer::Retry;
    default: return kv::PromptAnswer::Ok;
    }
}

std::optional<std::string> ScriptedPrompt::AskFile(const kv::FileDialogRequest& request)
{
    fileRequests.push_back(request);
    // An empty queue means the dialog was cancelled.
    if (files.empty()) return std::nullopt;
    auto f = files.front();
    files.pop_front();
    return f;
}

int RecordingViews::Count(const std::string& call) const
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

TempDir::TempDir()
{
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    // Tries random names until create_directory makes a new folder. It returns false for an
    // existing one, and other errors throw.
    for (;;) {
        auto candidate = base / ("kvcps-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate.string();
            break;
        }
    }
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const
{
    // Parent folders are created first, so nested names such as "language/mysetup.ini" work in a
    // fresh folder; trunc replaces any earlier content.
    std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string TempDir::Read(const std::string& name) const
{
    std::ifstream in(File(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// KVCPS_STAGE_DIR is a compile-time macro naming the stage folder.
std::string StagedAppFolder() { return std::string(KVCPS_STAGE_DIR) + "/V200"; }

kv::Language StagedLanguage(int number)
{
    kv::Language l;
    l.AppFolder = StagedAppFolder();
    l.Number = number;
    l.FileName = number == kv::kChinese ? "chinese.ini" : "english.ini";
    return l;
}

std::unique_ptr<kv::AppContext> StartInstallation(const TempDir& dir, ScriptedPrompt& prompt, kv::ViewNotifier& views,
                                                  std::initializer_list<const char*> alsoCopy)
{
    namespace fs = std::filesystem;
    fs::create_directories(dir.File("V200"));
    fs::copy(StagedAppFolder() + "/language", dir.File("V200/language"), fs::copy_options::recursive);
    // Each named item is copied from the stage root to the same relative place under dir.
    for (const std::string item : alsoCopy)
        fs::copy(std::string(KVCPS_STAGE_DIR) + "/" + item, dir.File(item), fs::copy_options::recursive);
    // The setup is past its first run, so the language is English (1) and is not taken from the
    // locale.
    dir.Write("language/mysetup.ini", kPastFirstRunSetup);
    kv::StartUpEnv env{prompt, views, kv::RealFileSystem(), kv::SystemClock(), nullptr, dir.File("V200/kvcps"),
                       "en_US"};
    auto ctx = kv::StartUp(env);
    // Cleared so that a test sees only the prompts it causes itself.
    prompt.ids.clear();
    prompt.messages.clear();
    return ctx;
}

}  // namespace kvtest
