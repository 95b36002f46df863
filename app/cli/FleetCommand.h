#pragma once
// kvcps-cli fleet-write: one data file into many radios, on several cables at
// once or one radio after another (station mode), with a CSV record.
#include <string>
#include <vector>

#include "session/AppContext.h"

namespace kvcli {

extern const char* const kFleetWriteHelp;

// Exit status: 0 every radio written, 1 any failed (or the plan or the record
// could not be opened), 2 usage error.
int FleetWrite(kv::AppContext& ctx, const std::vector<std::string>& args);

}  // namespace kvcli
