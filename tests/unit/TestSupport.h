#pragma once
// Shared test helpers: a scripted UserPrompt that records every message id,
// a recording ViewNotifier, a temporary folder, a language setup pointing at
// the staged files, and a temporary installation started up.
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/UserPrompt.h"
#include "platform/ViewNotifier.h"
#include "settings/Language.h"
#include "settings/Services.h"

namespace kv {
struct AppContext;
}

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

// Records the channel hooks in order as "row <n>", "all" and "detail". The
// optional features view counts as open while optFeaturesOpen holds.
class RecordingViews : public kv::ViewNotifier {
public:
    bool IsOptFeaturesOpen() const override { return optFeaturesOpen; }
    void ReshowOptFeaturesByCh() override { ++reshowByCh; }
    void ChannelRowChanged(int chNum) override { calls.push_back("row " + std::to_string(chNum)); }
    void AllChannelsChanged() override { calls.push_back("all"); }
    void DetailEditorRefresh() override { calls.push_back("detail"); }
    int Count(const std::string& call) const;

    std::vector<std::string> calls;
    bool optFeaturesOpen = false;
    int reshowByCh = 0;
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

// mysetup.ini of an installation past its first run: port 1, English.
inline constexpr const char* kPastFirstRunSetup =
    "[language]\nIsFirstRun=0\ncomPort=1\nHandshaking=0\nStopBit=1\nCurrentLanguage=1\n";

// Installs the staged language files under dir/V200, and alsoCopy (folders or
// files named relative to the stage, such as "V200/Init" or "Version.ini") at
// the same place under dir, with kPastFirstRunSetup, and returns the context
// start-up builds there. What start-up showed is cleared from prompt.
std::unique_ptr<kv::AppContext> StartInstallation(const TempDir& dir, ScriptedPrompt& prompt, kv::ViewNotifier& views,
                                                  std::initializer_list<const char*> alsoCopy = {});

// A ScriptedPrompt, a no-op ViewNotifier and a language bundled as services.
struct TestServices {
    ScriptedPrompt prompt;
    kv::ViewNotifier views;
    kv::Language language = StagedLanguage();
    kv::CoreServices Services() { return kv::CoreServices{prompt, views, language}; }
};

}  // namespace kvtest
