/*
 * Fills the memory channels of a range from start values with per-channel steps, random tone draws
 * and fixed choices. ApplyBatch normalises the inputs, optionally removes channels outside the
 * range, then walks numbers from..to with k counting from 0. Only the receive frequency item
 * creates missing channels; FillChannel sets the other items on existing ones. Frequency
 * arithmetic uses integer 10 Hz units so steps and rasters add up exactly. Each computed receive
 * and transmit frequency is clamped into the band through a text round trip via NormalizeFreq.
 */
#include "document/Batch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <utility>

#include "document/ChannelStore.h"
#include "document/Codecs.h"
#include "platform/Counting.h"

namespace kv {

namespace {

// Frequencies, offsets and steps are compared in units of 10 Hz.
constexpr long long kUnitsPerMHz = 100000;
constexpr long long kUnitsPerKHz = 100;
constexpr long long kRaster5k = 500;
constexpr long long kRaster625 = 625;
constexpr long long kMaxOffsetUnits = 9999999;   // the 7 digits of the offset record
constexpr int kMemoryChannels = 128;
constexpr std::size_t kMaxNumberWidth = 10;

// The default rounding mode rounds halves to even.
long long ToUnits(double value, long long scale) { return std::llround(std::nearbyint(value * scale)); }

double NumberValue(const std::string& text) { return ParseNumber(text).value_or(0); }

long long UnitsOf(const std::string& text, long long scale) { return ToUnits(NumberValue(text), scale); }

// Keeps a value on the 5 kHz or the 6.25 kHz raster counted from origin;
// otherwise moves it down to the 5 kHz raster.
long long SnapUnits(long long value, long long origin)
{
    const long long d = value - origin;
    // With origin 0, 1875 units (18.75 kHz) is a multiple of 625 and stays; 1320 leaves 320 and
    // 70, so it becomes 1000. For a negative d the remainder is negative, so the value moves up
    // toward the origin.
    if (d % kRaster5k == 0 || d % kRaster625 == 0) return value;
    return value - d % kRaster5k;
}

// "#0.00000" of a count of 10 Hz units, exactly.
std::string UnitsText(long long units)
{
    const long long a = units < 0 ? -units : units;
    std::string fraction = std::to_string(a % kUnitsPerMHz);
    // Pads the remainder to five digits: 14500500 units gives 145 and "00500", so "145.00500".
    fraction.insert(0, 5 - fraction.size(), '0');
    return (units < 0 ? "-" : "") + std::to_string(a / kUnitsPerMHz) + "." + fraction;
}

// A frequency in 10 Hz units clamped into the band, without a message.
long long ClampToBand(const BatchEnv& env, long long units)
{
    // NormalizeFreq works on texts, so the units go out as MHz text and the clamped text is parsed
    // back.
    return UnitsOf(NormalizeFreq(env.services, env.model, UnitsText(units), false), kUnitsPerMHz);
}

long long Stepped(long long start, long long step, int k, bool decrease)
{
    return decrease ? start - step * k : start + step * k;
}

int ToneOf(const BatchTone& tone, int k, const BatchRandom& random)
{
    if (tone.random) {
        // Without a random source, every random draw lands on position 0.
        const double r = random ? random() : 0.0;
        return std::clamp(static_cast<int>(r * kToneCount), 0, kToneCount - 1);
    }
    const long long interval = static_cast<long long>(NumberValue(tone.interval));
    // Position start plus or minus interval times k, wrapped by WrapInto into the kToneCount
    // positions; a fractional interval is truncated toward zero.
    return static_cast<int>(WrapInto(Stepped(tone.start, interval, k, tone.decrease), kToneCount));
}

// Numbers that count up or down within their width: 99 + 1 in two digits is 00.
std::string CountedNumber(const std::string& start, const std::string& step, int k, bool decrease)
{
    // The start text's length sets the width, so leading zeros count: "007" is three digits. Start
    // and step are rounded to whole numbers.
    const std::size_t width = std::clamp<std::size_t>(start.size(), 1, kMaxNumberWidth);
    const long long value = Stepped(std::llround(NumberValue(start)), std::llround(NumberValue(step)), k, decrease);
    return ZeroPadded(WrapInto(value, PowerOfTen(width)), width);
}

bool HasReceiveFreq(const ChInfoRec& ch) { return IsNumeric(StripText(ch.RxFreq.Str())); }

void SetTransmit(ChInfoRec& ch, const BatchInput& in, const BatchEnv& env, int k)
{
    // SameAsRx always clears the shift, even when the channel has no receive frequency.
    if (in.txMode == BatchTxMode::SameAsRx) {
        ch.ShiftDir = 0;
        ch.Offset = "0000000";
        return;
    }
    // Without a receive frequency there is nothing to count an offset from.
    if (!HasReceiveFreq(ch)) return;
    const long long r = UnitsOf(FreqToDisplay(env.services, env.model, ch.RxFreq.Str()), kUnitsPerMHz);
    long long t = r;
    if (in.txMode == BatchTxMode::Offset) {
        const long long o = UnitsOf(in.txOffset, kUnitsPerMHz);
        // Direction 0 leaves t equal to r, which ends as no shift.
        if (in.txOffsetDir == 2) t = r + o;
        else if (in.txOffsetDir == 1) t = r - o;
    } else {
        // Start mode: txStart in MHz plus or minus k steps of txStep, which is in kHz.
        t = Stepped(UnitsOf(in.txStart, kUnitsPerMHz), UnitsOf(in.txStep, kUnitsPerKHz), k, in.txDecrease);
    }
    t = ClampToBand(env, t);
    const long long diff = t - r;
    // Receive 145.00000 and transmit 145.60000 give diff 60000 units, ShiftDir 2 and Offset
    // "0060000".
    ch.ShiftDir = diff > 0 ? 2 : diff < 0 ? 1 : 0;
    ch.Offset = ZeroPadded(std::min(std::llabs(diff), kMaxOffsetUnits), 7);
}

void SetFixedValues(ChInfoRec& ch, const BatchInput& in)
{
    // lists holds items 6..13 at positions 0..7, so each item is offset by kBatchFirstList.
    const auto list = [&in](int item) { return static_cast<Integer>(in.lists[static_cast<std::size_t>(item - kBatchFirstList)]); };
    if (in.Selected(kBatchPower)) ch.TxPower = list(kBatchPower);
    if (in.Selected(kBatchOptSignal)) ch.OptSignal = list(kBatchOptSignal);
    if (in.Selected(kBatchPttId)) ch.PttId = list(kBatchPttId);
    if (in.Selected(kBatchBandwidth)) ch.Bandwidth = list(kBatchBandwidth);
    if (in.Selected(kBatchRevTalk)) ch.RevTalk = list(kBatchRevTalk);
    if (in.Selected(kBatchCallMem)) ch.CallMem = list(kBatchCallMem);
    if (in.Selected(kBatchSigRelation)) ch.SigRelation = list(kBatchSigRelation);

    // The pointer order must match items 14..20, because checks[i] belongs to item
    // kBatchFirstCheck + i.
    Integer* const checks[kBatchCheckCount] = {&ch.ScanSkip,   &ch.Scramble, &ch.TxInhibit, &ch.Talkaround,
                                               &ch.Reverse,    &ch.Whisper,  &ch.Compander};
    for (int i = 0; i < kBatchCheckCount; ++i)
        if (in.Selected(kBatchFirstCheck + i)) *checks[i] = in.checks[static_cast<std::size_t>(i)] != 0 ? 1 : 0;

    // Set after the check loop, so the guard tone test below sees this call's Reverse value.
    if (in.Selected(kBatchBusyLock)) ch.BusyLock = list(kBatchBusyLock);
    // The lockout by tone needs a guard tone, also when the tones or Reverse
    // changed under a lockout set before.
    if (!HasGuardTone(ch) && ch.BusyLock == 2) ch.BusyLock = 1;
}

void FillChannel(ChInfoRec& ch, const BatchInput& in, const BatchEnv& env, int k)
{
    // Transmit is set before the tones and then passed through SnapChannelToStep, as the receive
    // frequency is in ApplyBatch.
    if (in.Selected(kBatchTxFreq)) {
        SetTransmit(ch, in, env, k);
        SnapChannelToStep(ch, ChannelEnv{env.services, env.model, false});
    }
    if (in.Selected(kBatchRxTone)) ch.RxTone = static_cast<Integer>(ToneOf(in.rxTone, k, env.random));
    if (in.Selected(kBatchTxTone))
        ch.TxTone = in.txToneSameAsRx ? ch.RxTone : static_cast<Integer>(ToneOf(in.txTone, k, env.random));
    if (in.Selected(kBatchName)) {
        if (in.nameMode == BatchNameMode::Fixed) {
            ch.ChName = in.nameText;
        } else {
            const std::size_t width = in.nameStart.size();
            // Prefix and number fill five characters: nameText "CH", start "001", step "1" and k 4
            // give "CH005". A start of five or more digits leaves no prefix.
            const std::string prefix = width >= 5 ? std::string() : in.nameText.substr(0, 5 - width);
            ch.ChName = prefix + CountedNumber(in.nameStart, in.nameStep, k, in.nameDecrease);
        }
    }
    if (in.Selected(kBatchIdCode)) ch.IdCode = CountedNumber(in.idStart, in.idInterval, k, in.idDecrease);
    // Fixed values go last, so the busy lock check sees the tones set above.
    SetFixedValues(ch, in);
}

int RangeValue(const std::string& text) { return static_cast<int>(NumberValue(CorrectRangeText(text))); }

}  // namespace

BatchRandom MakeBatchRandom(std::uint64_t seed)
{
    // The engine is shared, so copies of the returned function continue one sequence, and the same
    // seed gives the same draws.
    auto engine = std::make_shared<std::mt19937_64>(seed);
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

BatchRandom MakeClockBatchRandom()
{
    return MakeBatchRandom(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

std::string DefaultData(const std::string& data, const std::string& def) { return IsNumeric(data) ? data : def; }

double StepDataFre(double mhz, const ModelState& model)
{
    // The raster is counted from the band's low limit. With a band low of 420, 433.0132 MHz gives
    // d 1301320 with remainders 320 and 70, so the result is 433.01.
    const long long f = SnapUnits(ToUnits(mhz, kUnitsPerMHz), ToUnits(model.BandLow, kUnitsPerMHz));
    return static_cast<double>(f) / kUnitsPerMHz;
}

std::string StepDataFree(const std::string& offsetMhz)
{
    // Offsets snap from 0: "0.6" is 60000 units, a multiple of 500, and stays "0.60000".
    return UnitsText(SnapUnits(UnitsOf(offsetMhz, kUnitsPerMHz), 0));
}

std::string StepData(const std::string& stepKhz)
{
    // Steps count 100 units per kHz: "12.5" is 1250, a multiple of 625, and stays.
    const long long s = SnapUnits(UnitsOf(stepKhz, kUnitsPerKHz), 0);
    const long long a = std::llabs(s);
    std::string text = (s < 0 ? "-" : "") + std::to_string(a / kUnitsPerKHz);
    if (const long long fraction = a % kUnitsPerKHz; fraction != 0) {
        text += "." + ZeroPadded(fraction, 2);
        // A nonzero fraction can end in only one zero: "12.50" becomes "12.5".
        if (text.back() == '0') text.pop_back();
    }
    return text;
}

std::string CorrectRangeText(const std::string& text)
{
    const auto v = ParseNumber(text);
    if (!v) return "1";
    if (*v > kMemoryChannels) return std::to_string(kMemoryChannels);
    // "3.7" truncates to "3"; a value below 1 falls through to "1".
    if (*v >= 1) return std::to_string(static_cast<int>(*v));
    return "1";
}

std::string CorrectStepText(const std::string& text)
{
    const auto v = ParseNumber(text);
    return v && *v > 1000 ? "1000" : text;
}

std::string NormalizeStartFreq(const CoreServices& services, const ModelState& model, const std::string& text)
{
    // The text is clamped into the band first, then snapped to the raster from the band's low
    // limit and formatted.
    const std::string clamped = NormalizeFreq(services, model, text, false);
    return FormatFreq(StepDataFre(NumberValue(clamped), model));
}

std::string NormalizeNumberStep(const std::string& step, const std::string& start)
{
    const std::string s = DefaultData(step, "0");
    // The step is cut to the start's length: step "123" with start "05" becomes "12".
    return s.size() > start.size() ? s.substr(0, start.size()) : s;
}

std::string NormalizeStartId(const std::string& text)
{
    const std::string s = DefaultData(text, "000");
    // A number shorter than three characters is replaced, not padded: "12" becomes "000".
    return s.size() < 3 ? "000" : s;
}

std::string NormalizeIdInterval(const std::string& interval, const std::string& startId)
{
    return NormalizeNumberStep(interval, startId);
}


void NormalizeBatchInput(BatchInput& in, const CoreServices& services, const ModelState& model)
{
    // The range texts are corrected even when allChannels is set and they go unused.
    in.from = CorrectRangeText(in.from);
    in.to = CorrectRangeText(in.to);
    if (in.Selected(kBatchRxFreq)) {
        in.rxStart = NormalizeStartFreq(services, model, in.rxStart);
        in.rxStep = StepData(CorrectStepText(in.rxStep));
    }
    if (in.Selected(kBatchTxFreq)) {
        if (in.txMode == BatchTxMode::Offset) {
            in.txOffset = StepDataFree(in.txOffset);
        } else if (in.txMode == BatchTxMode::Start) {
            in.txStart = NormalizeStartFreq(services, model, in.txStart);
            in.txStep = StepData(CorrectStepText(in.txStep));
        }
    }
    if (in.Selected(kBatchRxTone)) in.rxTone.interval = DefaultData(in.rxTone.interval, "0");
    if (in.Selected(kBatchTxTone)) in.txTone.interval = DefaultData(in.txTone.interval, "0");
    if (in.Selected(kBatchName) && in.nameMode == BatchNameMode::Numbered) {
        in.nameStart = DefaultData(in.nameStart, "0");
        in.nameStep = NormalizeNumberStep(in.nameStep, in.nameStart);
    }
    if (in.Selected(kBatchIdCode)) {
        in.idStart = NormalizeStartId(in.idStart);
        in.idInterval = NormalizeIdInterval(in.idInterval, in.idStart);
    }
}

BatchResult ApplyBatch(RadioDataRec& doc, BatchInput& in, const BatchEnv& givenEnv)
{
    // Normalising writes back into in, so the caller sees the corrected texts.
    NormalizeBatchInput(in, givenEnv.services, givenEnv.model);
    BatchEnv env = givenEnv;
    // A clock-seeded source is made only when a random tone will be drawn and none was given, so a
    // caller's seeded source gives repeatable results.
    const bool anyRandom = (in.Selected(kBatchRxTone) && in.rxTone.random) ||
                           (in.Selected(kBatchTxTone) && !in.txToneSameAsRx && in.txTone.random);
    if (anyRandom && !env.random) env.random = MakeClockBatchRandom();

    BatchResult result;
    if (!in.allChannels) {
        result.from = std::clamp(RangeValue(in.from), 1, kMemoryChannels);
        result.to = std::clamp(RangeValue(in.to), 1, kMemoryChannels);
        // A reversed range is swapped, so "50" to "10" fills 10..50.
        if (result.to < result.from) std::swap(result.from, result.to);
    }
    const int from = result.from;
    const int to = result.to;

    if (in.clearOutside) {
        int i = 0;
        // i advances only past kept entries, and the bound is evaluated again on each pass.
        while (i < std::min<int>(doc.ChCount, kMaxChannelEntries)) {
            const int n = doc.Channels[static_cast<std::size_t>(i)].ChNum;
            // Numbers above 128 are never removed.
            if (n <= kMemoryChannels && (n < from || n > to)) {
                RemoveChannelAt(doc, i);
                ++result.removed;
            } else {
                ++i;
            }
        }
    }

    const ChannelEnv snapEnv{env.services, env.model, false};
    // Start and step are converted once; channel n gets the start plus or minus k steps, where k =
    // n - from.
    const long long rxStart = UnitsOf(in.rxStart, kUnitsPerMHz);
    const long long rxStep = UnitsOf(in.rxStep, kUnitsPerKHz);
    for (int n = from; n <= to; ++n) {
        const int k = n - from;
        auto index = FindChannel(doc, n);
        if (in.Selected(kBatchRxFreq)) {
            const std::string t = UnitsText(ClampToBand(env, Stepped(rxStart, rxStep, k, in.rxDecrease)));
            if (!index) {
                AppendChannel(doc, env.model, env.services.views, n, t);
                // The channel is looked up again after appending, and created counts only channels
                // found afterwards.
                index = FindChannel(doc, n);
                if (index) ++result.created;
            } else {
                doc.Channels[static_cast<std::size_t>(*index)].RxFreq = FreqToRecord(env.model, t);
            }
            if (index) SnapChannelToStep(doc.Channels[static_cast<std::size_t>(*index)], snapEnv);
        }
        // Without the receive frequency item no channel is created, so the other items apply only
        // to channels that already exist.
        if (!index) continue;
        FillChannel(doc.Channels[static_cast<std::size_t>(*index)], in, env, k);
    }

    // Deleted channels, new ones and scan skip all change which channels the
    // priority and work channel fields may name.
    if (result.removed > 0 || result.created > 0 || in.Selected(kBatchScanSkip))
        ReconcileChannelRefs(doc, env.services.views);
    return result;
}

}  // namespace kv
