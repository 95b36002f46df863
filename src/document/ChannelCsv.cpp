/*
 * Converts memory channels to delimited text and back. Export walks channel numbers and turns each
 * stored channel into one cell per header column with ChannelCells, then quotes the cells and
 * joins them. Import strips a byte order mark and refuses text with NUL bytes or bad UTF-8. It
 * then takes the delimiter from the first line, splits records with ParseRecords, maps header
 * names to columns and checks channel numbers before any row reaches StoreRows. Paste numbers rows
 * from a start channel instead. The remaining functions build language texts for problems, notes
 * and totals by filling %1..%3.
 */
#include "document/ChannelCsv.h"

#include <algorithm>
#include <array>
#include <map>

#include "document/ChannelCsvRows.h"
#include "document/Codecs.h"
#include "document/Document.h"
#include "platform/PlainText.h"
#include "settings/Services.h"

namespace kv {

using namespace csv;

namespace {

// ---- writing ------------------------------------------------------------------------

// Names and other texts are bytes, one character each (Latin-1); the file is UTF-8.
std::string TextCell(std::string_view bytes)
{
    std::string out;
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Control characters and DEL are left out of the cell entirely.
        if (b < 0x20 || b == 0x7F) continue;
        if (b < 0x80) {
            out += ch;
        } else {
            // Each byte of 0x80 and above becomes two UTF-8 bytes; for example 0xE9 gives 0xC3
            // 0xA9.
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

std::string Quote(const std::string& cell, char sep)
{
    // Leading or trailing blanks also force quotes, because ParseRecords trims unquoted cells and
    // would otherwise lose them.
    const bool needs = cell.find_first_of(std::string{sep, '"', '\r', '\n'}) != std::string::npos ||
                       (!cell.empty() && (IsBlank(cell.front()) || IsBlank(cell.back())));
    if (!needs) return cell;
    std::string out = "\"";
    for (char c : cell) {
        // An embedded quote is doubled, so a"b is written as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::array<std::string, cColumnCount> ChannelCells(const ChInfoRec& ch, long long rx)
{
    std::array<std::string, cColumnCount> c;
    const int shift = ShiftOf(ch);
    // ShiftDir 1 is written as "-", 2 as "+", and any other value as no shift.
    const char* sign = shift == 1 ? "-" : shift == 2 ? "+" : "";
    c[cLocation] = std::to_string(ch.ChNum);
    c[cName] = TextCell(StripText(ch.ChName.Str()));
    c[cFrequency] = Mhz6(rx);
    // With transmit inhibited, Duplex says "off". The shift sign still goes to the TxShift column
    // so that import can restore it.
    c[cDuplex] = ch.TxInhibit != 0 ? "off" : sign;
    c[cOffset] = Mhz6(OffsetUnits(ch));

    const ToneRef tx = ClassifyTone(ch.TxTone);
    const ToneRef rxTone = ClassifyTone(ch.RxTone);
    std::string mode, cross = "Tone->Tone";
    // TSQL needs the same tone index on both sides, and DTCS needs the same code text. Every other
    // combination is written as Cross. For example, a CTCSS transmit tone with a DCS receive tone
    // gives "Tone->DTCS".
    if (tx.kind == ToneKind::None && rxTone.kind == ToneKind::None) mode = "";
    else if (tx.kind == ToneKind::Ctcss && rxTone.kind == ToneKind::None) mode = "Tone";
    else if (tx.kind == ToneKind::Ctcss && ch.RxTone == ch.TxTone) mode = "TSQL";
    else if (tx.kind == ToneKind::Dcs && rxTone.kind == ToneKind::Dcs && tx.text == rxTone.text) mode = "DTCS";
    else {
        mode = "Cross";
        const auto side = [](const ToneRef& t) {
            return t.kind == ToneKind::Ctcss ? "Tone" : t.kind == ToneKind::Dcs ? "DTCS" : "";
        };
        cross = std::string(side(tx)) + "->" + side(rxTone);
    }
    c[cTone] = mode;
    // Columns for unused tones get fixed default values so that the generic layout always has a
    // value.
    c[cRToneFreq] = tx.kind == ToneKind::Ctcss ? tx.text : kDefaultCtcss;
    c[cCToneFreq] = rxTone.kind == ToneKind::Ctcss ? rxTone.text : kDefaultCtcss;
    c[cDtcsCode] = tx.kind == ToneKind::Dcs ? tx.text : rxTone.kind == ToneKind::Dcs ? rxTone.text : kDefaultDcs;
    // Two letters, transmit then receive; a side without a DCS code reads 'N'.
    c[cDtcsPolarity] = std::string{tx.kind == ToneKind::Dcs ? tx.polarity : 'N',
                                   rxTone.kind == ToneKind::Dcs ? rxTone.polarity : 'N'};
    c[cRxDtcsCode] = rxTone.kind == ToneKind::Dcs ? rxTone.text : c[cDtcsCode];
    c[cCrossMode] = cross;

    c[cMode] = ch.Bandwidth == 0 ? "FM" : "NFM";
    // The coarsest of the usual steps the receive frequency lies on.
    c[cTStep] = ch.RxStep625 == 0 ? "5.00" : rx % 1250 == 0 ? "12.50" : "6.25";
    c[cSkip] = ch.ScanSkip != 0 ? "S" : "";
    // TxPower 1 is Mid and 2 is High; every other value is written as Low.
    c[cPower] = ch.TxPower == 1 ? "Mid" : ch.TxPower == 2 ? "High" : "Low";

    c[cBandwidth] = std::to_string(ch.Bandwidth);
    c[cTxShift] = sign;
    c[cBusyLock] = std::to_string(ch.BusyLock);
    c[cPttId] = std::to_string(ch.PttId);
    c[cOptSignal] = std::to_string(ch.OptSignal);
    c[cSigRelation] = std::to_string(ch.SigRelation);
    c[cScramble] = std::to_string(ch.Scramble);
    c[cCompander] = std::to_string(ch.Compander);
    c[cWhisper] = std::to_string(ch.Whisper);
    c[cTalkaround] = std::to_string(ch.Talkaround);
    c[cReverse] = std::to_string(ch.Reverse);
    c[cRevTalk] = std::to_string(ch.RevTalk);
    c[cCallMem] = std::to_string(ch.CallMem);
    c[cIdCode] = TextCell(StripText(ch.IdCode.Str()));
    return c;
}

// ---- reading ------------------------------------------------------------------------


bool IsUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        // The length comes from the lead byte's high bits (0xxxxxxx, 110xxxxx, 1110xxxx,
        // 11110xxx). Any other lead byte, a sequence cut off by the end, or a follow byte not of
        // the form 10xxxxxx fails the whole text.
        const std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// The delimiter of the first line: the most frequent of comma, semicolon and
// tab outside quotes (a spreadsheet saving "CSV" may use either).
char DetectDelimiter(std::string_view text, char fallback)
{
    // Only the first line is counted, and separators inside quotes do not count. Because of the
    // strict comparison below, a tie keeps the fallback or the earlier candidate. For example,
    // "a;b;c,d" gives ';'.
    std::map<char, int> seen{{',', 0}, {';', 0}, {'\t', 0}};
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r')) break;
        else if (!quoted && seen.count(c)) ++seen[c];
    }
    char best = fallback;
    for (char c : {',', '\t', ';'})
        if (seen[c] > seen[best]) best = c;
    return best;
}

// RFC 4180 records with any line ends; lines without any text are left out.
std::vector<Record> ParseRecords(std::string_view text, char sep)
{
    std::vector<Record> records;
    Record current;
    std::string cell;
    bool quoted = false, wasQuoted = false;
    // line counts physical lines. It rises at each record end and at each line break inside a
    // quoted cell, so a Record's line is the line where it starts.
    int line = 1;
    current.line = 1;
    auto endCell = [&] {
        // Quoted cells keep their blanks; unquoted ones are trimmed.
        current.cells.push_back(wasQuoted ? cell : std::string(TrimBlanks(cell)));
        cell.clear();
        wasQuoted = false;
    };
    auto endRecord = [&](int nextLine) {
        endCell();
        // A record of only empty cells is dropped, but the line count has already moved past it.
        const bool blank = std::all_of(current.cells.begin(), current.cells.end(),
                                       [](const std::string& c) { return c.empty(); });
        if (!blank) records.push_back(std::move(current));
        current = Record{};
        current.line = nextLine;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote inside quotes is one literal quote.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                // A CR LF pair inside quotes is counted once, at the LF.
                if (c == '\n' || (c == '\r' && !(i + 1 < text.size() && text[i + 1] == '\n'))) ++line;
                cell += c;
            }
        } else if (c == '"' && TrimBlanks(cell).empty()) {
            cell.clear();
            quoted = wasQuoted = true;
        } else if (c == sep) {
            endCell();
        } else if (c == '\r' || c == '\n') {
            // CR LF ends one record, not two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endRecord(++line);
        } else {
            cell += c;
        }
    }
    // This stores a last record that has no line end after it. wasQuoted covers a last cell
    // written as "" only.
    if (!cell.empty() || !current.cells.empty() || wasQuoted) endRecord(line + 1);
    return records;
}

// Header names to column positions; -1 for a column the text does not have.
ColumnMap MapHeader(const std::vector<std::string>& header)
{
    ColumnMap map;
    map.fill(-1);
    const auto& names = ChannelCsvColumns();
    // Header names are matched without regard to case after trimming. When a name appears twice,
    // the first column wins.
    for (int c = 0; c < cColumnCount; ++c)
        for (std::size_t i = 0; i < header.size(); ++i)
            if (map[static_cast<std::size_t>(c)] < 0 && SameTextNoCase(TrimBlanks(header[i]), names[static_cast<std::size_t>(c)]))
                map[static_cast<std::size_t>(c)] = static_cast<int>(i);
    return map;
}


std::string_view WithoutBom(std::string_view text)
{
    // A UTF-8 byte order mark is removed only at the very start.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
}

bool LooksLikeText(std::string_view text)
{
    return text.find('\0') == std::string_view::npos && IsUtf8(text);
}

bool IsHeader(const std::vector<std::string>& cells)
{
    const auto map = MapHeader(cells);
    // A header is recognised by a Frequency column alone. ImportChannelsCsv also requires
    // Location.
    return map[cFrequency] >= 0;
}

std::string Replace(std::string text, const std::string& key, const std::string& value)
{
    // Only the first occurrence of key is replaced.
    if (const auto at = text.find(key); at != std::string::npos) text.replace(at, key.size(), value);
    return text;
}

}  // namespace

const std::vector<std::string>& ChannelCsvColumns()
{
    static const std::vector<std::string> columns = {
        "Location", "Name", "Frequency", "Duplex", "Offset", "Tone", "rToneFreq", "cToneFreq", "DtcsCode",
        "DtcsPolarity", "RxDtcsCode", "CrossMode", "Mode", "TStep", "Skip", "Power", "Comment", "URCALL",
        "RPT1CALL", "RPT2CALL", "DVCODE",
        "Bandwidth", "TxShift", "BusyLock", "PttId", "OptSignal", "SigRelation", "Scramble", "Compander",
        "Whisper", "Talkaround", "Reverse", "RevTalk", "CallMem", "IdCode"};
    return columns;
}

std::string ChannelsToCsv(const RadioDataRec& doc, char sep)
{
    std::vector<int> all;
    for (int n = 1; n <= kMaxMemoryChannel; ++n) all.push_back(n);
    return ChannelsToCsv(doc, all, sep);
}

std::string ChannelsToCsv(const RadioDataRec& doc, const std::vector<int>& channels, char sep)
{
    // Comma files get CRLF line ends; any other separator gets LF.
    const std::string eol = sep == ',' ? "\r\n" : "\n";
    std::string out;
    const auto writeRow = [&](const auto& cells) {
        // Used for both the name vector and the cell array. The separator goes before every cell
        // except the first.
        for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? std::string(1, sep) : "") + Quote(cells[i], sep);
        out += eol;
    };
    writeRow(ChannelCsvColumns());
    for (int n : channels) {
        // Numbers out of range, channels not in the document, and channels whose receive frequency
        // is not plain digits are skipped without a note.
        if (n < 1 || n > kMaxMemoryChannel) continue;
        const auto i = FindChannel(doc, n);
        if (!i) continue;
        const ChInfoRec& ch = doc.Channels[static_cast<std::size_t>(*i)];
        if (const auto rx = RxUnits(ch)) writeRow(ChannelCells(ch, *rx));
    }
    return out;
}

CsvImport ImportChannelsCsv(RadioDataRec& doc, const CsvImportEnv& env, std::string_view text, CsvMode mode)
{
    CsvImport result;
    // The checks run in order: text, header, rows, then channel numbers. The first failure returns
    // with the document untouched.
    text = WithoutBom(text);
    if (!LooksLikeText(text)) {
        result.problem = CsvProblem::NotText;
        return result;
    }
    std::vector<Record> records = ParseRecords(text, DetectDelimiter(text, ','));
    if (records.empty() || !IsHeader(records.front().cells) || MapHeader(records.front().cells)[cLocation] < 0) {
        result.problem = CsvProblem::NoHeader;
        return result;
    }
    const auto map = MapHeader(records.front().cells);
    records.erase(records.begin());
    if (records.empty()) {
        result.problem = CsvProblem::NoRows;
        return result;
    }
    std::vector<int> numbers;
    std::map<int, int> firstLine;
    for (const Record& r : records) {
        // A row shorter than the Location column reads as empty, which is reported as BadLocation.
        const std::size_t at = static_cast<std::size_t>(map[cLocation]);
        const std::string location = at < r.cells.size() ? r.cells[at] : std::string();
        const auto n = IntegerIn(location, 1, kMaxMemoryChannel);
        if (!n) {
            result.problem = CsvProblem::BadLocation;
            result.line = r.line;
            result.value = location;
            return result;
        }
        // firstLine remembers the line of each number. A repeated number reports both lines, and
        // no row is stored.
        if (const auto seen = firstLine.find(*n); seen != firstLine.end()) {
            result.problem = CsvProblem::DuplicateLocation;
            result.line = r.line;
            result.otherLine = seen->second;
            result.value = location;
            return result;
        }
        firstLine[*n] = r.line;
        numbers.push_back(*n);
    }
    return StoreRows(doc, env, records, map, numbers, mode);
}

CsvImport PasteChannelRows(RadioDataRec& doc, const CsvImportEnv& env, std::string_view text, int startRow)
{
    CsvImport result;
    text = WithoutBom(text);
    if (!LooksLikeText(text)) {
        result.problem = CsvProblem::NotText;
        return result;
    }
    // Paste falls back to tab, the separator of spreadsheet clipboard text.
    std::vector<Record> records = ParseRecords(text, DetectDelimiter(text, '\t'));
    ColumnMap map;
    if (!records.empty() && IsHeader(records.front().cells)) {
        map = MapHeader(records.front().cells);
        records.erase(records.begin());
    } else {
        // Without a header, cell i is taken as column i in export order.
        for (int c = 0; c < cColumnCount; ++c) map[static_cast<std::size_t>(c)] = c;
    }
    if (records.empty()) {
        result.problem = CsvProblem::NoRows;
        return result;
    }
    std::vector<int> numbers;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int n = startRow + static_cast<int>(i);
        // A start row below 1 fails at the first row. For example, startRow 127 with three rows
        // fails at the third, with value "129".
        if (startRow < 1 || n > kMaxMemoryChannel) {
            result.problem = CsvProblem::PastEnd;
            result.line = records[i].line;
            result.value = std::to_string(n);
            return result;
        }
        numbers.push_back(n);
    }
    return StoreRows(doc, env, records, map, numbers, CsvMode::Merge);
}

int CsvProblemTextId(CsvProblem problem)
{
    switch (problem) {
    // None has no message and gives 0.
    case CsvProblem::None: return 0;
    case CsvProblem::NotText: return kMsgCsvNotText;
    case CsvProblem::NoHeader: return kMsgCsvNoHeader;
    case CsvProblem::NoRows: return kMsgCsvNoRows;
    case CsvProblem::BadLocation: return kMsgCsvBadLocation;
    case CsvProblem::DuplicateLocation: return kMsgCsvDuplicate;
    case CsvProblem::PastEnd: return kMsgCsvPastEnd;
    }
    return 0;
}

std::string CsvProblemText(const Language& language, const CsvImport& result)
{
    const std::string line = std::to_string(result.line);
    switch (result.problem) {
    case CsvProblem::None: return {};
    case CsvProblem::NotText: return LangText(language, kMsgCsvNotText);
    case CsvProblem::NoHeader: return LangText(language, kMsgCsvNoHeader);
    case CsvProblem::NoRows: return LangText(language, kMsgCsvNoRows);
    case CsvProblem::BadLocation:
        // %1 is the row's line and %2 is the Location text as written.
        return Replace(Replace(LangText(language, kMsgCsvBadLocation), "%1", line), "%2", result.value);
    case CsvProblem::DuplicateLocation:
        return Replace(Replace(Replace(LangText(language, kMsgCsvDuplicate), "%1", line), "%2", result.value), "%3",
                       std::to_string(result.otherLine));
    case CsvProblem::PastEnd: return Replace(LangText(language, kMsgCsvPastEnd), "%1", line);
    }
    return {};
}

std::string CsvActionText(const Language& language, CsvAction action)
{
    // CsvAction values map in order onto consecutive text ids, starting at kTextCsvActionFirst.
    return LangText(language, kTextCsvActionFirst + static_cast<int>(action));
}

std::string CsvNoteText(const Language& language, const CsvNote& note)
{
    std::string text = Replace(Replace(Replace(LangText(language, kTextCsvNoteLine), "%1", note.line > 0 ? std::to_string(note.line) : "-"),
                                       "%2", std::to_string(note.channel)),
                               "%3", note.column);
    text += ": " + CsvActionText(language, note.action) + ": \"" + note.given + "\"";
    // Dropped and Cut notes always show the arrow, even when nothing was left.
    if (!note.stored.empty() || note.action == CsvAction::Dropped || note.action == CsvAction::Cut)
        text += " -> \"" + note.stored + "\"";
    return text;
}

std::string CsvSummaryText(const Language& language, const CsvImport& result)
{
    std::string text = Replace(LangText(language, kTextCsvSummary), "%1", std::to_string(result.stored));
    // The removed count is added only after a replace that removed channels.
    if (result.removed > 0) text += " " + Replace(LangText(language, kTextCsvRemoved), "%1", std::to_string(result.removed));
    return text;
}

}  // namespace kv
