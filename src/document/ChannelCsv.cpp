#include "document/ChannelCsv.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "document/ChannelStore.h"
#include "document/Codecs.h"
#include "document/Document.h"
#include "platform/PlainText.h"
#include "settings/Services.h"

namespace kv {

namespace {

// Column positions in ChannelCsvColumns().
enum Col : int {
    cLocation, cName, cFrequency, cDuplex, cOffset, cTone, cRToneFreq, cCToneFreq, cDtcsCode, cDtcsPolarity,
    cRxDtcsCode, cCrossMode, cMode, cTStep, cSkip, cPower, cComment, cUrCall, cRpt1Call, cRpt2Call, cDvCode,
    // Our own columns: the fields the generic layout has no place for.
    cBandwidth, cTxShift, cBusyLock, cPttId, cOptSignal, cSigRelation, cScramble, cCompander, cWhisper,
    cTalkaround, cReverse, cRevTalk, cCallMem, cIdCode,
    cColumnCount
};

constexpr long long kUnitsPerMHz = 100000;   // record frequencies count 10 Hz
constexpr const char* kDefaultCtcss = "88.5";
constexpr const char* kDefaultDcs = "023";
constexpr int kFirstCtcss = 1, kLastCtcss = 50, kFirstDcs = 51, kDcsCount = 116;
constexpr int kMaxMemoryChannel = 128;

// ---- numbers -----------------------------------------------------------------------

// A plain decimal number as a channel list writes it: digits with at most one
// point, nothing else ("446.006250", "5", ".6").
std::optional<double> PlainDecimal(std::string_view text)
{
    text = TrimBlanks(text);
    bool digit = false, point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') digit = true;
        else if (c == '.' && !point) point = true;
        else return std::nullopt;
    }
    if (!digit) return std::nullopt;
    // No frequency or offset in MHz comes near this; larger values stay out of the integer arithmetic.
    const auto v = ParseNumber(text);
    if (!v || *v > 1e6) return std::nullopt;
    return v;
}

std::optional<long long> DigitsValue(std::string_view digits)
{
    digits = TrimBlanks(digits);
    if (digits.empty() || digits.size() > 12) return std::nullopt;
    long long v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// MHz with six decimals from a count of 10 Hz units: 44600625 gives "446.006250".
std::string Mhz6(long long units)
{
    std::string fraction = std::to_string(units % kUnitsPerMHz * 10);
    fraction.insert(0, 6 - fraction.size(), '0');
    return std::to_string(units / kUnitsPerMHz) + "." + fraction;
}

std::optional<long long> RxUnits(const ChInfoRec& ch) { return DigitsValue(StripText(ch.RxFreq.Str())); }
long long OffsetUnits(const ChInfoRec& ch) { return DigitsValue(StripText(ch.Offset.Str())).value_or(0); }
int ShiftOf(const ChInfoRec& ch) { return ch.ShiftDir == 1 || ch.ShiftDir == 2 ? ch.ShiftDir : 0; }

long long Hz(double mhz) { return std::llround(mhz * 1e6); }

std::optional<int> IntegerIn(std::string_view text, int low, int high)
{
    const auto v = DigitsValue(text);
    if (!v || *v < low || *v > high) return std::nullopt;
    return static_cast<int>(*v);
}

std::string Lower(std::string_view text)
{
    std::string out(TrimBlanks(text));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// ---- tones --------------------------------------------------------------------------

enum class ToneKind { None, Ctcss, Dcs };

struct ToneRef {
    ToneKind kind = ToneKind::None;
    std::string text;   // "88.5" or "023"
    char polarity = 'N';
};

ToneRef ClassifyTone(int index)
{
    if (index >= kFirstCtcss && index <= kLastCtcss) return {ToneKind::Ctcss, ToneText(index), 'N'};
    if (index >= kFirstDcs && index < kFirstDcs + 2 * kDcsCount)
        return {ToneKind::Dcs, ToneText(index).substr(0, 3), index < kFirstDcs + kDcsCount ? 'N' : 'R'};
    return {};
}

std::optional<int> CtcssIndex(std::string_view text)
{
    const auto hz = PlainDecimal(text);
    if (!hz) return std::nullopt;
    for (int i = kFirstCtcss; i <= kLastCtcss; ++i)
        if (std::fabs(*ParseNumber(ToneText(i)) - *hz) < 0.05) return i;
    return std::nullopt;
}

std::optional<int> DcsIndex(std::string_view code, char polarity)
{
    code = TrimBlanks(code);
    if (code.empty() || code.size() > 3 || !DigitsValue(code)) return std::nullopt;
    const std::string padded = std::string(3 - code.size(), '0') + std::string(code);
    for (int i = kFirstDcs; i < kFirstDcs + kDcsCount; ++i)
        if (ToneText(i).compare(0, 3, padded) == 0) return polarity == 'R' ? i + kDcsCount : i;
    return std::nullopt;
}

// ---- writing ------------------------------------------------------------------------

// Names and other texts are bytes, one character each (Latin-1); the file is UTF-8.
std::string TextCell(std::string_view bytes)
{
    std::string out;
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b == 0x7F) continue;
        if (b < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

std::string Quote(const std::string& cell, char sep)
{
    const bool needs = cell.find_first_of(std::string{sep, '"', '\r', '\n'}) != std::string::npos ||
                       (!cell.empty() && (IsBlank(cell.front()) || IsBlank(cell.back())));
    if (!needs) return cell;
    std::string out = "\"";
    for (char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::array<std::string, cColumnCount> ChannelCells(const ChInfoRec& ch, long long rx)
{
    std::array<std::string, cColumnCount> c;
    const int shift = ShiftOf(ch);
    const char* sign = shift == 1 ? "-" : shift == 2 ? "+" : "";
    c[cLocation] = std::to_string(ch.ChNum);
    c[cName] = TextCell(StripText(ch.ChName.Str()));
    c[cFrequency] = Mhz6(rx);
    c[cDuplex] = ch.TxInhibit != 0 ? "off" : sign;
    c[cOffset] = Mhz6(OffsetUnits(ch));

    const ToneRef tx = ClassifyTone(ch.TxTone);
    const ToneRef rxTone = ClassifyTone(ch.RxTone);
    std::string mode, cross = "Tone->Tone";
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
    c[cRToneFreq] = tx.kind == ToneKind::Ctcss ? tx.text : kDefaultCtcss;
    c[cCToneFreq] = rxTone.kind == ToneKind::Ctcss ? rxTone.text : kDefaultCtcss;
    c[cDtcsCode] = tx.kind == ToneKind::Dcs ? tx.text : rxTone.kind == ToneKind::Dcs ? rxTone.text : kDefaultDcs;
    c[cDtcsPolarity] = std::string{tx.kind == ToneKind::Dcs ? tx.polarity : 'N',
                                   rxTone.kind == ToneKind::Dcs ? rxTone.polarity : 'N'};
    c[cRxDtcsCode] = rxTone.kind == ToneKind::Dcs ? rxTone.text : c[cDtcsCode];
    c[cCrossMode] = cross;

    c[cMode] = ch.Bandwidth == 0 ? "FM" : "NFM";
    // The coarsest of the usual steps the receive frequency lies on.
    c[cTStep] = ch.RxStep625 == 0 ? "5.00" : rx % 1250 == 0 ? "12.50" : "6.25";
    c[cSkip] = ch.ScanSkip != 0 ? "S" : "";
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

struct Record {
    int line = 0;
    std::vector<std::string> cells;
};

bool IsUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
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
    int line = 1;
    current.line = 1;
    auto endCell = [&] {
        current.cells.push_back(wasQuoted ? cell : std::string(TrimBlanks(cell)));
        cell.clear();
        wasQuoted = false;
    };
    auto endRecord = [&](int nextLine) {
        endCell();
        const bool blank = std::all_of(current.cells.begin(), current.cells.end(),
                                       [](const std::string& c) { return c.empty(); });
        if (!blank) records.push_back(std::move(current));
        current = Record{};
        current.line = nextLine;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                if (c == '\n' || (c == '\r' && !(i + 1 < text.size() && text[i + 1] == '\n'))) ++line;
                cell += c;
            }
        } else if (c == '"' && TrimBlanks(cell).empty()) {
            cell.clear();
            quoted = wasQuoted = true;
        } else if (c == sep) {
            endCell();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endRecord(++line);
        } else {
            cell += c;
        }
    }
    if (!cell.empty() || !current.cells.empty() || wasQuoted) endRecord(line + 1);
    return records;
}

// Header names to column positions; -1 for a column the text does not have.
std::array<int, cColumnCount> MapHeader(const std::vector<std::string>& header)
{
    std::array<int, cColumnCount> map;
    map.fill(-1);
    const auto& names = ChannelCsvColumns();
    for (int c = 0; c < cColumnCount; ++c)
        for (std::size_t i = 0; i < header.size(); ++i)
            if (map[static_cast<std::size_t>(c)] < 0 && SameTextNoCase(TrimBlanks(header[i]), names[static_cast<std::size_t>(c)]))
                map[static_cast<std::size_t>(c)] = static_cast<int>(i);
    return map;
}

// Swallows the store path's messages: import reports instead of asking.
class QuietPrompt : public UserPrompt {
public:
    PromptAnswer Show(const PromptMessage& message) override
    {
        if (message.textId == 9021) ++clamps;
        return PromptAnswer::Ok;
    }
    std::optional<std::string> AskFile(const FileDialogRequest&) override { return std::nullopt; }
    int clamps = 0;
};

class RowImporter {
public:
    RowImporter(RadioDataRec& doc, const CsvImportEnv& env, std::vector<CsvNote>& notes)
        : doc_(doc), env_(env), notes_(notes), services_{prompt_, views_, env.language},
          freqEnv_{services_, env.model, false}, offsetEnv_{services_, env.model, true}
    {
        for (int i = 0; i < 3; ++i) powerNames_[static_cast<std::size_t>(i)] = Lower(LangText(env.language, 14014 + i));
    }

    // Stores one row into channel n; false when the row could not be stored.
    bool Store(const Record& r, const std::array<int, cColumnCount>& map, int n)
    {
        record_ = &r;
        map_ = &map;
        line_ = r.line;
        channel_ = n;
        if (!StoreRx()) return false;
        StoreTx();
        StoreName();
        StoreTones();
        StoreChoices();
        StoreIdCode();
        return true;
    }

    // Replace: a channel the file does not list goes through the store path's delete.
    bool Remove(int n)
    {
        StoreCellValue(doc_, freqEnv_, n, kFieldRxFreq, "");
        return !FindChannel(doc_, n);
    }

private:
    // The cell of a column; nothing when the text has no such column.
    std::optional<std::string> Cell(Col c) const
    {
        const int i = (*map_)[static_cast<std::size_t>(c)];
        if (i < 0) return std::nullopt;
        const auto& cells = record_->cells;
        return static_cast<std::size_t>(i) < cells.size() ? cells[static_cast<std::size_t>(i)] : std::string();
    }
    std::string CellOr(Col c, std::string fallback) const
    {
        auto v = Cell(c);
        return v && !v->empty() ? *v : fallback;
    }
    void Note(Col c, CsvAction action, std::string given, std::string stored = {})
    {
        notes_.push_back({line_, channel_, ChannelCsvColumns()[static_cast<std::size_t>(c)], action, std::move(given),
                          std::move(stored)});
    }
    ChInfoRec* Channel()
    {
        const auto i = FindChannel(doc_, channel_);
        return i ? &doc_.Channels[static_cast<std::size_t>(*i)] : nullptr;
    }
    void Put(const ChannelEnv& env, int field, const std::string& value)
    {
        StoreCellValue(doc_, env, channel_, field, value);
    }
    void PutInt(int field, Integer current, int wanted)
    {
        if (current != wanted) Put(freqEnv_, field, std::to_string(wanted));
    }

    bool StoreRx()
    {
        const std::string given = Cell(cFrequency).value_or("");
        const auto mhz = PlainDecimal(given);
        if (!mhz) {
            Note(cFrequency, CsvAction::Refused, given);
            return false;
        }
        const ChInfoRec* ch = Channel();
        const auto current = ch ? RxUnits(*ch) : std::nullopt;
        if (!current || *current * 10 != Hz(*mhz)) Put(offsetEnv_, kFieldRxFreq, std::string(TrimBlanks(given)));
        ch = Channel();
        const auto stored = ch ? RxUnits(*ch) : std::nullopt;
        if (!stored) {
            Note(cFrequency, CsvAction::Refused, given);
            return false;
        }
        if (*mhz < env_.model.BandLow || *mhz > env_.model.BandHigh)
            Note(cFrequency, CsvAction::Clamped, given, Mhz6(*stored));
        else if (*stored * 10 != Hz(*mhz))
            Note(cFrequency, CsvAction::Snapped, given, Mhz6(*stored));
        return true;
    }

    std::string TxText(const ChInfoRec& ch) const
    {
        const int shift = ShiftOf(ch);
        return std::string(shift == 1 ? "-" : shift == 2 ? "+" : "") + Mhz6(OffsetUnits(ch));
    }

    void StoreTx()
    {
        const std::string duplex = Lower(Cell(cDuplex).value_or(""));
        std::string shift;
        bool inhibit = false;
        if (duplex == "off") {
            inhibit = true;
            shift = Cell(cTxShift).value_or("");
            if (shift != "" && shift != "+" && shift != "-") {
                Note(cTxShift, CsvAction::Refused, shift);
                shift.clear();
            }
        } else if (duplex == "" || duplex == "+" || duplex == "-") {
            shift = duplex;
        } else if (duplex != "split") {
            Note(cDuplex, CsvAction::Refused, Cell(cDuplex).value_or(""));
            return;
        }
        PutInt(kFieldTxInhibit, Channel()->TxInhibit, inhibit ? 1 : 0);

        const std::string given = CellOr(cOffset, "0");
        const auto mhz = PlainDecimal(given);
        // Offsets have two digits of MHz; a transmit frequency is a frequency.
        if (!mhz || (duplex != "split" && *mhz >= 100)) {
            Note(cOffset, CsvAction::Refused, given);
            return;
        }
        if (duplex == "split") {
            Put(freqEnv_, kFieldTx, std::string(TrimBlanks(given)));
            const ChInfoRec& ch = *Channel();
            const long long rx = RxUnits(ch).value_or(0);
            const long long tx = rx + (ShiftOf(ch) == 2 ? 1 : ShiftOf(ch) == 1 ? -1 : 0) * OffsetUnits(ch);
            if (*mhz < env_.model.BandLow || *mhz > env_.model.BandHigh)
                Note(cOffset, CsvAction::Clamped, given, Mhz6(tx));
            else if (tx * 10 != Hz(*mhz))
                Note(cOffset, CsvAction::Snapped, given, Mhz6(tx));
            return;
        }
        const int wantedShift = shift == "+" ? 2 : shift == "-" ? 1 : 0;
        const ChInfoRec* ch = Channel();
        if (ShiftOf(*ch) == wantedShift && OffsetUnits(*ch) * 10 == Hz(*mhz)) return;
        const int clampsBefore = prompt_.clamps;
        Put(offsetEnv_, kFieldTx, shift + std::string(TrimBlanks(given)));
        ch = Channel();
        if (prompt_.clamps != clampsBefore) Note(cOffset, CsvAction::Clamped, shift + given, TxText(*ch));
        else if (OffsetUnits(*ch) * 10 != Hz(*mhz)) Note(cOffset, CsvAction::Snapped, shift + given, TxText(*ch));
    }

    // The name editor's rule: a-z become A-Z, anything but A-Z and 0-9 is
    // left out, then the name is cut to five characters.
    void StoreName()
    {
        const std::string given = Cell(cName).value_or("");
        std::string kept;
        std::size_t chars = 0;
        for (std::size_t i = 0; i < given.size(); ++i) {
            char c = given[i];
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;   // count characters, not bytes
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) kept += c;
        }
        const std::string name = kept.substr(0, 5);
        if (kept.size() != chars) Note(cName, CsvAction::Dropped, given, kept);
        if (kept.size() > name.size()) Note(cName, CsvAction::Cut, kept, name);
        if (StripText(Channel()->ChName.Str()) != name) Put(freqEnv_, kFieldName, name);
    }

    // The decode and encode tone index the row asks for; nothing when a value
    // is not in the tone list (noted).
    std::optional<std::pair<int, int>> WantedTones()
    {
        const std::string tone = Lower(Cell(cTone).value_or(""));
        const std::string polarity = Lower(CellOr(cDtcsPolarity, "NN"));
        if (polarity.size() != 2 || (polarity[0] != 'n' && polarity[0] != 'r') ||
            (polarity[1] != 'n' && polarity[1] != 'r')) {
            if (tone == "dtcs" || tone == "cross") {
                Note(cDtcsPolarity, CsvAction::Refused, Cell(cDtcsPolarity).value_or(""));
                return std::nullopt;
            }
        }
        const char txPol = polarity.size() == 2 && polarity[0] == 'r' ? 'R' : 'N';
        const char rxPol = polarity.size() == 2 && polarity[1] == 'r' ? 'R' : 'N';
        bool failed = false;
        const auto ctcss = [&](Col c) {
            const std::string v = Cell(c).value_or("");
            const auto i = CtcssIndex(v);
            if (!i) {
                Note(c, CsvAction::Refused, v);
                failed = true;
            }
            return i.value_or(0);
        };
        const auto dcs = [&](Col c, char pol) {
            const std::string v = Cell(c).value_or("");
            const auto i = DcsIndex(v, pol);
            if (!i) {
                Note(c, CsvAction::Refused, v);
                failed = true;
            }
            return i.value_or(0);
        };
        int rx = 0, tx = 0;
        if (tone == "tone") {
            tx = ctcss(cRToneFreq);
        } else if (tone == "tsql") {
            tx = rx = ctcss(cCToneFreq);
        } else if (tone == "dtcs") {
            tx = dcs(cDtcsCode, txPol);
            if (!failed) rx = dcs(cDtcsCode, rxPol);
        } else if (tone == "cross") {
            const std::string cross = Lower(Cell(cCrossMode).value_or(""));
            const auto arrow = cross.find("->");
            const std::string from = arrow == std::string::npos ? "?" : cross.substr(0, arrow);
            const std::string to = arrow == std::string::npos ? "?" : cross.substr(arrow + 2);
            const bool known = (from == "tone" || from == "dtcs" || from.empty()) &&
                               (to == "tone" || to == "dtcs" || to.empty()) && !(from.empty() && to.empty());
            if (!known) {
                Note(cCrossMode, CsvAction::Refused, Cell(cCrossMode).value_or(""));
                return std::nullopt;
            }
            if (from == "tone") tx = ctcss(cRToneFreq);
            if (from == "dtcs") tx = dcs(cDtcsCode, txPol);
            if (to == "tone") rx = ctcss(cCToneFreq);
            if (to == "dtcs") rx = dcs(cRxDtcsCode, rxPol);
        } else if (!tone.empty()) {
            Note(cTone, CsvAction::Refused, Cell(cTone).value_or(""));
            return std::nullopt;
        }
        if (failed) return std::nullopt;
        return std::pair{rx, tx};
    }

    // Storing one tone copies it to the other while both are off; the order
    // below ends with the pair asked for in every case.
    void StoreTones()
    {
        const auto wanted = WantedTones();
        if (!wanted) return;
        const auto [rx, tx] = *wanted;
        for (int step = 0; step < 3; ++step) {
            const ChInfoRec& ch = *Channel();
            if (ch.RxTone == rx && ch.TxTone == tx) return;
            if (step != 1 && ch.RxTone != rx) Put(freqEnv_, kFieldRxTone, std::to_string(rx));
            else Put(freqEnv_, kFieldTxTone, std::to_string(tx));
        }
    }

    std::optional<int> PowerLevel(const std::string& given) const
    {
        const std::string v = Lower(given);
        if (v.empty()) return 2;
        static constexpr const char* kNames[] = {"low", "mid", "high"};
        for (int i = 0; i < 3; ++i)
            if (v == kNames[i] || v == powerNames_[static_cast<std::size_t>(i)]) return i;
        std::string number = v;
        if (!number.empty() && number.back() == 'w') number.pop_back();
        const auto watts = PlainDecimal(number);
        if (!watts) return std::nullopt;
        return *watts < 2 ? 0 : *watts < 4 ? 1 : 2;
    }

    // An own column: empty or missing is 0; otherwise a number in range.
    std::optional<int> Own(Col c, int high)
    {
        const std::string v = CellOr(c, "0");
        const auto n = IntegerIn(v, 0, high);
        if (!n) Note(c, CsvAction::Refused, v);
        return n;
    }

    void StoreChoices()
    {
        const std::string power = Cell(cPower).value_or("");
        if (const auto level = PowerLevel(power)) PutInt(kFieldPower, Channel()->TxPower, *level);
        else Note(cPower, CsvAction::Refused, power);

        const std::string skip = Lower(Cell(cSkip).value_or(""));
        if (skip == "" || skip == "s") PutInt(kFieldScanSkip, Channel()->ScanSkip, skip == "s" ? 1 : 0);
        else Note(cSkip, CsvAction::Refused, Cell(cSkip).value_or(""));

        // Our own column keeps the middle bandwidth, which the generic layout
        // calls NFM; a column of that name from elsewhere may mean something else.
        if (const auto b = IntegerIn(Cell(cBandwidth).value_or(""), 0, 2)) {
            PutInt(kFieldBandwidth, Channel()->Bandwidth, *b);
        } else {
            const std::string mode = Lower(Cell(cMode).value_or(""));
            if (mode == "" || mode == "fm" || mode == "nfm")
                PutInt(kFieldBandwidth, Channel()->Bandwidth, mode == "nfm" ? 2 : 0);
            else Note(cMode, CsvAction::Refused, Cell(cMode).value_or(""));
        }

        // Busy lockout last: the tone, signalling and reverse settings decide what it may be.
        const struct {
            Col col;
            int field;
            int high;
            Integer ChInfoRec::*member;
        } fields[] = {
            {cOptSignal, kFieldOptSignal, 1, &ChInfoRec::OptSignal},
            {cSigRelation, kFieldSigRelation, 1, &ChInfoRec::SigRelation},
            {cPttId, kFieldPttId, 3, &ChInfoRec::PttId},
            {cRevTalk, kFieldRevTalk, 1, &ChInfoRec::RevTalk},
            {cCallMem, kFieldCallMem, kDtmfMemoryCount, &ChInfoRec::CallMem},
            {cScramble, kFieldScramble, 1, &ChInfoRec::Scramble},
            {cTalkaround, kFieldTalkaround, 1, &ChInfoRec::Talkaround},
            {cReverse, kFieldReverse, 1, &ChInfoRec::Reverse},
            {cWhisper, kFieldWhisper, 1, &ChInfoRec::Whisper},
            {cCompander, kFieldCompander, 1, &ChInfoRec::Compander},
            {cBusyLock, kFieldBusyLock, 3, &ChInfoRec::BusyLock},
        };
        for (const auto& f : fields)
            if (const auto v = Own(f.col, f.high)) PutInt(f.field, Channel()->*f.member, *v);
        const Integer busy = Channel()->BusyLock;
        FixBusyLock(doc_, channel_);
        if (Channel()->BusyLock != busy)
            Note(cBusyLock, CsvAction::Refused, std::to_string(busy), std::to_string(Channel()->BusyLock));
    }

    void StoreIdCode()
    {
        const std::string given = CellOr(cIdCode, "000");
        std::string digits;
        for (char c : given)
            if (c >= '0' && c <= '9') digits += c;
        if (digits.size() != given.size()) Note(cIdCode, CsvAction::Dropped, given, digits);
        const ChInfoRec& ch = *Channel();
        const std::size_t length = ch.IdLen >= 1 && ch.IdLen <= 10 ? static_cast<std::size_t>(ch.IdLen) : 10;
        if (digits.size() > length) {
            Note(cIdCode, CsvAction::Cut, digits, digits.substr(0, length));
            digits.resize(length);
        }
        if (StripText(ch.IdCode.Str()) != digits) Put(freqEnv_, kFieldIdCode, digits);
    }

    RadioDataRec& doc_;
    const CsvImportEnv& env_;
    std::vector<CsvNote>& notes_;
    QuietPrompt prompt_;
    ViewNotifier views_;
    CoreServices services_;
    ChannelEnv freqEnv_;
    ChannelEnv offsetEnv_;
    const Record* record_ = nullptr;
    const std::array<int, cColumnCount>* map_ = nullptr;
    int line_ = 0;
    int channel_ = 0;
    std::array<std::string, 3> powerNames_;   // the power list of the current language
};

std::string_view WithoutBom(std::string_view text)
{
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
    return map[cFrequency] >= 0;
}

// Stores the rows at their channel numbers; the numbers are already checked.
CsvImport StoreRows(RadioDataRec& doc, const CsvImportEnv& env, const std::vector<Record>& rows,
                    const std::array<int, cColumnCount>& map, const std::vector<int>& numbers, CsvMode mode)
{
    CsvImport result;
    RadioDataRec work = doc;
    RowImporter importer(work, env, result.notes);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (importer.Store(rows[i], map, numbers[i])) ++result.stored;
    if (mode == CsvMode::Replace) {
        const std::set<int> listed(numbers.begin(), numbers.end());
        std::vector<int> others;
        for (int i = 0; i < work.ChCount && i < kMaxChannelEntries; ++i) {
            const int n = work.Channels[static_cast<std::size_t>(i)].ChNum;
            if (n >= 1 && n <= kMaxMemoryChannel && !listed.count(n)) others.push_back(n);
        }
        for (int n : others) {
            if (importer.Remove(n)) ++result.removed;
            else result.notes.push_back({0, n, "Location", CsvAction::Kept, std::to_string(n), std::to_string(n)});
        }
    }
    doc = work;
    return result;
}

std::string Replace(std::string text, const std::string& key, const std::string& value)
{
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
    const std::string eol = sep == ',' ? "\r\n" : "\n";
    std::string out;
    const auto writeRow = [&](const auto& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? std::string(1, sep) : "") + Quote(cells[i], sep);
        out += eol;
    };
    writeRow(ChannelCsvColumns());
    for (int n : channels) {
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
        const std::size_t at = static_cast<std::size_t>(map[cLocation]);
        const std::string location = at < r.cells.size() ? r.cells[at] : std::string();
        const auto n = IntegerIn(location, 1, kMaxMemoryChannel);
        if (!n) {
            result.problem = CsvProblem::BadLocation;
            result.line = r.line;
            result.value = location;
            return result;
        }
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
    std::vector<Record> records = ParseRecords(text, DetectDelimiter(text, '\t'));
    std::array<int, cColumnCount> map;
    if (!records.empty() && IsHeader(records.front().cells)) {
        map = MapHeader(records.front().cells);
        records.erase(records.begin());
    } else {
        for (int c = 0; c < cColumnCount; ++c) map[static_cast<std::size_t>(c)] = c;
    }
    if (records.empty()) {
        result.problem = CsvProblem::NoRows;
        return result;
    }
    std::vector<int> numbers;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int n = startRow + static_cast<int>(i);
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
    return LangText(language, kTextCsvActionFirst + static_cast<int>(action));
}

std::string CsvNoteText(const Language& language, const CsvNote& note)
{
    std::string text = Replace(Replace(Replace(LangText(language, kTextCsvNoteLine), "%1", note.line > 0 ? std::to_string(note.line) : "-"),
                                       "%2", std::to_string(note.channel)),
                               "%3", note.column);
    text += ": " + CsvActionText(language, note.action) + ": \"" + note.given + "\"";
    if (!note.stored.empty() || note.action == CsvAction::Dropped || note.action == CsvAction::Cut)
        text += " -> \"" + note.stored + "\"";
    return text;
}

std::string CsvSummaryText(const Language& language, const CsvImport& result)
{
    std::string text = Replace(LangText(language, kTextCsvSummary), "%1", std::to_string(result.stored));
    if (result.removed > 0) text += " " + Replace(LangText(language, kTextCsvRemoved), "%1", std::to_string(result.removed));
    return text;
}

}  // namespace kv
