#pragma once
// What every fuzz target shares: files in memory, prompts that answer from a
// short script, and a check that aborts (so libFuzzer keeps the input) when a
// property of the program does not hold.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "document/DataFile.h"
#include "platform/FileSystem.h"
#include "platform/UserPrompt.h"
#include "platform/ViewNotifier.h"
#include "settings/Language.h"
#include "settings/Services.h"
#include "settings/VersionTable.h"

namespace kvfuzz {

// A property that must hold; a failure is reported like a crash.
#define KVFUZZ_CHECK(condition)                                                                  \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                        \
        }                                                                                        \
    } while (0)

class MemoryFileSystem : public kv::FileSystem {
public:
    bool Exists(const std::string& path) const override { return files.count(path) != 0; }
    std::optional<kv::Bytes> Read(const std::string& path, std::size_t maxBytes) const override;
    bool WriteReplacing(const std::string& path, const kv::Bytes& bytes) override;

    std::map<std::string, kv::Bytes> files;
};

// Answers the questions in order from answers; when they run out, every
// question is declined (Cancel, No) and every message acknowledged.
class ScriptPrompt : public kv::UserPrompt {
public:
    kv::PromptAnswer Show(const kv::PromptMessage& message) override;
    std::optional<std::string> AskFile(const kv::FileDialogRequest&) override { return std::nullopt; }

    std::deque<kv::PromptAnswer> answers;
    std::vector<int> ids;
};

// Language texts are not looked up: no file is read for a message.
struct QuietCore {
    ScriptPrompt prompt;
    kv::ViewNotifier views;
    kv::Language language{"/nonexistent-kvcps-fuzz", kv::kEnglish, "english.ini"};
    MemoryFileSystem fs;
    kv::VersionTable versions = kv::ShippedVersionTable();

    kv::CoreServices Services() { return kv::CoreServices{prompt, views, language}; }
    kv::DataFileEnv FileEnv() { return kv::DataFileEnv{Services(), fs, versions, "/root", "kvcps", nullptr, {}, {}}; }
};

}  // namespace kvfuzz
