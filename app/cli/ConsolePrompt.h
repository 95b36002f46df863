#pragma once
// The command line's prompt: prints each message on stderr and answers
// without asking (questions are answered No/Cancel unless configured).
#include <iostream>
#include <vector>

#include "platform/UserPrompt.h"

namespace kvcli {

class ConsolePrompt : public kv::UserPrompt {
public:
    kv::PromptAnswer Show(const kv::PromptMessage& message) override;
    std::optional<std::string> AskFile(const kv::FileDialogRequest&) override { return std::nullopt; }

    // Answer OK (instead of Cancel) to these OK/Cancel message ids.
    std::vector<int> acceptIds;
    // True once an error or warning was shown: the command failed.
    bool errorShown = false;
};

}  // namespace kvcli
