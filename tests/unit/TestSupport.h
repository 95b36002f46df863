#pragma once
// Shared test helpers: a scripted UserPrompt that records every message id,
// a temporary folder, and a language setup pointing at the staged files.
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/UserPrompt.h"
#include "platform/ViewNotifier.h"
#include "settings/Language.h"
#include "settings/Services.h"

namespace kvtest {

class ScriptedPrompt : public kv::UserPrompt {
public:
    kv::PromptAnswer Show(const kv::PromptMessage& message) override;
    std::optional<std::string> AskFile(const kv::FileDialogRequest& request) override;

    std::vector<int> ids;                       // text id of every message shown, in order
    std::vector<kv::PromptMessage> messages;
    std::deque<kv::PromptAnswer> answers;       // answers in order; when empty: OK / Yes / Retry / first button
    std::deque<std::optional<std::string>> files;  // answers to file dialogs; empty: cancelled
    std::vector<kv::FileDialogRequest> fileRequests;
    // Runs while a message is shown, before it is answered.
    std::function<void(const kv::PromptMessage&)> onShow;
};

// A fresh empty folder, removed at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;

private:
    std::string path_;
};

// The staged application folder (<stage>/V200), where the shipped language
// and Init files live.
std::string StagedAppFolder();
kv::Language StagedLanguage(int number = kv::kEnglish);

// A ScriptedPrompt, a no-op ViewNotifier and a language bundled as services.
struct TestServices {
    ScriptedPrompt prompt;
    kv::ViewNotifier views;
    kv::Language language = StagedLanguage();
    kv::CoreServices Services() { return kv::CoreServices{prompt, views, language}; }
};

}  // namespace kvtest
