#include "document/DocumentDiff.h"

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "document/Bands.h"
#include "document/Codecs.h"
#include "document/DataFile.h"
#include "document/DocumentJson.h"
#include "platform/PlainText.h"

namespace kv {
namespace {

// Texts may hold any byte; the report stays ASCII.
std::string Printable(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b >= 0x7F) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::string Quoted(std::string_view text) { return "\"" + Printable(StripText(text)) + "\""; }

bool AllDigits(std::string_view t)
{
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Record form (10 Hz units) in MHz with five decimals; "none" for no frequency.
std::string FreqText(std::string_view record)
{
    const std::string t = StripText(record);
    if (IsNoFreq(record) || TrimBlanks(t).empty()) return "none";
    if (!AllDigits(t) || t.size() > 9) return Quoted(t);
    return FormatFreq(static_cast<double>(std::stol(t)) / 100000.0);
}

// FM presets: kHz steps read best ("09050000" is 90.500).
std::string FmFreqText(const FMChRec& fm)
{
    if (fm.Empty != 0) return "empty";
    const std::string t = StripText(fm.Freq.Str());
    if (!AllDigits(t) || t.size() > 9) return Quoted(t);
    const long khz = (std::stol(t) + 50) / 100;
    const std::string frac = std::to_string(khz % 1000);
    return std::to_string(khz / 1000) + "." + std::string(3 - frac.size(), '0') + frac;
}

std::string ToneName(int index)
{
    if (index == 0) return "off";
    const std::string text = ToneText(index);
    return text.empty() ? "#" + std::to_string(index) : text;
}

// Entry n of a list, or the bare number when it lies outside.
std::string Entry(std::initializer_list<const char*> entries, int n)
{
    if (n >= 0 && n < static_cast<int>(entries.size())) return *(entries.begin() + n);
    return std::to_string(n);
}

std::string Plain(int v) { return std::to_string(v); }
std::string OnOff(int v) { return v == 0 ? "off" : v == 1 ? "on" : Plain(v); }
// A list of numbers in seconds whose entry 0 may mean off.
std::string SecondsOr(int v, int count, int scale, const char* zero)
{
    if (v < 0 || v > count) return Plain(v);
    if (v == 0 && zero) return zero;
    return Plain(v * scale) + " s";
}

using Format = std::function<std::string(int)>;
struct FieldFormat {
    const char* label;
    Format format;
};

// Integer and text fields of one record, by name, in storage order.
struct FieldList {
    struct Field {
        std::string name;
        bool isText = false;
        int value = 0;
        std::string text;
    };
    std::vector<Field> fields;

    template <class T>
    void operator()(const char* name, const T& field)
    {
        if constexpr (FieldRecord<T> || IsStdArray<T>::value) {
            return;
        } else if constexpr (kIsFixedText<T>) {
            fields.push_back({name, true, 0, field.Str()});
        } else {
            fields.push_back({name, false, static_cast<int>(field), {}});
        }
    }
};

template <class Rec>
FieldList ListFields(const Rec& rec)
{
    FieldList list;
    Rec::VisitFields(rec, list);
    return list;
}

const std::map<std::string, FieldFormat>& ChannelFormats()
{
    static const std::map<std::string, FieldFormat> formats = {
        {"RxTone", {"Rx tone", ToneName}},
        {"TxTone", {"Tx tone", ToneName}},
        {"RxStep625", {"Rx 6.25 kHz step", OnOff}},
        {"TxStep625", {"Tx 6.25 kHz step", OnOff}},
        {"Scramble", {"Scramble", OnOff}},
        {"BusyLock", {"Busy lock", [](int v) { return Entry({"off", "carrier", "CTCSS/DCS", "signalling"}, v); }}},
        {"RevTalk", {"REV/TA key", Plain}},
        {"TxInhibit", {"Tx inhibit", OnOff}},
        {"Talkaround", {"Talkaround", OnOff}},
        {"PttId", {"PTT ID", [](int v) { return Entry({"off", "begin of TX", "end of TX", "begin and end"}, v); }}},
        {"Whisper", {"Whisper", OnOff}},
        {"Bandwidth", {"Bandwidth", [](int v) { return Entry({"wide", "middle", "narrow"}, v); }}},
        {"OptSignal", {"Optional signal", [](int v) { return Entry({"off", "DTMF"}, v); }}},
        {"Compander", {"Compander", OnOff}},
        {"Reverse", {"Reverse", OnOff}},
        {"TxPower", {"Power", [](int v) { return Entry({"low", "mid", "high"}, v); }}},
        {"CallMem", {"Call memory", [](int v) { return v == 0 ? std::string("none") : "DTMF memory " + Plain(v); }}},
        {"ScanSkip", {"Scan", [](int v) { return v == 0 ? std::string("scanned") : v == 1 ? "skipped" : Plain(v); }}},
        {"ChName", {"Name", nullptr}},
        {"IdCode", {"ID code", nullptr}},
        {"IdLen", {"ID length", Plain}},
        {"SigRelation", {"Signal relation", [](int v) { return Entry({"and", "or"}, v); }}},
    };
    return formats;
}

const std::map<std::string, FieldFormat>& OptionFormats()
{
    static const std::map<std::string, FieldFormat> formats = {
        {"FreqStep", {"FreqStep", [](int v) {
             const char* steps[] = {"5", "6.25", "10", "12.5", "15", "20", "25", "30", "50"};
             return v >= 0 && v < 9 ? std::string(steps[v]) + " kHz" : Plain(v);
         }}},
        {"PrioCh", {"PrioCh", [](int v) { return v <= 0 ? std::string("none") : "channel " + Plain(v); }}},
        {"WorkCh", {"WorkCh", [](int v) { return "channel " + Plain(v); }}},
        {"FMWorkCh", {"FMWorkCh", [](int v) { return "preset " + Plain(v); }}},
        {"BeepVolume", {"BeepVolume", [](int v) { return v >= 0 && v < 5 ? Plain(v + 1) : Plain(v); }}},
        {"Tot", {"Tot", [](int v) { return SecondsOr(v, 16, 15, "off"); }}},
        {"TotPreAlert", {"TotPreAlert", [](int v) { return SecondsOr(v, 10, 1, "off"); }}},
        {"TotRekey", {"TotRekey", [](int v) { return SecondsOr(v, 60, 1, nullptr); }}},
        {"TotReset", {"TotReset", [](int v) { return SecondsOr(v, 30, 1, nullptr); }}},
        {"VoxLevel", {"VoxLevel", [](int v) { return v == 0 ? std::string("off") : Plain(v); }}},
        {"VoxDelay", {"VoxDelay", [](int v) {
             if (v < 0 || v > 9) return Plain(v);
             const int tenths = (v + 1) * 5;
             return Plain(tenths / 10) + "." + Plain(tenths % 10) + " s";
         }}},
        {"VoxWithTone", {"VoxWithTone", OnOff}},
        {"WiredClone", {"WiredClone", OnOff}},
        {"FactoryTest", {"FactoryTest", OnOff}},
        {"WhisperFn", {"WhisperFn", OnOff}},
        {"NoSigTailElim", {"NoSigTailElim", OnOff}},
        {"InitOp", {"InitOp", OnOff}},
        {"AlarmKey", {"AlarmKey", OnOff}},
    };
    return formats;
}

class Differ {
public:
    std::vector<DocumentDifference> out;

    // Records a change of one field. When the readable forms agree although
    // the stored values differ, the stored values are shown instead, so that
    // no difference goes unexplained.
    void Field(const std::string& section, std::optional<int> number, const std::string& field, std::string before,
               std::string after, bool storedEqual, const std::string& storedBefore = {},
               const std::string& storedAfter = {})
    {
        if (storedEqual) return;
        if (before == after) {
            before = storedBefore;
            after = storedAfter;
        }
        out.push_back({section, number, field, DiffChange::Changed, std::move(before), std::move(after)});
    }

    void Entry(const std::string& section, std::optional<int> number, DiffChange change, std::string summary)
    {
        DocumentDifference d{section, number, {}, change, {}, {}};
        (change == DiffChange::Added ? d.after : d.before) = std::move(summary);
        out.push_back(std::move(d));
    }

    // The plain fields of one record pair, formatted by name; names not in
    // formats are shown as stored.
    template <class Rec>
    void Fields(const std::string& section, std::optional<int> number, const Rec& a, const Rec& b,
                const std::map<std::string, FieldFormat>& formats, std::initializer_list<const char*> skip = {})
    {
        const FieldList la = ListFields(a), lb = ListFields(b);
        for (std::size_t i = 0; i < la.fields.size(); ++i) {
            const auto& fa = la.fields[i];
            const auto& fb = lb.fields[i];
            if (std::any_of(skip.begin(), skip.end(), [&](const char* s) { return fa.name == s; })) continue;
            const auto it = formats.find(fa.name);
            const std::string label = it != formats.end() ? it->second.label : fa.name;
            if (fa.isText) {
                Field(section, number, label, Quoted(fa.text), Quoted(fb.text), StripText(fa.text) == StripText(fb.text),
                      "\"" + Printable(fa.text) + "\"", "\"" + Printable(fb.text) + "\"");
            } else {
                const Format& format = it != formats.end() && it->second.format ? it->second.format : Format(Plain);
                Field(section, number, label, format(fa.value), format(fb.value), fa.value == fb.value, Plain(fa.value),
                      Plain(fb.value));
            }
        }
    }
};

std::string TxText(const ChInfoRec& ch)
{
    const std::string tx = TxToDisplay(ch.RxFreq.Str(), ch.Offset.Str(), ch.ShiftDir, false);
    return tx.empty() ? "none" : tx;
}

std::string OffsetText(const ChInfoRec& ch)
{
    if (ch.ShiftDir == 1 || ch.ShiftDir == 2) return OffsetToDisplay(ch.Offset.Str(), ch.ShiftDir);
    return OffsetToDisplay(ch.Offset.Str(), 0) + " (not applied)";
}

std::string ChannelSummary(const ChInfoRec& ch)
{
    std::string s = "Rx " + FreqText(ch.RxFreq.Str()) + ", Tx " + TxText(ch);
    const std::string name = StripText(ch.ChName.Str());
    if (!name.empty()) s += ", name " + Quoted(name);
    return s;
}

void CompareChannel(Differ& d, int n, const ChInfoRec& a, const ChInfoRec& b)
{
    const std::string section = "channel";
    d.Field(section, n, "Rx", FreqText(a.RxFreq.Str()), FreqText(b.RxFreq.Str()),
            StripText(a.RxFreq.Str()) == StripText(b.RxFreq.Str()), Quoted(a.RxFreq.Str()), Quoted(b.RxFreq.Str()));
    const bool shiftEqual = a.ShiftDir == b.ShiftDir && StripText(a.Offset.Str()) == StripText(b.Offset.Str());
    const std::string txA = TxText(a), txB = TxText(b);
    // The transmit frequency is what the user set; the stored offset shows
    // only when it changed without moving the transmit frequency.
    d.Field(section, n, "Tx", txA, txB, txA == txB);
    if (txA == txB)
        d.Field(section, n, "Offset", OffsetText(a), OffsetText(b), shiftEqual,
                Quoted(a.Offset.Str()) + " direction " + Plain(a.ShiftDir),
                Quoted(b.Offset.Str()) + " direction " + Plain(b.ShiftDir));
    d.Fields(section, n, a, b, ChannelFormats(), {"ChNum", "RxFreq", "ShiftDir", "Offset"});
}

std::map<int, const ChInfoRec*> ChannelsByNumber(const RadioDataRec& doc)
{
    std::map<int, const ChInfoRec*> channels;
    const int count = std::clamp<int>(doc.ChCount, 0, kMaxChannelEntries);
    for (int i = 0; i < count; ++i) channels.emplace(doc.Channels[static_cast<std::size_t>(i)].ChNum,
                                                     &doc.Channels[static_cast<std::size_t>(i)]);
    return channels;
}

void CompareChannels(Differ& d, const RadioDataRec& a, const RadioDataRec& b)
{
    const auto ca = ChannelsByNumber(a), cb = ChannelsByNumber(b);
    std::vector<int> numbers;
    for (const auto& [n, ch] : ca) numbers.push_back(n);
    for (const auto& [n, ch] : cb)
        if (!ca.count(n)) numbers.push_back(n);
    std::sort(numbers.begin(), numbers.end());
    for (const int n : numbers) {
        const auto ia = ca.find(n), ib = cb.find(n);
        if (ib == cb.end()) d.Entry("channel", n, DiffChange::Removed, ChannelSummary(*ia->second));
        else if (ia == ca.end()) d.Entry("channel", n, DiffChange::Added, ChannelSummary(*ib->second));
        else CompareChannel(d, n, *ia->second, *ib->second);
    }
}

std::string CodeText(const DTMFCodeRec& c)
{
    const std::string digits = StripText(c.Code.Str());
    return digits.empty() ? "none" : Printable(DtmfDigitsToDisplay(digits));
}

void CompareCode(Differ& d, const std::string& section, std::optional<int> number, const std::string& field,
                 const DTMFCodeRec& a, const DTMFCodeRec& b)
{
    d.Field(section, number, field, CodeText(a), CodeText(b),
            a.Len == b.Len && StripText(a.Code.Str()) == StripText(b.Code.Str()),
            CodeText(a) + " (length " + Plain(a.Len) + ")", CodeText(b) + " (length " + Plain(b.Len) + ")");
}

std::string BandName(int code)
{
    const std::string text = BandTextOf(code);
    return text.empty() ? "code " + Plain(code) : text;
}

std::string JsonString(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || b >= 0x7F) {
            out += "\\u00";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const char* ChangeName(DiffChange c)
{
    switch (c) {
    case DiffChange::Added: return "added";
    case DiffChange::Removed: return "removed";
    case DiffChange::Changed: break;
    }
    return "changed";
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && SameTextNoCase(s.substr(s.size() - suffix.size()), suffix);
}

}  // namespace

std::string DocumentDifference::Where() const
{
    if (section == "channel" && number == kVfoChannel) return "VFO";
    return number ? section + " " + std::to_string(*number) : section;
}

std::string DocumentDifference::Line() const
{
    std::string line = Where() + ": ";
    if (change != DiffChange::Changed) return line + ChangeName(change);
    if (!field.empty()) line += field + " ";
    return line + before + " -> " + after;
}

std::vector<DocumentDifference> DiffDocuments(const RadioDataRec& a, const RadioDataRec& b)
{
    Differ d;
    d.Field("file", std::nullopt, "tag", Quoted(a.FileTag.Str()), Quoted(b.FileTag.Str()),
            a.FileTag.Str() == b.FileTag.Str(), "\"" + Printable(a.FileTag.Str()) + "\"",
            "\"" + Printable(b.FileTag.Str()) + "\"");
    const std::string codeA = StripText(a.Model.ModelCode.Str()), codeB = StripText(b.Model.ModelCode.Str());
    d.Field("model", std::nullopt, "model", Printable(ModelNameOf(codeA)), Printable(ModelNameOf(codeB)),
            codeA == codeB, Quoted(codeA), Quoted(codeB));
    d.Field("model", std::nullopt, "band", BandName(a.Model.BandCode), BandName(b.Model.BandCode),
            a.Model.BandCode == b.Model.BandCode);

    CompareChannels(d, a, b);

    for (std::size_t i = 0; i < a.FMChannels.size(); ++i) {
        const FMChRec& fa = a.FMChannels[i];
        const FMChRec& fb = b.FMChannels[i];
        // An empty preset's frequency is left over and means nothing.
        const bool equal = fa.Empty == fb.Empty && (fa.Empty != 0 || StripText(fa.Freq.Str()) == StripText(fb.Freq.Str()));
        d.Field("FM preset", static_cast<int>(i + 1), "", FmFreqText(fa), FmFreqText(fb), equal,
                "empty " + Plain(fa.Empty) + " " + Quoted(fa.Freq.Str()), "empty " + Plain(fb.Empty) + " " + Quoted(fb.Freq.Str()));
    }

    for (std::size_t i = 0; i < a.TestFreqs.size(); ++i) {
        const TestFreqRec& ta = a.TestFreqs[i];
        const TestFreqRec& tb = b.TestFreqs[i];
        const int slot = static_cast<int>(i);
        d.Field("test frequency slot", slot, "Freq1", FreqText(ta.Freq1.Str()), FreqText(tb.Freq1.Str()),
                StripText(ta.Freq1.Str()) == StripText(tb.Freq1.Str()), Quoted(ta.Freq1.Str()), Quoted(tb.Freq1.Str()));
        d.Field("test frequency slot", slot, "Freq2", FreqText(ta.Freq2.Str()), FreqText(tb.Freq2.Str()),
                StripText(ta.Freq2.Str()) == StripText(tb.Freq2.Str()), Quoted(ta.Freq2.Str()), Quoted(tb.Freq2.Str()));
    }

    d.Fields("optional features", std::nullopt, a.OptFeatures, b.OptFeatures, OptionFormats());

    static const std::map<std::string, FieldFormat> kNoFormats;
    d.Fields("DTMF", std::nullopt, a.DTMF, b.DTMF, kNoFormats);
    CompareCode(d, "DTMF", std::nullopt, "Bot", a.DTMF.Bot, b.DTMF.Bot);
    CompareCode(d, "DTMF", std::nullopt, "Eot", a.DTMF.Eot, b.DTMF.Eot);
    CompareCode(d, "DTMF", std::nullopt, "Stun", a.DTMF.Stun, b.DTMF.Stun);
    CompareCode(d, "DTMF", std::nullopt, "Kill", a.DTMF.Kill, b.DTMF.Kill);
    for (std::size_t i = 0; i < a.DTMF.Memory.size(); ++i)
        CompareCode(d, "DTMF memory", static_cast<int>(i + 1), "", a.DTMF.Memory[i], b.DTMF.Memory[i]);

    for (std::size_t i = 0; i < a.EmbMsg.Line.size(); ++i) {
        const std::string& la = a.EmbMsg.Line[i].Str();
        const std::string& lb = b.EmbMsg.Line[i].Str();
        d.Field("embedded message", std::nullopt, "line " + std::to_string(i + 1), Quoted(la), Quoted(lb),
                StripText(la) == StripText(lb), "\"" + Printable(la) + "\"", "\"" + Printable(lb) + "\"");
    }
    return std::move(d.out);
}

std::string DiffToText(const std::vector<DocumentDifference>& diff)
{
    std::string out;
    for (const auto& d : diff) out += d.Line() + "\n";
    return out;
}

std::string DiffToJson(const std::vector<DocumentDifference>& diff)
{
    std::string out = std::string("{\n  \"equal\": ") + (diff.empty() ? "true" : "false") + ",\n  \"differences\": [";
    for (std::size_t i = 0; i < diff.size(); ++i) {
        const DocumentDifference& d = diff[i];
        out += i == 0 ? "\n" : ",\n";
        out += "    {\"section\": " + JsonString(d.section);
        out += ", \"number\": " + (d.number ? std::to_string(*d.number) : std::string("null"));
        out += ", \"field\": " + JsonString(d.field);
        out += ", \"change\": " + JsonString(ChangeName(d.change));
        out += ", \"before\": " + JsonString(d.before);
        out += ", \"after\": " + JsonString(d.after);
        out += ", \"text\": " + JsonString(d.Line()) + "}";
    }
    out += diff.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

ComparedFile ReadComparedFile(const FileSystem& fs, const std::string& path)
{
    ComparedFile result;
    result.messageId = kMsgFileError;
    RadioDataRec rec;
    if (EndsWithNoCase(path, ".json")) {
        const auto bytes = fs.Read(path);
        if (!bytes) return result;
        const JsonParseResult parsed = DocumentFromJson(std::string(bytes->begin(), bytes->end()), rec);
        if (!parsed.ok) {
            result.detail = parsed.field + ": " + parsed.error;
            return result;
        }
    } else {
        const auto bytes = fs.Read(path, kRadioDataRecSize);
        if (!bytes) return result;
        std::string tag;
        for (std::size_t i = 0; i < 4 && i < bytes->size(); ++i) tag += static_cast<char>((*bytes)[i]);
        if (!IsValidVersionTag(tag)) {
            result.messageId = kMsgBadFileTag;
            return result;
        }
        if (bytes->size() < kRadioDataRecSize) return result;
        UnpackRecord(bytes->data(), bytes->size(), rec);
    }
    if (!IsValidVersionTag(rec.FileTag.Str())) {
        result.messageId = kMsgBadFileTag;
        return result;
    }
    if (const auto field = FindUnsoundField(rec)) {
        result.detail = *field + ": ChCount must be 0..129 and each used entry's ChNum 1..129, used once";
        return result;
    }
    result.doc = rec;
    result.messageId = 0;
    return result;
}

}  // namespace kv
