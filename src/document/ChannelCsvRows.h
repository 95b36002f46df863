#pragma once
// Rows of a channel list stored into their channels, field by field through
// StoreCellValue, with a note for every value the rules changed or refused.
#include <array>
#include <vector>

#include "document/ChannelCsv.h"
#include "document/ChannelCsvFields.h"

namespace kv::csv {

// Header positions of the columns (-1: the list has no such column).
using ColumnMap = std::array<int, cColumnCount>;

// Stores rows[i] into channel numbers[i] (already checked: 1..128, each once)
// on a copy of doc, which replaces doc at the end. Replace also removes the
// memory channels the list does not name.
CsvImport StoreRows(RadioDataRec& doc, const CsvImportEnv& env, const std::vector<Record>& rows,
                    const ColumnMap& map, const std::vector<int>& numbers, CsvMode mode);

}  // namespace kv::csv
