#pragma once
// "kvcps-cli backups": the automatic backups of reads and writes.
#include <string>
#include <vector>

#include "session/AppContext.h"

namespace kvcli {

extern const char* const kBackupsHelp;

// Exit status: 0 listed (also when there are none), 2 usage.
int RunBackups(const kv::AppContext& ctx, const std::vector<std::string>& args);

}  // namespace kvcli
