#pragma once
// The parts of channel list reading and writing that the row import shares
// with the rest: column positions, number and tone helpers, parsed records.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/Codecs.h"
#include "document/RadioData.h"
#include "platform/PlainText.h"

namespace kv::csv {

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
inline std::optional<double> PlainDecimal(std::string_view text)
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

inline std::optional<long long> DigitsValue(std::string_view digits)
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
inline std::string Mhz6(long long units)
{
    std::string fraction = std::to_string(units % kUnitsPerMHz * 10);
    fraction.insert(0, 6 - fraction.size(), '0');
    return std::to_string(units / kUnitsPerMHz) + "." + fraction;
}

inline std::optional<long long> RxUnits(const ChInfoRec& ch) { return DigitsValue(StripText(ch.RxFreq.Str())); }
inline long long OffsetUnits(const ChInfoRec& ch) { return DigitsValue(StripText(ch.Offset.Str())).value_or(0); }
inline int ShiftOf(const ChInfoRec& ch) { return ch.ShiftDir == 1 || ch.ShiftDir == 2 ? ch.ShiftDir : 0; }

inline long long Hz(double mhz) { return std::llround(mhz * 1e6); }

inline std::optional<int> IntegerIn(std::string_view text, int low, int high)
{
    const auto v = DigitsValue(text);
    if (!v || *v < low || *v > high) return std::nullopt;
    return static_cast<int>(*v);
}

inline std::string Lower(std::string_view text)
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

inline ToneRef ClassifyTone(int index)
{
    if (index >= kFirstCtcss && index <= kLastCtcss) return {ToneKind::Ctcss, ToneText(index), 'N'};
    if (index >= kFirstDcs && index < kFirstDcs + 2 * kDcsCount)
        return {ToneKind::Dcs, ToneText(index).substr(0, 3), index < kFirstDcs + kDcsCount ? 'N' : 'R'};
    return {};
}

inline std::optional<int> CtcssIndex(std::string_view text)
{
    const auto hz = PlainDecimal(text);
    if (!hz) return std::nullopt;
    for (int i = kFirstCtcss; i <= kLastCtcss; ++i)
        if (std::fabs(*ParseNumber(ToneText(i)) - *hz) < 0.05) return i;
    return std::nullopt;
}

inline std::optional<int> DcsIndex(std::string_view code, char polarity)
{
    code = TrimBlanks(code);
    if (code.empty() || code.size() > 3 || !DigitsValue(code)) return std::nullopt;
    const std::string padded = std::string(3 - code.size(), '0') + std::string(code);
    for (int i = kFirstDcs; i < kFirstDcs + kDcsCount; ++i)
        if (ToneText(i).compare(0, 3, padded) == 0) return polarity == 'R' ? i + kDcsCount : i;
    return std::nullopt;
}

// One line of the list (or more, when a quoted cell holds line breaks).
struct Record {
    int line = 0;
    std::vector<std::string> cells;
};

}  // namespace kv::csv
