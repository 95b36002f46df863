#include "document/ChannelStore.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

#include "document/Codecs.h"
#include "platform/PlainText.h"

namespace kv {

namespace {

constexpr long long kUnitsPerMHz = 100000;  // frequencies in units of 10 Hz
constexpr long long kRaster5k = 500;
constexpr long long kRaster625 = 625;

// Far beyond any radio frequency, and far inside what the unit count can hold.
constexpr double kMaxMhz = 1e6;

// MHz in units of 10 Hz; the default rounding mode rounds halves to even.
// Values beyond kMaxMhz have no unit count.
std::optional<long long> MhzToUnits(double mhz)
{
    if (!std::isfinite(mhz) || std::fabs(mhz) > kMaxMhz) return std::nullopt;
    return std::llround(std::nearbyint(mhz * kUnitsPerMHz));
}

std::optional<long long> ToUnits(std::string_view mhzText)
{
    const auto v = ParseNumber(mhzText);
    if (!v) return std::nullopt;
    return MhzToUnits(*v);
}

// "#0.00000" of a count of 10 Hz units, exactly.
std::string UnitsToText(long long units)
{
    const bool negative = units < 0;
    const long long a = negative ? -units : units;
    std::string fraction = std::to_string(a % kUnitsPerMHz);
    fraction.insert(0, 5 - fraction.size(), '0');
    return (negative ? "-" : "") + std::to_string(a / kUnitsPerMHz) + "." + fraction;
}

// The shortest decimal text of a non-negative count of 10 Hz units: 30 MHz
// gives "30", 0.6 MHz "0.6".
std::string UnitsToShortText(long long units)
{
    std::string text = UnitsToText(units);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

// List positions and flags arrive as text; a text that is no Integer stores nothing.
std::optional<Integer> ToInteger(const std::string& value)
{
    const auto v = ParseNumber(value);
    if (!v) return std::nullopt;
    const double r = std::nearbyint(*v);
    if (r < std::numeric_limits<Integer>::min() || r > std::numeric_limits<Integer>::max()) return std::nullopt;
    return static_cast<Integer>(r);
}

// Sets ShiftDir and Offset from a transmit text in the given mode.
void SetTx(ChInfoRec& ch, const ChannelEnv& env, const std::string& text, bool offsetMode)
{
    int dir = ch.ShiftDir;
    ch.Offset = TxFromDisplay(env.services, env.model, ch.RxFreq.Str(), text, offsetMode, ch.Offset.Str(), dir);
    ch.ShiftDir = static_cast<Byte>(dir);
}

// A signed offset typed in offset mode: the transmit frequency it gives is
// clamped into the band, and the offset is what is left of it ("+50" on 440
// in a band up to 470 becomes "+30").
std::string ClampOffsetEntry(const ChInfoRec& ch, const ChannelEnv& env, const std::string& value)
{
    const std::string_view typed = TrimBlanks(value);
    const auto offset = ParseNumber(value);
    if (!offset || typed.empty() || (typed.front() != '+' && typed.front() != '-')) return value;
    const std::string r = FreqToDisplay(env.services, env.model, ch.RxFreq.Str());
    const auto rx = ParseNumber(r);
    // Without a receive frequency there is no transmit frequency to clamp.
    if (!rx) return value;
    const std::string t = NormalizeFreq(env.services, env.model, FormatFreq(*offset + *rx), true);
    const auto tx = ToUnits(t), rxUnits = ToUnits(r);
    if (!tx || !rxUnits) return value;
    return typed.front() + UnitsToShortText(std::llabs(*tx - *rxUnits));
}

// The raster a value in 10 Hz units lies on: 5 kHz, else 6.25 kHz, else cut
// down to the 5 kHz raster. Gives the 6.25 kHz flag.
Integer SnapToRaster(long long& value, long long origin)
{
    const long long d = value - origin;
    if (d % kRaster5k == 0) return 0;
    if (d % kRaster625 == 0) return 1;
    value -= d % kRaster5k;
    return 0;
}

// "000.00000": the integer part of a "#0.00000" text widened to three digits.
std::string WidenIntegerPart(std::string text)
{
    const std::size_t start = (!text.empty() && text.front() == '-') ? 1 : 0;
    const std::size_t point = text.find('.');
    const std::size_t digits = (point == std::string::npos ? text.size() : point) - start;
    if (digits < 3) text.insert(start, 3 - digits, '0');
    return text;
}

}  // namespace

std::string FormatFreq1(const std::string& text)
{
    const auto v = ParseNumber(text);
    return v ? FormatFreq(*v) : text;
}

std::string FormatFreq3(const std::string& text)
{
    const auto v = ParseNumber(text);
    return v ? WidenIntegerPart(FormatFreq(*v)) : text;
}

bool HasGuardTone(const ChInfoRec& ch) { return (ch.Reverse != 0 ? ch.TxTone : ch.RxTone) != 0; }

bool FixBusyLock(RadioDataRec& doc, int chNum)
{
    const auto index = FindChannel(doc, chNum);
    if (!index) return false;
    ChInfoRec& ch = doc.Channels[*index];
    if (!HasGuardTone(ch) && ch.BusyLock == 2) ch.BusyLock = 1;
    return true;
}

void SnapChannelToStep(ChInfoRec& ch, const ChannelEnv& env)
{
    const std::string rxRecord = StripText(ch.RxFreq.Str());
    if (IsNoFreq(rxRecord) || !IsNumeric(rxRecord)) return;  // no frequency or an unreadable one

    const auto rx = ToUnits(FreqToDisplay(env.services, env.model, rxRecord));
    if (!rx) return;
    const auto origin = MhzToUnits(env.model.BandLow);
    if (!origin) return;
    long long f = *rx;
    ch.RxStep625 = SnapToRaster(f, *origin);
    ch.RxFreq = FreqToRecord(env.model, UnitsToText(f));

    long long o = std::llabs(ToUnits(OffsetToDisplay(ch.Offset.Str(), ch.ShiftDir)).value_or(0));
    ch.TxStep625 = SnapToRaster(o, 0);
    const char* sign = ch.ShiftDir == 1 ? "-" : ch.ShiftDir == 2 ? "+" : "";
    SetTx(ch, env, sign + UnitsToText(o), true);
}

namespace {

void StoreRecordField(RadioDataRec& doc, ChInfoRec& ch, const ChannelEnv& env, int fieldId, const std::string& value)
{
    switch (fieldId) {
    case kFieldRxFreq: {
        // The transmit value the user sees (offset or frequency) stays as it was.
        const std::string shown = TxToDisplay(ch.RxFreq.Str(), ch.Offset.Str(), ch.ShiftDir, env.useOffset);
        ch.RxFreq = FreqToRecord(env.model, value);
        SetTx(ch, env, shown, env.useOffset);
        std::string tx = TxToDisplay(ch.RxFreq.Str(), ch.Offset.Str(), ch.ShiftDir, false);
        if (!tx.empty()) tx = NormalizeFreq(env.services, env.model, tx, true);
        SetTx(ch, env, tx, false);
        SnapChannelToStep(ch, env);
        return;
    }
    case kFieldTx:
        SetTx(ch, env, value, env.useOffset);
        SnapChannelToStep(ch, env);
        return;
    case kFieldName:
        if (ch.ChNum <= 128) ch.ChName = value;
        return;
    case kFieldIdCode:
        ch.IdCode = StripText(std::string_view(value).substr(0, value.find('\0')));
        return;
    default: break;
    }

    const auto n = ToInteger(value);
    if (!n) return;
    switch (fieldId) {
    case kFieldRxTone: {
        const Integer old = ch.RxTone;
        ch.RxTone = *n;
        if (*n == 0 && ch.BusyLock == 2) ch.BusyLock = 1;
        if (old == 0 && ch.TxTone == 0) ch.TxTone = *n;
        break;
    }
    case kFieldTxTone: {
        const Integer old = ch.TxTone;
        ch.TxTone = *n;
        if (old == 0 && ch.RxTone == 0) ch.RxTone = *n;
        break;
    }
    case kFieldPower: ch.TxPower = *n; break;
    case kFieldScanSkip:
        if (ch.ChNum <= 128) {
            ch.ScanSkip = *n;
            ReconcileChannelRefs(doc, env.services.views);
        }
        break;
    case kFieldOptSignal:
        ch.OptSignal = *n;
        if (ch.RxTone == 0 && ch.BusyLock > 1) ch.BusyLock = 1;
        break;
    case kFieldBandwidth: ch.Bandwidth = *n; break;
    case kFieldPttId: ch.PttId = *n; break;
    case kFieldBusyLock: ch.BusyLock = *n; break;
    case kFieldRevTalk: ch.RevTalk = *n; break;
    case kFieldCallMem: ch.CallMem = *n; break;
    case kFieldScramble: ch.Scramble = *n; break;
    case kFieldTxInhibit: ch.TxInhibit = *n; break;
    case kFieldTalkaround: ch.Talkaround = *n; break;
    case kFieldReverse: ch.Reverse = *n; break;
    case kFieldWhisper: ch.Whisper = *n; break;
    case kFieldCompander: ch.Compander = *n; break;
    case kFieldSigRelation: ch.SigRelation = *n; break;
    default: break;
    }
}

}  // namespace

void StoreCellValue(RadioDataRec& doc, const ChannelEnv& env, int row, int fieldId, const std::string& value)
{
    const bool offsetEntry = fieldId == kFieldTx && env.useOffset;
    std::string v = value;
    if (!v.empty() && (fieldId == kFieldRxFreq || fieldId == kFieldTx) && !offsetEntry)
        v = NormalizeFreq(env.services, env.model, v, true);

    if (const auto index = FindChannel(doc, row)) {
        if (fieldId == kFieldRxFreq && v.empty()) {
            // The document keeps at least two entries, and the VFO entry always.
            if (doc.ChCount > 2 && row != kVfoChannel) {
                RemoveChannelAt(doc, *index);
                ReconcileChannelRefs(doc, env.services.views);
            }
        } else {
            ChInfoRec& ch = doc.Channels[*index];
            if (offsetEntry) v = ClampOffsetEntry(ch, env, v);
            StoreRecordField(doc, ch, env, fieldId, v);
        }
    } else if (fieldId == kFieldRxFreq && !v.empty()) {
        AppendChannel(doc, env.model, env.services.views, row, v);
        if (const auto added = FindChannel(doc, row)) SnapChannelToStep(doc.Channels[*added], env);
    }

    env.services.views.ChannelRowChanged(row);
    env.services.views.DetailEditorRefresh();
}

}  // namespace kv
