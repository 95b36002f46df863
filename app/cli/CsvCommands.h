#pragma once
// kvcps-cli export-csv and import-csv: channel plans in and out of data files
// as channel lists (CSV), with the import report on stderr.
#include <string>
#include <vector>

#include "session/AppContext.h"

namespace kvcli {

extern const char* const kExportCsvHelp;
extern const char* const kImportCsvHelp;

// Exit status as every command: 0 done, 1 refused, 2 usage error.
int ExportCsv(kv::AppContext& ctx, const std::vector<std::string>& args);
int ImportCsv(kv::AppContext& ctx, const std::vector<std::string>& args);

}  // namespace kvcli
