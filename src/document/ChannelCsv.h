#pragma once
// Channel plans as CSV: the generic channel layout that most radio programming
// tools read and write (Location, Name, Frequency, Duplex, Offset, Tone, ...),
// followed by columns of our own for every channel field that layout cannot
// carry, so that export and import give back the same channels. Import stores
// every value through StoreCellValue on a copy of the document: the band,
// raster, tone and name rules apply as to a typed value, and the document
// changes once, or not at all when the file is refused.
#include <string>
#include <string_view>
#include <vector>

#include "document/Bands.h"
#include "document/RadioData.h"
#include "settings/Language.h"

namespace kv {

// Header names in the order export writes them.
const std::vector<std::string>& ChannelCsvColumns();

// The memory channels (1..128) that hold a frequency, in channel order, with a
// header line. sep ',' writes a CSV file (CRLF line ends, quoted as needed);
// '\t' the text a spreadsheet takes from the clipboard (LF line ends).
std::string ChannelsToCsv(const RadioDataRec& doc, char sep = ',');
// The same for the given channel numbers only (those without a frequency are left out).
std::string ChannelsToCsv(const RadioDataRec& doc, const std::vector<int>& channels, char sep);

enum class CsvAction {
    Clamped,   // outside the band: the nearer band edge was stored
    Snapped,   // moved onto the 5 kHz or 6.25 kHz raster
    Cut,       // longer than the field
    Dropped,   // characters the field does not accept were left out
    Refused,   // not a value the field can hold: the field was not stored
    Kept,      // replace: a channel the document cannot lose was kept
};

struct CsvNote {
    int line = 0;         // line of the row in the text (the header is line 1)
    int channel = 0;
    std::string column;   // header name
    CsvAction action = CsvAction::Refused;
    std::string given;    // the value as written
    std::string stored;   // what the channel holds now (empty when refused)
};

enum class CsvProblem {
    None,
    NotText,           // binary bytes or not UTF-8
    NoHeader,          // no header line naming Location and Frequency
    NoRows,            // a header but no channel row
    BadLocation,       // a channel number outside 1..128
    DuplicateLocation,
    PastEnd,           // pasted rows would go past channel 128
};

struct CsvImport {
    CsvProblem problem = CsvProblem::None;
    int line = 0;          // the row at fault
    int otherLine = 0;     // DuplicateLocation: the first row with that number
    std::string value;     // the location text at fault
    int stored = 0;        // rows stored
    int removed = 0;       // replace: channels removed
    std::vector<CsvNote> notes;
    bool Ok() const { return problem == CsvProblem::None; }
};

enum class CsvMode {
    Replace,   // the document's memory channels become the file's
    Merge,     // rows overwrite their channel numbers; other channels stay
};

// What import needs besides the text: the band (for clamping and the raster)
// and the language (power level names of the current language are accepted).
struct CsvImportEnv {
    const ModelState& model;
    const Language& language;
};

// Imports a CSV or tab-separated channel list (delimiter taken from the
// header line; a UTF-8 byte order mark and any line ends are accepted). On a
// problem the document is left as it was.
CsvImport ImportChannelsCsv(RadioDataRec& doc, const CsvImportEnv& env, std::string_view text, CsvMode mode);

// Spreadsheet paste: the rows go to consecutive channels from startRow on,
// whatever their Location. Without a header line the columns are taken in
// export order. Merges.
CsvImport PasteChannelRows(RadioDataRec& doc, const CsvImportEnv& env, std::string_view text, int startRow);

// Texts for the user, in the current language.
int CsvProblemTextId(CsvProblem problem);
std::string CsvProblemText(const Language& language, const CsvImport& result);
std::string CsvActionText(const Language& language, CsvAction action);
// One report line: "line 3, channel 2, Frequency: clamped: 475.000000 -> 470.000000".
std::string CsvNoteText(const Language& language, const CsvNote& note);
// "12 channels imported, 2 removed."
std::string CsvSummaryText(const Language& language, const CsvImport& result);

constexpr int kMsgCsvNotText = 27401;
constexpr int kMsgCsvNoHeader = 27402;
constexpr int kMsgCsvNoRows = 27403;
constexpr int kMsgCsvBadLocation = 27404;
constexpr int kMsgCsvDuplicate = 27405;
constexpr int kMsgCsvPastEnd = 27406;
constexpr int kTextCsvNoteLine = 27410;     // "Line %1, channel %2, %3: %4: %5"
constexpr int kTextCsvSummary = 27411;      // "%1 channels imported."
constexpr int kTextCsvRemoved = 27412;      // "%1 channels removed."
constexpr int kTextCsvActionFirst = 27420;  // 27420..27425 in CsvAction order

}  // namespace kv
