#pragma once
// "kvcps-cli batch": the batch channel editor's generator for scripts.
#include <string>
#include <vector>

#include "cli/ConsolePrompt.h"
#include "session/AppContext.h"

namespace kvcli {

extern const char* const kBatchHelp;

// Exit status: 0 written, 1 the input file or the output was refused, 2 usage.
int RunBatch(kv::AppContext& ctx, ConsolePrompt& prompt, const std::vector<std::string>& args);

}  // namespace kvcli
