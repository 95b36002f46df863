#pragma once
// kvcps-cli diff: the differences between two documents.
#include <string>
#include <vector>

#include "session/AppContext.h"

namespace kvcli {

extern const char* const kDiffHelp;

// Exit status 0 when the documents are equal, 1 when they differ, 2 on a
// usage error or an input that cannot be read as a document.
int Diff(kv::AppContext& ctx, const std::vector<std::string>& args);

}  // namespace kvcli
