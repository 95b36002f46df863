/*
 * Compares two radio documents field by field and turns the result into readable lines or JSON.
 * DiffDocuments walks the file tag, model, channels, FM presets, test slots, options, DTMF and
 * message in a fixed order, and pushes one DocumentDifference per changed field into a Differ.
 * Each field is judged equal or not on its stored value, and only then formatted with the Terms
 * words and the per-section format tables, so formatting never hides or invents a change.
 * ReadComparedFile loads either side from a JSON or binary file and accepts the record only after
 * its tag and channel table pass the checks.
 */
#include "document/DocumentDiff.h"

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "document/Bands.h"
#include "document/Codecs.h"
#include "document/DataFile.h"
#include "document/DocumentJson.h"
#include "document/DocumentText.h"
#include "settings/Language.h"
#include "platform/PlainText.h"

namespace kv {
namespace {

// Strips the stored text and keeps only printable ASCII before quoting, so two stored texts that
// differ only in what is stripped or dropped quote the same.
std::string Quoted(std::string_view text) { return "\"" + PrintableAscii(StripText(text)) + "\""; }

bool AllDigits(std::string_view t)
{
    // An empty string is not all digits, so callers quote it instead of parsing it.
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Record form (10 Hz units) in MHz with five decimals; empty for no frequency.
std::string MhzText(std::string_view record)
{
    // Example: "14652000" in 10 Hz units divides by 100000 to 146.52 and goes to FormatFreq.
    const std::string t = StripText(record);
    if (IsNoFreq(record) || TrimBlanks(t).empty()) return {};
    // Nine digits at most keep std::stol within range even for a 32-bit long; longer or non-digit
    // records are shown quoted as stored.
    if (!AllDigits(t) || t.size() > 9) return Quoted(t);
    return FormatFreq(static_cast<double>(std::stol(t)) / 100000.0);
}

// FM presets: kHz steps read best ("09050000" is 90.500).
std::string FmMhzText(const FMChRec& fm)
{
    // FM presets have no empty check here; FmFreqText handles the Empty flag before calling this.
    const std::string t = StripText(fm.Freq.Str());
    if (!AllDigits(t) || t.size() > 9) return Quoted(t);
    // Rounds the 10 Hz count to the nearest kHz: 9050000 plus 50, divided by 100, gives 90500.
    const long khz = (std::stol(t) + 50) / 100;
    const std::string frac = std::to_string(khz % 1000);
    // The fraction is zero-padded to three digits: 90005 kHz gives "90" and "5", shown as
    // "90.005".
    return std::to_string(khz / 1000) + "." + std::string(3 - frac.size(), '0') + frac;
}

// The words of the readable form: fixed English terms, or the texts of the
// program's language where one exists (the words the editors show).
class Terms {
public:
    // A null language gives the English words throughout; the pointer is not owned and must
    // outlive the Terms.
    explicit Terms(const Language* language) : language_(language) {}

    std::string operator()(const char* english, int id) const
    {
        // An id of 0 marks a word that has no language text, so the English is used.
        if (!language_ || id == 0) return english;
        // Each text is read from the language file once per comparison.
        auto [it, fresh] = cache_.try_emplace(id);
        // Only a newly inserted cache entry is filled: '&' characters are dropped and trailing
        // colons and spaces are trimmed, so editor labels read as plain words.
        if (fresh) {
            for (char c : LangText(*language_, id))
                if (c != '&') it->second += c;
            while (!it->second.empty() && (it->second.back() == ':' || it->second.back() == ' ')) it->second.pop_back();
        }
        // A language text that comes out empty falls back to the English word; the empty result
        // stays cached, so the lookup is not repeated.
        return it->second.empty() ? std::string(english) : it->second;
    }

private:
    const Language* language_;
    // Mutable so the call operator can stay const; each Terms lives for one comparison.
    mutable std::map<int, std::string> cache_;
};

// An English word paired with its language text id; id 0 means English only.
struct Word {
    const char* english;
    int id;
};

std::string Plain(int v) { return std::to_string(v); }

// Entry v of a list, or the bare number when it lies outside.
std::string Entry(const Terms& t, std::initializer_list<Word> entries, int v)
{
    if (v >= 0 && v < static_cast<int>(entries.size())) {
        // Entries are listed in stored-value order, so the stored value v picks entry v directly.
        const Word& w = *(entries.begin() + v);
        return t(w.english, w.id);
    }
    // Values outside the list show as the bare number, so an unexpected stored value still appears
    // in the diff.
    return Plain(v);
}

// Stored 0 reads "off" and 1 reads "on"; any other value shows as its number.
std::string OnOff(const Terms& t, int v) { return Entry(t, {{"off", 16046}, {"on", 16047}}, v); }
std::string None(const Terms& t) { return t("none", 12109); }

// A list of amounts: entry v is (v + first) * step followed by the unit; with
// zero given, entry 0 is that word instead.
std::string Amount(const Terms& t, int v, int count, int first, int step, const char* unit, const Word* zero = nullptr)
{
    // Out-of-range values show bare. Example for Tot (count 17, first 0, step 15, zero "off"): 0
    // gives "off", 4 gives "60 s", 17 gives "17".
    if (v < 0 || v >= count) return Plain(v);
    if (v == 0 && zero) return t(zero->english, zero->id);
    // For DTMF Rate (first 1, step 50) the value 0 gives "50 ms" and 9 gives "500 ms".
    return Plain((v + first) * step) + " " + unit;
}

std::string ToneName(const Terms& t, int index)
{
    // Index 0 is no tone. Other indexes use ToneText, and an index it has no text for shows as "#"
    // and the number.
    if (index == 0) return t("off", 15030);
    const std::string text = ToneText(index);
    return text.empty() ? "#" + Plain(index) : text;
}

std::string FreqText(const Terms& t, std::string_view record)
{
    // An empty MhzText means no frequency, shown as the "none" word.
    const std::string text = MhzText(record);
    return text.empty() ? None(t) : text;
}

std::string FmFreqText(const Terms& t, const FMChRec& fm)
{
    // A nonzero Empty flag hides the leftover frequency of that preset.
    return fm.Empty != 0 ? t("empty", 12109) : FmMhzText(fm);
}

using Format = std::function<std::string(const Terms&, int)>;
// The label names the field in the diff; a null format shows the stored integer as it is.
struct FieldFormat {
    Word label;
    Format format;   // nothing: shown as stored
};

// Integer and text fields of one record, by name, in storage order.
struct FieldList {
    // One flattened field: isText selects whether text or value holds the content.
    struct Field {
        std::string name;
        bool isText = false;
        int value = 0;
        std::string text;
    };
    std::vector<Field> fields;

    // Called by VisitFields for each field of a record, in storage order.
    template <class T>
    void operator()(const char* name, const T& field)
    {
        // Nested records and arrays are skipped here, so their contents must be compared by their
        // own code, as DiffDocuments does for the DTMF codes.
        if constexpr (FieldRecord<T> || IsStdArray<T>::value) {
            return;
        } else if constexpr (kIsFixedText<T>) {
            // Fixed text fields keep the raw stored text; stripping happens when compared.
            fields.push_back({name, true, 0, field.Str()});
        } else {
            // Every other field is taken as an integer, so non-integral field types must be
            // convertible to int.
            fields.push_back({name, false, static_cast<int>(field), {}});
        }
    }
};

// Two records of the same type give lists of equal length with matching names at matching indexes,
// which Differ::Fields relies on.
template <class Rec>
FieldList ListFields(const Rec& rec)
{
    FieldList list;
    // VisitFields calls list once per field with its name and value.
    Rec::VisitFields(rec, list);
    return list;
}

// Shared "off" word, used as the zero entry of several amount lists.
const Word kOff{"off", 16046};

const std::map<std::string, FieldFormat>& ChannelFormats()
{
    // Keyed by the field name VisitFields passes; a name missing here is shown under its stored
    // name and value.
    static const std::map<std::string, FieldFormat> formats = {
        {"RxTone", {{"Rx tone", 15005}, ToneName}},
        {"TxTone", {{"Tx tone", 15006}, ToneName}},
        {"RxStep625", {{"Rx 6.25 kHz step", 0}, OnOff}},
        {"TxStep625", {{"Tx 6.25 kHz step", 0}, OnOff}},
        {"Scramble", {{"Scramble", 15015}, OnOff}},
        {"BusyLock", {{"Busy lock", 15011}, [](const Terms& t, int v) {
             // Stored BusyLock values 0 to 3 map to these four words in order.
             return Entry(t, {{"off", 15030}, {"carrier", 15031}, {"CTCSS/DCS", 15032}, {"signalling", 15033}}, v);
         }}},
        {"RevTalk", {{"REV/TA key", 15012}, [](const Terms& t, int v) {
             return Entry(t, {{"reverse", 15034}, {"talkaround", 15035}}, v);
         }}},
        {"TxInhibit", {{"Tx inhibit", 15016}, OnOff}},
        {"Talkaround", {{"Talkaround", 15017}, OnOff}},
        {"PttId", {{"PTT ID", 15009}, [](const Terms& t, int v) {
             return Entry(t, {{"off", 15030}, {"begin of TX", 15037}, {"end of TX", 15038}, {"begin and end", 15039}}, v);
         }}},
        {"Whisper", {{"Whisper", 15019}, OnOff}},
        {"Bandwidth", {{"Bandwidth", 15010}, [](const Terms& t, int v) {
             return Entry(t, {{"wide", 15040}, {"middle", 15041}, {"narrow", 15042}}, v);
         }}},
        {"OptSignal", {{"Optional signal", 15008}, [](const Terms& t, int v) {
             return Entry(t, {{"off", 15030}, {"DTMF", 15043}}, v);
         }}},
        {"Compander", {{"Compander", 15020}, OnOff}},
        {"Reverse", {{"Reverse", 15018}, OnOff}},
        {"TxPower", {{"Power", 15007}, [](const Terms& t, int v) {
             return Entry(t, {{"low", 15044}, {"mid", 15045}, {"high", 15046}}, v);
         }}},
        {"CallMem", {{"Call memory", 15013}, [](const Terms& t, int v) {
             // 0 means no memory; any other value is shown as the memory number as stored.
             return v == 0 ? None(t) : t("DTMF memory", 18004) + " " + Plain(v);
         }}},
        {"ScanSkip", {{"Scan", 14008}, [](const Terms& t, int v) {
             // 0 is scanned and 1 is skipped, matching the stored ScanSkip flag.
             return Entry(t, {{"scanned", 14017}, {"skipped", 14018}}, v);
         }}},
        {"ChName", {{"Name", 15004}, nullptr}},
        {"IdCode", {{"ID code", 15021}, nullptr}},
        {"IdLen", {{"ID length", 0}, nullptr}},
        {"SigRelation", {{"Signal relation", 15022}, [](const Terms& t, int v) {
             return Entry(t, {{"and", 15050}, {"or", 15051}}, v);
         }}},
    };
    return formats;
}

const std::map<std::string, FieldFormat>& OptionFormats()
{
    // Step texts are used in English only (id 0) and indexed by the stored FreqStep value.
    static const Word kSteps[] = {{"5 kHz", 0},  {"6.25 kHz", 0}, {"10 kHz", 0}, {"12.5 kHz", 0}, {"15 kHz", 0},
                                  {"20 kHz", 0}, {"25 kHz", 0},   {"30 kHz", 0}, {"50 kHz", 0}};
    static const std::map<std::string, FieldFormat> formats = {
        {"FreqStep", {{"FreqStep", 16001}, [](const Terms& t, int v) {
             // Guards the index of kSteps, which has nine entries.
             return v >= 0 && v < 9 ? t(kSteps[v].english, 0) : Plain(v);
         }}},
        {"SquelchLevel", {{"SquelchLevel", 16002}, nullptr}},
        {"PrioCh", {{"PrioCh", 16003}, [](const Terms& t, int v) {
             // Zero or negative means no priority channel; otherwise the stored channel number is
             // shown.
             return v <= 0 ? None(t) : t("channel", 15001) + " " + Plain(v);
         }}},
        {"ChDisplayMode", {{"ChDisplayMode", 16004}, [](const Terms& t, int v) {
             return Entry(t, {{"frequency", 16040}, {"channel number", 16041}, {"channel name", 16042}}, v);
         }}},
        {"ScreenColor", {{"ScreenColor", 16005}, [](const Terms& t, int v) {
             return Entry(t, {{"blue", 16043}, {"orange", 16044}, {"purple", 16045}}, v);
         }}},
        {"Backlight", {{"Backlight", 16006}, [](const Terms& t, int v) {
             // Backlight and BatterySave share the kOff word for their value 0.
             return Entry(t, {kOff, {"on", 16047}, {"auto", 16048}}, v);
         }}},
        {"BatterySave", {{"BatterySave", 16007}, [](const Terms& t, int v) {
             return Entry(t, {kOff, {"1:1", 16049}, {"1:2", 16050}, {"1:4", 16051}}, v);
         }}},
        {"TailElimMode", {{"TailElimMode", 16009}, [](const Terms& t, int v) {
             // The first entry has its own "off" text id, different from kOff.
             return Entry(t, {{"off", 16300}, {"55 Hz tail tone", 16301}, {"120 degree phase shift", 16054},
                              {"180 degree phase shift", 16055}}, v);
         }}},
        {"VoicePrompt", {{"VoicePrompt", 16010}, [](const Terms& t, int v) {
             return Entry(t, {{"off", 16056}, {"Chinese", 16057}, {"English", 16058}}, v);
         }}},
        {"KeyBeep", {{"KeyBeep", 16011}, OnOff}},
        {"BeepVolume", {{"BeepVolume", 16012}, [](const Terms&, int v) { return v >= 0 && v < 5 ? Plain(v + 1) : Plain(v); }}},
        {"PowerOnScreen", {{"PowerOnScreen", 16013}, [](const Terms& t, int v) {
             return Entry(t, {{"logo", 16059}, {"battery voltage", 16060}, {"power-on text", 16061}}, v);
         }}},
        {"RadioWorkMode", {{"RadioWorkMode", 16014}, [](const Terms& t, int v) {
             return Entry(t, {{"frequency mode", 16062}, {"channel mode", 16063}}, v);
         }}},
        {"FMWorkMode", {{"FMWorkMode", 16015}, [](const Terms& t, int v) {
             return Entry(t, {{"frequency mode", 16064}, {"preset mode", 16065}}, v);
         }}},
        {"ScanMode", {{"ScanMode", 16016}, [](const Terms& t, int v) {
             return Entry(t, {{"frequency", 16066}, {"CTCSS", 16067}, {"DCS", 16068}}, v);
         }}},
        {"ScrambleFreq", {{"ScrambleFreq", 16017}, [](const Terms& t, int v) {
             return Entry(t, {{"type 1", 16069}, {"type 2", 16070}, {"type 3", 16071}, {"type 4", 16072}}, v);
         }}},
        {"WorkCh", {{"WorkCh", 16018}, [](const Terms& t, int v) { return t("channel", 15001) + " " + Plain(v); }}},
        {"FMWorkCh", {{"FMWorkCh", 16019}, nullptr}},
        {"Tot", {{"Tot", 16020}, [](const Terms& t, int v) { return Amount(t, v, 17, 0, 15, "s", &kOff); }}},
        {"ScanPause", {{"ScanPause", 16021}, [](const Terms& t, int v) {
             return Entry(t, {{"5 s", 16073}, {"10 s", 16074}, {"15 s", 16075}}, v);
         }}},
        {"TotPreAlert", {{"TotPreAlert", 16022}, [](const Terms& t, int v) { return Amount(t, v, 11, 0, 1, "s", &kOff); }}},
        {"TotRekey", {{"TotRekey", 16023}, [](const Terms& t, int v) { return Amount(t, v, 61, 0, 1, "s"); }}},
        {"TotReset", {{"TotReset", 16024}, [](const Terms& t, int v) { return Amount(t, v, 31, 0, 1, "s"); }}},
        {"PF1Long", {{"PF1Long", 16027}, nullptr}},
        {"PF1Short", {{"PF1Short", 16028}, nullptr}},
        {"VoxLevel", {{"VoxLevel", 16025}, [](const Terms& t, int v) { return v == 0 ? t(kOff.english, kOff.id) : Plain(v); }}},
        {"VoxDelay", {{"VoxDelay", 16026}, [](const Terms&, int v) {
             // Only stored values 0 to 9 are converted; others show bare.
             if (v < 0 || v > 9) return Plain(v);
             // Half-second steps counted in tenths: 0 gives 5 tenths, "0.5 s"; 9 gives 50 tenths,
             // "5.0 s".
             const int tenths = (v + 1) * 5;
             return Plain(tenths / 10) + "." + Plain(tenths % 10) + " s";
         }}},
        {"PF2Key", {{"PF2Key", 16029}, [](const Terms& t, int v) { return Entry(t, {{"monitor", 16085}, {"scan", 16084}}, v); }}},
        {"FMRadio", {{"FMRadio", 16035}, OnOff}},
        {"OptExtra84", {{"OptExtra84", 0}, [](const Terms& t, int v) {
             return Entry(t, {{"number only", 16200}, {"number and frequency", 16201}}, v);
         }}},
        {"VoxWithTone", {{"VoxWithTone", 16030}, OnOff}},
        {"WiredClone", {{"WiredClone", 16031}, OnOff}},
        {"FactoryTest", {{"FactoryTest", 16032}, OnOff}},
        {"WhisperFn", {{"WhisperFn", 16033}, OnOff}},
        {"NoSigTailElim", {{"NoSigTailElim", 16034}, OnOff}},
        {"InitOp", {{"InitOp", 16036}, OnOff}},
        {"AlarmKey", {{"AlarmKey", 16037}, OnOff}},
        {"PowerOnText", {{"PowerOnText", 16039}, nullptr}},
    };
    return formats;
}

const std::map<std::string, FieldFormat>& DtmfFormats()
{
    // The DTMF "off" word has its own text id, separate from the options one.
    static const Word kOffD{"off", 18043};
    static const std::map<std::string, FieldFormat> formats = {
        {"Rate", {{"Rate", 18005}, [](const Terms& t, int v) { return Amount(t, v, 10, 1, 50, "ms"); }}},
        {"FirstDigitTime", {{"FirstDigitTime", 18006}, [](const Terms& t, int v) { return Amount(t, v, 11, 0, 100, "ms"); }}},
        {"FirstDigitDelay", {{"FirstDigitDelay", 18007}, [](const Terms&, int v) {
             // Values 1 to 25 are hundreds of milliseconds: 3 reads "300 ms"; 0 and others show
             // bare.
             return v >= 1 && v <= 25 ? Plain(v * 100) + " ms" : Plain(v);
         }}},
        {"StarHashTime", {{"StarHashTime", 18008}, [](const Terms&, int v) {
             // A table rather than a formula, since the four steps are not evenly spaced.
             const int ms[] = {0, 100, 500, 1000};
             return v >= 0 && v < 4 ? Plain(ms[v]) + " ms" : Plain(v);
         }}},
        {"DKey", {{"DKey", 18009}, [](const Terms& t, int v) {
             // DKey has its own "off" text, so its zero word is local rather than kOffD.
             const Word off{"off", 18040};
             return Amount(t, v, 17, 0, 1, "s", &off);
         }}},
        {"Sidetone", {{"Sidetone", 18030}, OnOff}},
        {"Signaling", {{"Signaling", 18010}, [](const Terms& t, int v) { return Entry(t, {{"off", 18041}, {"on", 18042}}, v); }}},
        {"CallAlert", {{"CallAlert", 18011}, [](const Terms& t, int v) {
             return Entry(t, {kOffD, {"alert tone", 18044}, {"transpond", 18045}}, v);
         }}},
        {"AutoAnswer", {{"AutoAnswer", 18012}, [](const Terms& t, int v) {
             return Entry(t, {{"tone", 18046}, {"ID code", 18047}, {"tone and ID code", 18048}}, v);
         }}},
        {"Separator", {{"Separator", 18013}, [](const Terms&, int v) {
             // The stored value 0 to 15 indexes this 16-character table directly.
             static const char kCodes[] = "0123456789ABCD*#";
             return v >= 0 && v < 16 ? std::string(1, kCodes[v]) : Plain(v);
         }}},
        {"GroupCode", {{"GroupCode", 18014}, [](const Terms& t, int v) {
             // Stored 0 is off and 1 to 6 are the group characters in this order; these have no
             // language texts.
             return Entry(t, {kOffD, {"A", 0}, {"B", 0}, {"C", 0}, {"D", 0}, {"*", 0}, {"#", 0}}, v);
         }}},
        {"AutoResetTime", {{"AutoResetTime", 18015}, [](const Terms& t, int v) { return Amount(t, v, 16, 0, 1, "s", &kOffD); }}},
    };
    return formats;
}

// Collects differences in the order they are found; DiffDocuments moves out the finished list.
class Differ {
public:
    explicit Differ(const Terms& terms) : t(terms) {}

    // Held by reference, so the Terms must outlive the Differ.
    const Terms& t;
    std::vector<DocumentDifference> out;

    // Records a change of one field. When the readable forms agree although
    // the stored values differ, the stored values are shown instead, so that
    // no difference goes unexplained.
    void Field(const std::string& section, std::optional<int> number, const std::string& field, std::string before,
               std::string after, bool storedEqual, const std::string& storedBefore = {},
               const std::string& storedAfter = {})
    {
        // Stored equality alone decides whether there is a difference; the readable texts only
        // describe it.
        if (storedEqual) return;
        // Example: two names whose differing characters are all dropped by PrintableAscii quote
        // alike, so the raw stored forms are shown instead.
        if (before == after) {
            before = storedBefore;
            after = storedAfter;
        }
        DocumentDifference d;
        d.section = section;
        d.number = number;
        d.field = field;
        d.before = std::move(before);
        d.after = std::move(after);
        out.push_back(std::move(d));
    }

    // One line for a whole channel that exists on only one side; change is never Changed here.
    void Entry(const std::string& section, std::optional<int> number, DiffChange change, std::string summary)
    {
        DocumentDifference d;
        d.section = section;
        d.number = number;
        d.change = change;
        (change == DiffChange::Added ? d.after : d.before) = std::move(summary);
        d.changeText = change == DiffChange::Added ? t("added", 12110) : t("removed", 12111);
        out.push_back(std::move(d));
    }

    // The plain fields of one record pair, formatted by name; names not in
    // formats are shown as stored.
    template <class Rec>
    void Fields(const std::string& section, std::optional<int> number, const Rec& a, const Rec& b,
                const std::map<std::string, FieldFormat>& formats, std::initializer_list<const char*> skip = {})
    {
        // Both records have the same type, so lb.fields has the same length and order as
        // la.fields.
        const FieldList la = ListFields(a), lb = ListFields(b);
        for (std::size_t i = 0; i < la.fields.size(); ++i) {
            const auto& fa = la.fields[i];
            const auto& fb = lb.fields[i];
            // Skipped fields are those the caller compares itself with their own rules.
            if (std::any_of(skip.begin(), skip.end(), [&](const char* s) { return fa.name == s; })) continue;
            const auto it = formats.find(fa.name);
            const std::string label = it != formats.end() ? t(it->second.label.english, it->second.label.id) : fa.name;
            if (fa.isText) {
                // Text fields are equal when their stripped forms match; the fallback shows the
                // unstripped printable text.
                Field(section, number, label, Quoted(fa.text), Quoted(fb.text), StripText(fa.text) == StripText(fb.text),
                      "\"" + PrintableAscii(fa.text) + "\"", "\"" + PrintableAscii(fb.text) + "\"");
            } else {
                // Integer fields are equal only when the stored values match; the bare values
                // serve as the fallback.
                const bool formatted = it != formats.end() && it->second.format;
                const std::string before = formatted ? it->second.format(t, fa.value) : Plain(fa.value);
                const std::string after = formatted ? it->second.format(t, fb.value) : Plain(fb.value);
                Field(section, number, label, before, after, fa.value == fb.value, Plain(fa.value), Plain(fb.value));
            }
        }
    }
};

std::string TxText(const Terms& t, const ChInfoRec& ch)
{
    // Builds the transmit frequency from the receive frequency, offset and shift direction; an
    // empty result shows the "none" word.
    const std::string tx = TxToDisplay(ch.RxFreq.Str(), ch.Offset.Str(), ch.ShiftDir, false);
    return tx.empty() ? None(t) : tx;
}

std::string OffsetText(const Terms& t, const ChInfoRec& ch)
{
    // Direction 1 or 2 applies the offset; any other direction shows it with direction 0 and marks
    // it not applied.
    if (ch.ShiftDir == 1 || ch.ShiftDir == 2) return OffsetToDisplay(ch.Offset.Str(), ch.ShiftDir);
    return OffsetToDisplay(ch.Offset.Str(), 0) + " (" + t("not applied", 12112) + ")";
}

std::string ChannelSummary(const Terms& t, const ChInfoRec& ch)
{
    // Summary of a channel that is only on one side: receive and transmit, plus the name when the
    // stripped name is not empty.
    std::string s = t("Rx", 14002) + " " + FreqText(t, ch.RxFreq.Str()) + ", " + t("Tx", 14003) + " " + TxText(t, ch);
    const std::string name = StripText(ch.ChName.Str());
    if (!name.empty()) s += ", " + t("name", 14004) + " " + Quoted(name);
    return s;
}

void CompareChannel(Differ& d, const std::string& section, int n, const ChInfoRec& a, const ChInfoRec& b)
{
    const Terms& t = d.t;
    // Receive frequencies are compared on their stripped stored text; the readable form is MHz.
    d.Field(section, n, t("Rx", 15002), FreqText(t, a.RxFreq.Str()), FreqText(t, b.RxFreq.Str()),
            StripText(a.RxFreq.Str()) == StripText(b.RxFreq.Str()), Quoted(a.RxFreq.Str()), Quoted(b.RxFreq.Str()));
    const bool shiftEqual = a.ShiftDir == b.ShiftDir && StripText(a.Offset.Str()) == StripText(b.Offset.Str());
    const std::string txA = TxText(t, a), txB = TxText(t, b);
    // The transmit frequency is what the user set; the stored offset shows
    // only when it changed without moving the transmit frequency.
    d.Field(section, n, t("Tx", 15003), txA, txB, txA == txB);
    // The offset line is only considered when Tx shows no change. It still reports a direction or
    // offset change, for example an offset stored with direction 0, which is not applied.
    if (txA == txB)
        d.Field(section, n, t("Offset", 15100), OffsetText(t, a), OffsetText(t, b), shiftEqual,
                Quoted(a.Offset.Str()) + " direction " + Plain(a.ShiftDir),
                Quoted(b.Offset.Str()) + " direction " + Plain(b.ShiftDir));
    // These four fields are compared above or used as the key, so the generic pass skips them.
    d.Fields(section, n, a, b, ChannelFormats(), {"ChNum", "RxFreq", "ShiftDir", "Offset"});
}

std::map<int, const ChInfoRec*> ChannelsByNumber(const RadioDataRec& doc)
{
    std::map<int, const ChInfoRec*> channels;
    // A stored count outside 0..kMaxChannelEntries is clamped, so the loop never reads past the
    // channel array.
    const int count = std::clamp<int>(doc.ChCount, 0, kMaxChannelEntries);
    // Keyed by channel number; emplace keeps the first entry when a number repeats.
    for (int i = 0; i < count; ++i) channels.emplace(doc.Channels[static_cast<std::size_t>(i)].ChNum,
                                                     &doc.Channels[static_cast<std::size_t>(i)]);
    return channels;
}

void CompareChannels(Differ& d, const RadioDataRec& a, const RadioDataRec& b)
{
    const std::string section = d.t("channel", 15001);
    const auto ca = ChannelsByNumber(a), cb = ChannelsByNumber(b);
    std::vector<int> numbers;
    // Numbers from both sides without repeats; the map keys of ca are already sorted, and the sort
    // places cb's extra numbers among them.
    for (const auto& [n, ch] : ca) numbers.push_back(n);
    for (const auto& [n, ch] : cb)
        if (!ca.count(n)) numbers.push_back(n);
    std::sort(numbers.begin(), numbers.end());
    for (const int n : numbers) {
        // Remembers where this channel's lines begin, so the VFO mark below touches only them.
        const std::size_t first = d.out.size();
        const auto ia = ca.find(n), ib = cb.find(n);
        // A number only in a is removed, only in b is added; a number in both is compared field by
        // field.
        if (ib == cb.end()) d.Entry(section, n, DiffChange::Removed, ChannelSummary(d.t, *ia->second));
        else if (ia == ca.end()) d.Entry(section, n, DiffChange::Added, ChannelSummary(d.t, *ib->second));
        else CompareChannel(d, section, n, *ia->second, *ib->second);
        // Lines for the VFO channel are flagged, so Where prints "VFO" instead of the channel
        // number.
        if (n == kVfoChannel)
            for (std::size_t i = first; i < d.out.size(); ++i) d.out[i].vfo = true;
    }
}

std::string CodeText(const Terms& t, const DTMFCodeRec& c)
{
    // Only the stripped digits are shown, converted for display; no digits means the "none" word.
    const std::string digits = StripText(c.Code.Str());
    return digits.empty() ? None(t) : PrintableAscii(DtmfDigitsToDisplay(digits));
}

void CompareCode(Differ& d, const std::string& section, std::optional<int> number, const std::string& field,
                 const DTMFCodeRec& a, const DTMFCodeRec& b)
{
    const std::string length = d.t("length", 12113);
    // Equal only when both the length byte and the stripped digits match. When the digits read
    // alike but Len differs, the lengths are appended so the change is visible.
    d.Field(section, number, field, CodeText(d.t, a), CodeText(d.t, b),
            a.Len == b.Len && StripText(a.Code.Str()) == StripText(b.Code.Str()),
            CodeText(d.t, a) + " (" + length + " " + Plain(a.Len) + ")",
            CodeText(d.t, b) + " (" + length + " " + Plain(b.Len) + ")");
}

std::string BandName(int code)
{
    // A band code with no text shows as "code" and the number.
    const std::string text = BandTextOf(code);
    return text.empty() ? "code " + Plain(code) : text;
}

std::string JsonString(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Quotes and backslashes are escaped with a backslash.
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
    // Changed and any other value fall through to "changed"; these English names are also the JSON
    // "change" values.
    switch (c) {
    case DiffChange::Added: return "added";
    case DiffChange::Removed: return "removed";
    case DiffChange::Changed: break;
    }
    return "changed";
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix)
{
    // Compares the ending without regard to case, so ".JSON" matches ".json".
    return s.size() >= suffix.size() && SameTextNoCase(s.substr(s.size() - suffix.size()), suffix);
}

}  // namespace

std::string DocumentDifference::Where() const
{
    // The VFO flag replaces both section and number in the location text.
    if (vfo) return "VFO";
    return number ? section + " " + std::to_string(*number) : section;
}

std::string DocumentDifference::Line() const
{
    std::string line = Where() + ": ";
    // Added and removed lines show only the location and the change word, in the language when one
    // was set.
    if (change != DiffChange::Changed) return line + (changeText.empty() ? ChangeName(change) : changeText);
    // Fields without a name, such as FM presets and DTMF memories, print only the location and
    // values.
    if (!field.empty()) line += field + " ";
    return line + before + " -> " + after;
}

std::vector<DocumentDifference> DiffDocuments(const RadioDataRec& a, const RadioDataRec& b, const Language* language)
{
    // With a null language every word is the English one.
    const Terms t(language);
    Differ d(t);
    // The file tag is compared unstripped, unlike most text fields, so any byte difference counts.
    d.Field(t("file", 12009), std::nullopt, t("tag", 12114), Quoted(a.FileTag.Str()), Quoted(b.FileTag.Str()),
            a.FileTag.Str() == b.FileTag.Str(), "\"" + PrintableAscii(a.FileTag.Str()) + "\"",
            "\"" + PrintableAscii(b.FileTag.Str()) + "\"");
    const std::string model = t("model", 13000);
    // Model codes are compared stripped; the readable form is the model name for each code.
    const std::string codeA = StripText(a.Model.ModelCode.Str()), codeB = StripText(b.Model.ModelCode.Str());
    d.Field(model, std::nullopt, t("model", 13001), PrintableAscii(ModelNameOf(codeA)), PrintableAscii(ModelNameOf(codeB)),
            codeA == codeB, Quoted(codeA), Quoted(codeB));
    d.Field(model, std::nullopt, t("band", 13002), BandName(a.Model.BandCode), BandName(b.Model.BandCode),
            a.Model.BandCode == b.Model.BandCode);

    CompareChannels(d, a, b);

    const std::string preset = t("FM preset", 12115);
    // Both documents have the same record type, so a's preset array size bounds b's too; presets
    // are numbered from 1.
    for (std::size_t i = 0; i < a.FMChannels.size(); ++i) {
        const FMChRec& fa = a.FMChannels[i];
        const FMChRec& fb = b.FMChannels[i];
        // An empty preset's frequency is left over and means nothing.
        const bool equal = fa.Empty == fb.Empty && (fa.Empty != 0 || StripText(fa.Freq.Str()) == StripText(fb.Freq.Str()));
        d.Field(preset, static_cast<int>(i + 1), "", FmFreqText(t, fa), FmFreqText(t, fb), equal,
                "Empty " + Plain(fa.Empty) + " " + Quoted(fa.Freq.Str()), "Empty " + Plain(fb.Empty) + " " + Quoted(fb.Freq.Str()));
    }

    const std::string slot = t("test frequency slot", 12116);
    // Test frequency slots are numbered from 0, unlike the presets and memories.
    for (std::size_t i = 0; i < a.TestFreqs.size(); ++i) {
        const TestFreqRec& ta = a.TestFreqs[i];
        const TestFreqRec& tb = b.TestFreqs[i];
        const int n = static_cast<int>(i);
        d.Field(slot, n, "Freq1", FreqText(t, ta.Freq1.Str()), FreqText(t, tb.Freq1.Str()),
                StripText(ta.Freq1.Str()) == StripText(tb.Freq1.Str()), Quoted(ta.Freq1.Str()), Quoted(tb.Freq1.Str()));
        d.Field(slot, n, "Freq2", FreqText(t, ta.Freq2.Str()), FreqText(t, tb.Freq2.Str()),
                StripText(ta.Freq2.Str()) == StripText(tb.Freq2.Str()), Quoted(ta.Freq2.Str()), Quoted(tb.Freq2.Str()));
    }

    // Every plain option field, formatted by OptionFormats; nested records inside are skipped by
    // FieldList.
    d.Fields(t("optional features", 12002), std::nullopt, a.OptFeatures, b.OptFeatures, OptionFormats());

    const std::string dtmf = t("DTMF", 12004);
    // The generic pass skips the nested code records, so each is compared separately after it.
    d.Fields(dtmf, std::nullopt, a.DTMF, b.DTMF, DtmfFormats());
    CompareCode(d, dtmf, std::nullopt, t("Bot", 18016), a.DTMF.Bot, b.DTMF.Bot);
    CompareCode(d, dtmf, std::nullopt, t("Eot", 18017), a.DTMF.Eot, b.DTMF.Eot);
    CompareCode(d, dtmf, std::nullopt, t("Stun", 18018), a.DTMF.Stun, b.DTMF.Stun);
    CompareCode(d, dtmf, std::nullopt, t("Kill", 18019), a.DTMF.Kill, b.DTMF.Kill);
    const std::string memory = t("DTMF memory", 18004);
    // DTMF memories are numbered from 1 and have no field name.
    for (std::size_t i = 0; i < a.DTMF.Memory.size(); ++i)
        CompareCode(d, memory, static_cast<int>(i + 1), "", a.DTMF.Memory[i], b.DTMF.Memory[i]);

    const std::string message = t("embedded message", 12006);
    // Each message line is its own field, labelled with its 1-based line number.
    for (std::size_t i = 0; i < a.EmbMsg.Line.size(); ++i) {
        const std::string& la = a.EmbMsg.Line[i].Str();
        const std::string& lb = b.EmbMsg.Line[i].Str();
        d.Field(message, std::nullopt, t("line", 12117) + " " + std::to_string(i + 1), Quoted(la), Quoted(lb),
                StripText(la) == StripText(lb), "\"" + PrintableAscii(la) + "\"", "\"" + PrintableAscii(lb) + "\"");
    }
    // Moves out the list; an empty list means the documents have no difference.
    return std::move(d.out);
}

std::string DiffToText(const std::vector<DocumentDifference>& diff)
{
    std::string out;
    // One line per difference, each ending in a newline; an empty diff gives an empty string.
    for (const auto& d : diff) out += d.Line() + "\n";
    return out;
}

std::string DiffToJson(const std::vector<DocumentDifference>& diff)
{
    // "equal" is true exactly when there are no differences.
    std::string out = std::string("{\n  \"equal\": ") + (diff.empty() ? "true" : "false") + ",\n  \"differences\": [";
    for (std::size_t i = 0; i < diff.size(); ++i) {
        const DocumentDifference& d = diff[i];
        out += i == 0 ? "\n" : ",\n";
        out += "    {\"section\": " + JsonString(d.section);
        // Differences without a number, such as option fields, get a JSON null.
        out += ", \"number\": " + (d.number ? std::to_string(*d.number) : std::string("null"));
        out += ", \"field\": " + JsonString(d.field);
        out += ", \"change\": " + JsonString(ChangeName(d.change));
        out += ", \"before\": " + JsonString(d.before);
        out += ", \"after\": " + JsonString(d.after);
        // "text" repeats the readable line, with VFO or the added and removed words as Line gives
        // them.
        out += ", \"text\": " + JsonString(d.Line()) + "}";
    }
    // An empty list closes on the same line as "[", giving "[]".
    out += diff.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

ComparedFile ReadComparedFile(const FileSystem& fs, const std::string& path)
{
    ComparedFile result;
    // Starts as a file error, so each early return below reports that unless it sets another
    // message.
    result.messageId = kMsgFileError;
    RadioDataRec rec;
    // The extension decides the format without regard to case; every other path is read as a
    // binary record.
    if (EndsWithNoCase(path, ".json")) {
        const auto bytes = fs.Read(path);
        if (!bytes) return result;
        const JsonParseResult parsed = DocumentFromJson(std::string(bytes->begin(), bytes->end()), rec);
        if (!parsed.ok) {
            // A JSON parse error reports the failing field and the parser's message as the detail.
            result.detail = parsed.field + ": " + parsed.error;
            return result;
        }
    } else {
        const auto bytes = fs.Read(path, kRadioDataRecSize);
        if (!bytes) return result;
        std::string tag;
        // The tag is the first four bytes, checked before the size, so a short file with a bad tag
        // reports a bad tag.
        for (std::size_t i = 0; i < 4 && i < bytes->size(); ++i) tag += static_cast<char>((*bytes)[i]);
        if (!IsValidVersionTag(tag)) {
            result.messageId = kMsgBadFileTag;
            return result;
        }
        // A file with a valid tag but fewer bytes than a record stays a file error.
        if (bytes->size() < kRadioDataRecSize) return result;
        UnpackRecord(bytes->data(), bytes->size(), rec);
    }
    // Checked again after loading, so a JSON document with a bad tag is also rejected.
    if (!IsValidVersionTag(rec.FileTag.Str())) {
        result.messageId = kMsgBadFileTag;
        return result;
    }
    // Rejects a channel table with an out-of-range count or a bad or repeated channel number; the
    // detail names the field and the rule.
    if (const auto field = FindUnsoundField(rec)) {
        result.detail = *field + ": ChCount must be 0..129 and each used entry's ChNum 1..129, used once";
        return result;
    }
    // Only here is the record handed back and the message cleared to 0, which marks success.
    result.doc = rec;
    result.messageId = 0;
    return result;
}

}  // namespace kv
