/*
 * Translates between the editor's document and a flat byte image of the radio's memory, in both
 * directions, and turns the radio-information image into its text record. DocumentToImage clears
 * the regions it owns, then writes channels, FM presets, test frequencies, model, settings, DTMF
 * codes and embedded messages. ImageToDocument reads the same places back in the same order and
 * rebuilds the channel list from nothing. Both directions share one address map, one bit-field
 * table and one code order, so a layout change made for one holds for the other. Frequencies
 * travel as step counts of 500 or 625 digit units, and digit strings as packed nibbles.
 */
#include "link/RadioImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "document/Bands.h"
#include "document/Codecs.h"
#include "link/MemoryMap.h"

namespace kv {

namespace {

using namespace memory_map;

// Indexes 167 and up are stored less 116, with a high-range flag kept beside them; 170, for
// example, is stored as 54. The smallest stored high value is therefore 51.
constexpr int kHighToneOffset = 116;  // tone indexes above 166 are stored less this
constexpr int kMinIdDigits = 3;
constexpr int kMaxIdDigits = 10;
constexpr int kMaxDtmfDigits = 16;
constexpr int kTotUnit = 15;
// The receive count has three bytes, so no count above 16777215 can be stored.
constexpr double kMaxStepCount = 0xFFFFFF;  // three bytes
constexpr long kMaxRxUnits = 99999999;        // the 8 digits of the record form
constexpr long kMaxOffsetUnits = 9999999;     // the 7 digits of the record form

std::uint8_t& At(RadioImage& image, int address) { return image[static_cast<std::size_t>(address)]; }
std::uint8_t At(const RadioImage& image, int address) { return image[static_cast<std::size_t>(address)]; }

// Digits of codes and BCD texts are hexadecimal nibbles; anything else is 0.
int NibbleOf(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

char HexDigit(int nibble) { return "0123456789ABCDEF"[nibble & 0xF]; }

// First digit in the high nibble; an odd count ends with a 0 nibble.
void StoreNibbles(RadioImage& image, int address, std::string_view digits)
{
    // For example, "123" becomes bytes 0x12, 0x30; a non-hex digit is stored as 0.
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = NibbleOf(digits[i]);
        const int low = i + 1 < digits.size() ? NibbleOf(digits[i + 1]) : 0;
        At(image, address + static_cast<int>(i / 2)) = static_cast<std::uint8_t>(high << 4 | low);
    }
}

std::string ReadNibbles(const RadioImage& image, int address, int count)
{
    std::string out;
    // Digit i comes from byte i/2, from the high nibble when i is even: count 3 over 0x12, 0x30
    // gives "123", and 0xFF bytes give F digits.
    for (int i = 0; i < count; ++i) {
        const std::uint8_t b = At(image, address + i / 2);
        out += HexDigit(i % 2 == 0 ? b >> 4 : b);
    }
    return out;
}

// Bit fields: a value is cut to its width so that it never spills into its neighbours.
void PutBits(std::uint8_t& byte, int value, int shift, int width)
{
    // The field is ORed in and never cleared, so the byte must already hold zeros there; value 5
    // in a 2-bit field, for example, adds only 1.
    const int mask = (1 << width) - 1;
    byte = static_cast<std::uint8_t>(byte | ((value & mask) << shift));
}

Integer GetBits(std::uint8_t byte, int shift, int width)
{
    return static_cast<Integer>((byte >> shift) & ((1 << width) - 1));
}

std::uint8_t LowByte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

bool BitSet(const RadioImage& image, int mapAddress, int index)
{
    // Bits go least significant first, so index 10 is bit 2 of the map's second byte. In the
    // present map a set bit means an empty channel.
    return (At(image, mapAddress + index / 8) >> (index % 8) & 1) != 0;
}

void ClearBit(RadioImage& image, int mapAddress, int index)
{
    At(image, mapAddress + index / 8) &= static_cast<std::uint8_t>(~(1u << (index % 8)));
}

// Text from the image up to the first byte that ends it, at most maxLen bytes.
template <class Image>
std::string ReadText(const Image& image, int address, int maxLen, bool stopAtNul)
{
    std::string out;
    for (int i = 0; i < maxLen; ++i) {
        const std::uint8_t b = image[static_cast<std::size_t>(address + i)];
        // 0xFF always ends the text, but NUL ends it only when stopAtNul is set, so a read without
        // it keeps embedded NULs.
        if (b == 0xFF || (stopAtNul && b == 0x00)) break;
        out += static_cast<char>(b);
    }
    return out;
}

// The text's bytes from address on, at most maxLen; the bytes after it are left as they are.
void WriteText(RadioImage& image, int address, std::string_view text, std::size_t maxLen)
{
    // No terminator is written, so a shorter text relies on the bytes already there to end it.
    const std::size_t n = std::min(text.size(), maxLen);
    for (std::size_t i = 0; i < n; ++i) At(image, address + static_cast<int>(i)) = static_cast<std::uint8_t>(text[i]);
}

std::string RightTrim(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return text;
}

std::string WithNul(const std::string& text) { return text + '\0'; }

std::string ZeroPadded(long value, int width)
{
    char buf[32];
    // For example, 600000 at width 7 gives "0600000"; a value with more digits than the width is
    // not cut.
    std::snprintf(buf, sizeof buf, "%0*ld", width, value);
    return buf;
}

int StepOf(bool step625) { return step625 ? 625 : 500; }

// Tone index to the stored byte and its high-range flag.
std::uint8_t ToneByte(int index, bool& highRange)
{
    highRange = index > 166;
    return LowByte(highRange ? index - kHighToneOffset : index);
}

Integer ToneIndex(std::uint8_t stored, bool highRange)
{
    // The flag alone is not enough: a stored value of 50 or less stays as it is.
    return static_cast<Integer>(highRange && stored > 50 ? stored + kHighToneOffset : stored);
}

void StoreCode(RadioImage& image, int address, const DTMFCodeRec& code)
{
    // A length outside 0..16 stores an empty code. The digits are padded with '0' or cut to the
    // length, so the count at byte 8 always matches them, and 16 digits fill bytes 0..7 exactly.
    const int count = code.Len >= 0 && code.Len <= kMaxDtmfDigits ? code.Len : 0;
    std::string digits = DtmfDigitsToRadio(StripText(code.Code.Str()));
    if (static_cast<int>(digits.size()) < count) digits.append(static_cast<std::size_t>(count) - digits.size(), '0');
    digits.resize(static_cast<std::size_t>(count));
    At(image, address + 8) = static_cast<std::uint8_t>(count);
    StoreNibbles(image, address, digits);
}

void ReadCode(const RadioImage& image, int address, DTMFCodeRec& code)
{
    int count = At(image, address + 8);
    // A count above 16, such as the 0xFF of an unwritten record, reads as an empty code.
    if (count > kMaxDtmfDigits) count = 0;
    code.Len = static_cast<Integer>(count);
    code.Code = WithNul(DtmfDigitsToDisplay(ReadNibbles(image, address, count)));
}

// The DTMF code records in image order: Bot, Eot, Stun, Kill, then Memory 0..15.
template <class Dtmf, class F>
void ForEachCode(Dtmf& dtmf, F&& f)
{
    // Both directions use this one order: Bot at 0x10C0, Eot at 0x10D0, Stun at 0x10E0, Kill at
    // 0x10F0, and memory i at 0x1100 + 16 i.
    f(kDtmfCodes + 0 * kRecord, dtmf.Bot);
    f(kDtmfCodes + 1 * kRecord, dtmf.Eot);
    f(kDtmfCodes + 2 * kRecord, dtmf.Stun);
    f(kDtmfCodes + 3 * kRecord, dtmf.Kill);
    for (int i = 0; i < kDtmfMemoryCount; ++i) f(kDtmfMemory + i * kRecord, dtmf.Memory[static_cast<std::size_t>(i)]);
}

// One bit field of the option and DTMF setting bytes.
struct BitField {
    int Address;
    int Shift;
    int Width;
    // The helpers below set exactly one of Opt and Dtmf, and the loops choose the record by
    // whichever one is non-null.
    Integer OptFeaturesRec::*Opt;
    Integer DTMFRec::*Dtmf;
};

constexpr BitField Opt(int address, int shift, int width, Integer OptFeaturesRec::*field)
{
    return {address, shift, width, field, nullptr};
}
constexpr BitField Dtmf(int address, int shift, int width, Integer DTMFRec::*field)
{
    return {address, shift, width, nullptr, field};
}

// Tot, BeepVolume, 0x120C and PF2Key have their own rules and are not in this table.
constexpr BitField kSettingBits[] = {
    Opt(0x1200, 4, 4, &OptFeaturesRec::SquelchLevel),
    Opt(0x1200, 0, 4, &OptFeaturesRec::FreqStep),
    Opt(0x1201, 0, 8, &OptFeaturesRec::PrioCh),
    Opt(0x1202, 6, 2, &OptFeaturesRec::ChDisplayMode),
    Opt(0x1202, 4, 2, &OptFeaturesRec::ScreenColor),
    Opt(0x1202, 2, 2, &OptFeaturesRec::Backlight),
    Opt(0x1202, 0, 2, &OptFeaturesRec::BatterySave),
    Opt(0x1203, 7, 1, &OptFeaturesRec::InitOp),
    Opt(0x1203, 4, 2, &OptFeaturesRec::VoicePrompt),
    Opt(0x1203, 3, 1, &OptFeaturesRec::KeyBeep),
    Opt(0x1204, 7, 1, &OptFeaturesRec::OptSpare22),
    Opt(0x1204, 6, 1, &OptFeaturesRec::VoxWithTone),
    Opt(0x1204, 4, 2, &OptFeaturesRec::PowerOnScreen),
    Opt(0x1204, 3, 1, &OptFeaturesRec::WiredClone),
    Opt(0x1204, 2, 1, &OptFeaturesRec::FactoryTest),
    Opt(0x1204, 1, 1, &OptFeaturesRec::WhisperFn),
    Opt(0x1204, 0, 1, &OptFeaturesRec::NoSigTailElim),
    Opt(0x1205, 7, 1, &OptFeaturesRec::RadioWorkMode),
    Opt(0x1205, 6, 1, &OptFeaturesRec::FMWorkMode),
    Opt(0x1205, 4, 2, &OptFeaturesRec::TailElimMode),
    Opt(0x1205, 3, 1, &OptFeaturesRec::FMRadio),
    Opt(0x1205, 2, 1, &OptFeaturesRec::OptExtra84),
    Opt(0x1205, 0, 2, &OptFeaturesRec::ScrambleFreq),
    Opt(0x1206, 0, 8, &OptFeaturesRec::WorkCh),
    Opt(0x1207, 0, 8, &OptFeaturesRec::FMWorkCh),
    Opt(0x1209, 7, 1, &OptFeaturesRec::AlarmKey),
    Opt(0x1209, 4, 2, &OptFeaturesRec::ScanPause),
    Opt(0x1209, 0, 4, &OptFeaturesRec::TotPreAlert),
    Opt(0x120A, 0, 8, &OptFeaturesRec::TotRekey),
    Opt(0x120B, 0, 8, &OptFeaturesRec::TotReset),
    Opt(0x120D, 4, 4, &OptFeaturesRec::VoxDelay),
    Opt(0x120D, 0, 4, &OptFeaturesRec::VoxLevel),
    Dtmf(0x1210, 0, 8, &DTMFRec::Rate),
    Dtmf(0x1211, 0, 8, &DTMFRec::FirstDigitTime),
    Dtmf(0x1212, 0, 8, &DTMFRec::FirstDigitDelay),
    Dtmf(0x1213, 0, 8, &DTMFRec::StarHashTime),
    Dtmf(0x1214, 0, 8, &DTMFRec::DKey),
    Dtmf(0x1215, 7, 1, &DTMFRec::Sidetone),
    Dtmf(0x1215, 6, 1, &DTMFRec::Signaling),
    Dtmf(0x1215, 4, 2, &DTMFRec::CallAlert),
    Dtmf(0x1215, 0, 2, &DTMFRec::AutoAnswer),
    Dtmf(0x1216, 4, 4, &DTMFRec::Separator),
    Dtmf(0x1216, 0, 4, &DTMFRec::GroupCode),
    Dtmf(0x1217, 0, 8, &DTMFRec::AutoResetTime),
};

constexpr int kBeepVolume = 0x1203;
constexpr int kTot = 0x1208;
constexpr int kPf1 = 0x120C;
constexpr int kPf2 = 0x120E;
constexpr std::uint8_t kPf1FixedRV450M = 0x14;

void SettingsToImage(RadioDataRec& doc, const ModelState& model, RadioImage& image)
{
    OptFeaturesRec& opt = doc.OptFeatures;
    for (const BitField& f : kSettingBits) {
        // SettingsFromImage walks the same table, so a field added to it is carried in both
        // directions.
        const int value = f.Opt ? opt.*f.Opt : doc.DTMF.*f.Dtmf;
        PutBits(At(image, f.Address), value, f.Shift, f.Width);
    }
    // BeepVolume is stored plus one in three bits, and Tot is stored times 15 in one byte; Tot 4,
    // for example, is stored as 60.
    PutBits(At(image, kBeepVolume), opt.BeepVolume + 1, 0, 3);
    At(image, kTot) = LowByte(opt.Tot * kTotUnit);
    // For the kModelRV450M model the PF1 byte is a fixed value whatever the document holds; other
    // models keep the long press in the high nibble and the short press in the low.
    if (StripText(model.ModelCode) == kModelRV450M) {
        At(image, kPf1) = kPf1FixedRV450M;
    } else {
        PutBits(At(image, kPf1), opt.PF1Long, 4, 4);
        PutBits(At(image, kPf1), opt.PF1Short, 0, 4);
    }
    At(image, kPf2) = LowByte(opt.PF2Key);

    std::string text = StripText(opt.PowerOnText.Str());
    // The text is padded with spaces or cut to exactly 12 bytes, so the field carries no
    // terminator.
    text.resize(12, ' ');
    WriteText(image, kPowerOnText, text, 12);
}

void SettingsFromImage(const RadioImage& image, RadioDataRec& doc)
{
    OptFeaturesRec& opt = doc.OptFeatures;
    for (const BitField& f : kSettingBits) {
        const Integer value = GetBits(At(image, f.Address), f.Shift, f.Width);
        if (f.Opt) opt.*f.Opt = value;
        else doc.DTMF.*f.Dtmf = value;
    }
    // This undoes the plus one of the write, so a stored 0 reads as -1.
    opt.BeepVolume = static_cast<Integer>(GetBits(At(image, kBeepVolume), 0, 3) - 1);
    // Rounded to the nearest; a remainder of 15 can never be a half.
    opt.Tot = static_cast<Integer>((At(image, kTot) + kTotUnit / 2) / kTotUnit);
    opt.PF1Long = GetBits(At(image, kPf1), 4, 4);
    opt.PF1Short = GetBits(At(image, kPf1), 0, 4);
    opt.PF2Key = GetBits(At(image, kPf2), 0, 1);

    std::string text;
    // All 12 bytes are taken as they are, with no stop at 0xFF or NUL.
    for (int i = 0; i < 12; ++i) text += static_cast<char>(At(image, kPowerOnText + i));
    opt.PowerOnText = text;
}

// Slot e of the test frequencies: 0..10 in the document, 11..15 kept beside it.
template <class State, class F>
void ForEachTestSlot(State& state, F&& f)
{
    // Slot numbers run on across both arrays, so slot e lives at kTestFreqs + 8 e in the image.
    for (int e = 0; e < kTestFreqCount; ++e) f(e, state.RadioData.TestFreqs[static_cast<std::size_t>(e)]);
    for (int e = 0; e < kExtraTestFreqCount; ++e)
        f(kTestFreqCount + e, state.ExtraTestFreqs[static_cast<std::size_t>(e)]);
}

void StoreTestFreq(RadioImage& image, int address, const std::string& text)
{
    // An empty text stores FFFFFFFF, four 0xFF bytes, which ReadTestFreq returns unchanged.
    const std::string t = StripText(text);
    StoreBcd(image, address, t.empty() ? "FFFFFFFF" : t);
}

std::string ReadTestFreq(const RadioImage& image, int address)
{
    const std::string t = ReadBcd(image, address);
    // An all-zero slot reads as the same empty marker.
    return t == "00000000" ? "FFFFFFFF" : t;
}

}  // namespace

void StoreBcd(RadioImage& image, int address, const std::string& digits)
{
    // Exactly eight digits are stored: longer text is cut, and shorter text is padded on the right
    // with '0', so "4391" stores 43 91 00 00.
    std::string t = digits.substr(0, 8);
    t.resize(8, '0');
    StoreNibbles(image, address, t);
}

std::string ReadBcd(const RadioImage& image, int address) { return ReadNibbles(image, address, 8); }

long RoundedQuotient(long numerator, long denominator)
{
    const long q = numerator / denominator;
    const long twice = 2 * (numerator % denominator);
    // Halves round to the even quotient, so 1250/500 gives 2 and 1750/500 gives 4; any larger
    // remainder rounds up.
    return twice > denominator || (twice == denominator && q % 2 != 0) ? q + 1 : q;
}

long StepCount(const std::string& digits, bool step625)
{
    const long step = StepOf(step625);
    const std::string t = StripText(digits);
    // Up to 15 plain digits take the exact integer path: "43912500" gives 87825 at step 500 and
    // 70260 at step 625.
    const bool plainDigits = !t.empty() && t.size() <= 15 &&
                             std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (plainDigits) return RoundedQuotient(std::stol(t), step);
    // Anything else has no count the radio could hold: checked before the
    // conversion, which is undefined out of range.
    const auto value = ParseNumber(t);
    if (!value) return 0;
    // nearbyint follows the current rounding mode, which by default sends halves to even as the
    // digit path does. A NaN fails the check below and gives 0 as well.
    const double count = std::nearbyint(*value / static_cast<double>(step));
    if (!(std::fabs(count) <= kMaxStepCount)) return 0;
    return static_cast<long>(count);
}

void PrepareImage(RadioImage& image) { image.fill(0xFF); }

void ChannelToImage(ChInfoRec& ch, const RadioDataRec& doc, RadioImage& image)
{
    // Only plain digits are a frequency the radio can be given.
    ch.Invalid = IsNoFreq(ch.RxFreq.Str()) || !IsRecordDigits(ch.RxFreq.Str()) ? 1 : 0;
    // Numbers 1..128 are memory channels, stored at record n-1 with a bit in each map. Any higher
    // number writes the single VFO record and its code at 0x0830.
    const int n = ch.ChNum;
    // A channel marked Invalid (the mark is set just above, in the document itself) or one
    // numbered below 1 leaves the image untouched.
    if (ch.Invalid != 0 || n < 1) return;
    const bool memory = n <= kMemoryChannels;

    if (memory) {
        ClearBit(image, kPresentMap, n - 1);
        // Clearing a present bit marks the channel as held; the scan bit stays set, meaning skip,
        // when ScanSkip is nonzero.
        if (ch.ScanSkip == 0) ClearBit(image, kScanMap, n - 1);
    }

    // Codes shorter than the radio's minimum are completed with zeros, as the
    // radio would read them back.
    const int c = memory ? kIdCodes + (n - 1) * kRecord : kVfoIdCode;
    // The code is cut to the length rule's digits, so the count always says how many were stored.
    std::string id = StripText(ch.IdCode.Str()).substr(0, static_cast<std::size_t>(IdLengthFor(doc.DTMF)));
    // For example, "12" is stored as 120 with count 3, and under a length rule of 5 "1234567" is
    // stored as 12345 with count 5.
    if (id.size() < kMinIdDigits) id.resize(kMinIdDigits, '0');
    StoreNibbles(image, c, id);
    At(image, c + 8) = static_cast<std::uint8_t>(id.size());

    // Step flags other than 0 and 1 are reset to 0 in the document as well.
    if (ch.RxStep625 > 1) ch.RxStep625 = 0;
    if (ch.TxStep625 > 1) ch.TxStep625 = 0;
    const bool rx625 = ch.RxStep625 != 0;
    const bool tx625 = ch.TxStep625 != 0;

    const int h = memory ? (n - 1) * kRecord : kVfoRecord;
    const long rxCount = StepCount(ch.RxFreq.Str(), rx625);
    // The count takes three bytes, most significant first: 87825 = 0x015711 gives 01 57 11.
    At(image, h + 0) = LowByte(static_cast<int>(rxCount >> 16));
    At(image, h + 1) = LowByte(static_cast<int>(rxCount >> 8));
    At(image, h + 2) = LowByte(static_cast<int>(rxCount));

    // The offset takes two bytes, most significant first, counted on the transmit step: "0600000"
    // at step 500 gives 1200, stored as 04 B0. An offset that is not record digits stores 0.
    const long offsetCount = IsRecordDigits(ch.Offset.Str()) ? StepCount(ch.Offset.Str(), tx625) : 0;
    At(image, h + 3) = LowByte(static_cast<int>(offsetCount >> 8));
    At(image, h + 4) = LowByte(static_cast<int>(offsetCount));

    bool rxHigh = false, txHigh = false;
    // The high-range flags go to bit 7 of byte 7 (receive) and of byte 8 (transmit).
    At(image, h + 5) = ToneByte(ch.RxTone, rxHigh);
    At(image, h + 6) = ToneByte(ch.TxTone, txHigh);

    std::uint8_t& b7 = At(image, h + 7);
    PutBits(b7, rxHigh ? 1 : 0, 7, 1);
    PutBits(b7, rx625 ? 1 : 0, 6, 1);
    PutBits(b7, tx625 ? 1 : 0, 5, 1);
    PutBits(b7, ch.Scramble, 4, 1);
    PutBits(b7, ch.BusyLock, 2, 2);
    PutBits(b7, ch.RevTalk, 1, 1);
    PutBits(b7, ch.TxInhibit, 0, 1);

    std::uint8_t& b8 = At(image, h + 8);
    PutBits(b8, txHigh ? 1 : 0, 7, 1);
    PutBits(b8, ch.Talkaround, 6, 1);
    PutBits(b8, ch.ShiftDir, 4, 2);
    PutBits(b8, ch.PttId, 2, 2);
    PutBits(b8, ch.Whisper, 1, 1);
    PutBits(b8, ch.SigRelation, 0, 1);

    std::uint8_t& b9 = At(image, h + 9);
    PutBits(b9, ch.Bandwidth, 6, 2);
    PutBits(b9, ch.OptSignal, 4, 2);
    PutBits(b9, ch.Compander, 3, 1);
    PutBits(b9, ch.Reverse, 2, 1);
    PutBits(b9, ch.TxPower, 0, 2);

    At(image, h + 10) = LowByte(ch.CallMem);
    // Only memory records carry a 5-byte name; bytes 11..15 of the VFO record keep the zeros
    // cleared earlier.
    if (memory) WriteText(image, h + 11, StripText(ch.ChName.Str()), 5);
}

void DocumentToImage(DocumentState& state, RadioImage& image)
{
    RadioDataRec& doc = state.RadioData;
    // The maps start all set, marking every channel absent and skipped until ChannelToImage clears
    // bits. The channel records and everything from 0x0820 up to 0x12E0 are zeroed so PutBits can
    // OR into them; bytes from 0x12E0 on keep what was there.
    std::fill(image.begin() + kPresentMap, image.begin() + kVfoRecord, 0xFF);
    std::fill(image.begin(), image.begin() + kPresentMap, 0x00);
    std::fill(image.begin() + kVfoRecord, image.begin() + 0x12E0, 0x00);

    // A count outside 0..kMaxChannelEntries is clamped, so a negative count writes no channel.
    const int count = std::clamp<int>(doc.ChCount, 0, kMaxChannelEntries);
    for (int i = 0; i < count; ++i) ChannelToImage(doc.Channels[static_cast<std::size_t>(i)], doc, image);

    // All FM presets start empty. A used preset clears its bit and stores 8 digits at 0x1060 + 4
    // i; one with no frequency text keeps four zero bytes.
    std::fill(image.begin() + kFmMap, image.begin() + kFmMap + kRecord, 0xFF);
    for (int i = 0; i < kFmPresetCount; ++i) {
        const FMChRec& preset = doc.FMChannels[static_cast<std::size_t>(i)];
        if (preset.Empty != 0) continue;
        ClearBit(image, kFmMap, i);
        const std::string freq = StripText(preset.Freq.Str());
        if (!freq.empty()) StoreBcd(image, kFmPresets + 4 * i, freq);
    }
    // The radio's FM frequency is not part of the document; it starts at 90.5 MHz.
    StoreBcd(image, kFmFrequency, "09050000");

    // Each slot is 8 bytes, Freq2 first and then Freq1.
    ForEachTestSlot(state, [&](int e, const TestFreqRec& pair) {
        StoreTestFreq(image, kTestFreqs + 8 * e, pair.Freq2.Str());
        StoreTestFreq(image, kTestFreqs + 8 * e + 4, pair.Freq1.Str());
    });

    StoreModel(state.Model, doc);
    // The 7 model bytes are zeroed first, so a shorter code ends in NUL. The band byte follows at
    // 0x12F7, and the firmware text is always V200.
    std::fill(image.begin() + kModelCode, image.begin() + kBandCode, 0x00);
    WriteText(image, kModelCode, StripText(doc.Model.ModelCode.Str()), 7);
    At(image, kBandCode) = LowByte(doc.Model.BandCode);
    WriteText(image, kFirmware, "V200", 4);

    SettingsToImage(doc, state.Model, image);
    ForEachCode(doc.DTMF, [&](int address, const DTMFCodeRec& code) { StoreCode(image, address, code); });
    // There are four 16-byte message lines. A full-length line has no terminator; a shorter one
    // ends in the zeros cleared above.
    for (int k = 0; k < 4; ++k)
        WriteText(image, kEmbMsg + k * kRecord, StripText(doc.EmbMsg.Line[static_cast<std::size_t>(k)].Str()), 16);
}

void ImageToChannel(const RadioImage& image, int a, RadioDataRec& doc)
{
    // Entries 0..127 are memory channels and entry 128 is the VFO; nothing is added once the
    // document holds kMaxChannelEntries entries.
    if (a < 0 || a > kMemoryChannels || doc.ChCount < 0 || doc.ChCount >= kMaxChannelEntries) return;
    const bool memory = a < kMemoryChannels;
    if (memory && BitSet(image, kPresentMap, a)) return;

    // A value that does not fit its field or lies outside the radio's band
    // comes in as no frequency: cutting it would give another, valid-looking one.
    const int h = memory ? a * kRecord : kVfoRecord;
    const BandRange band = BandLimits(BandTextOf(At(image, kBandCode)));
    // When the band has a positive upper limit, a value must also lie inside the band scaled to
    // digit units by 100000, so a limit of 400 becomes 40000000. Without such a band, only the
    // field's digit limit applies.
    const auto fits = [&](long units, long max) {
        if (units > max) return false;
        return band.High <= 0 || (units >= std::lround(band.Low * 100000) && units <= std::lround(band.High * 100000));
    };
    const long rxCount = static_cast<long>(At(image, h)) << 16 | At(image, h + 1) << 8 | At(image, h + 2);
    const long offsetCount = static_cast<long>(At(image, h + 3)) << 8 | At(image, h + 4);
    // For example, bytes 01 57 11 at step 500 give 43912500 units.
    const long rxUnits = rxCount * StepOf(GetBits(At(image, h + 7), 6, 1) != 0);
    const long offsetUnits = offsetCount * StepOf(GetBits(At(image, h + 7), 5, 1) != 0);
    const bool rxFits = fits(rxUnits, kMaxRxUnits);
    // A memory channel outside the limits is dropped, while the VFO is still added with its
    // receive frequency read as FFFFFFFF.
    if (memory && !rxFits) return;  // a memory channel without a frequency is no channel

    // The entry keeps what the image does not carry (Spare54).
    ChInfoRec& ch = doc.Channels[static_cast<std::size_t>(doc.ChCount)];
    // Each entry is appended at ChCount, so channels come in ascending number with the VFO last.
    ++doc.ChCount;
    ch.ScanSkip = memory && BitSet(image, kScanMap, a) ? 1 : 0;
    ch.Invalid = 0;
    ch.ChNum = static_cast<Integer>(a + 1);

    const int c = memory ? kIdCodes + a * kRecord : kVfoIdCode;
    int idCount = At(image, c + 8);
    // A digit count outside 3..10 is read as 3, and digits that are not all numeric, such as the
    // F's of 0xFF bytes, are read as 000.
    if (idCount < kMinIdDigits || idCount > kMaxIdDigits) idCount = kMinIdDigits;
    std::string id = ReadNibbles(image, c, idCount);
    if (!IsNumeric(id)) id = "000";
    ch.IdCode = WithNul(id);

    const std::uint8_t b7 = At(image, h + 7), b8 = At(image, h + 8), b9 = At(image, h + 9);
    ch.RxTone = ToneIndex(At(image, h + 5), GetBits(b7, 7, 1) != 0);
    ch.RxStep625 = GetBits(b7, 6, 1);
    ch.TxStep625 = GetBits(b7, 5, 1);
    ch.Scramble = GetBits(b7, 4, 1);
    ch.BusyLock = GetBits(b7, 2, 2);
    ch.RevTalk = GetBits(b7, 1, 1);
    ch.TxInhibit = GetBits(b7, 0, 1);
    ch.TxTone = ToneIndex(At(image, h + 6), GetBits(b8, 7, 1) != 0);
    ch.Talkaround = GetBits(b8, 6, 1);
    const Integer shift = GetBits(b8, 4, 2);
    // A stored shift value of 3 reads as 0.
    ch.ShiftDir = static_cast<Byte>(shift > 2 ? 0 : shift);
    ch.PttId = GetBits(b8, 2, 2);
    ch.Whisper = GetBits(b8, 1, 1);
    ch.SigRelation = GetBits(b8, 0, 1);
    ch.Bandwidth = GetBits(b9, 6, 2);
    ch.OptSignal = GetBits(b9, 4, 2);
    ch.Compander = GetBits(b9, 3, 1);
    ch.Reverse = GetBits(b9, 2, 1);
    ch.TxPower = GetBits(b9, 0, 2);
    ch.CallMem = At(image, h + 10);

    ch.RxFreq = rxFits ? ZeroPadded(rxUnits, 8) : "FFFFFFFF";
    const long txUnits = ch.ShiftDir == 1 ? rxUnits - offsetUnits : ch.ShiftDir == 2 ? rxUnits + offsetUnits : rxUnits;
    // Shift 1 subtracts the offset and shift 2 adds it. An offset beyond 7 digits, or a transmit
    // frequency outside the limits, clears both the offset and the shift.
    if (offsetUnits > kMaxOffsetUnits || (ch.ShiftDir != 0 && !fits(txUnits, kMaxRxUnits))) {
        ch.Offset = "0000000";
        ch.ShiftDir = 0;
    } else {
        ch.Offset = ZeroPadded(offsetUnits, 7);
    }

    // The VFO has no name: the bytes of the entry it lands in are not its own.
    ch.ChName = memory ? ReadText(image, h + 11, 5, true) : std::string();
}

void ImageToDocument(const RadioImage& image, DocumentState& state, CapabilityFlags& flags, ViewNotifier& views)
{
    RadioDataRec& doc = state.RadioData;
    // The channel list is rebuilt from empty, taking entries 0..128 in order.
    doc.ChCount = 0;
    for (int a = 0; a <= kMemoryChannels; ++a) ImageToChannel(image, a, doc);

    for (int i = 0; i < kFmPresetCount; ++i) {
        FMChRec& preset = doc.FMChannels[static_cast<std::size_t>(i)];
        preset.Empty = BitSet(image, kFmMap, i) ? 1 : 0;
        // Every preset takes its stored digits whether used or not; only the map bit says whether
        // it is used.
        preset.Freq = ReadBcd(image, kFmPresets + 4 * i);
    }

    ForEachTestSlot(state, [&](int e, TestFreqRec& pair) {
        pair.Freq2 = ReadTestFreq(image, kTestFreqs + 8 * e);
        pair.Freq1 = ReadTestFreq(image, kTestFreqs + 8 * e + 4);
    });

    const std::string model = ReadText(image, kModelCode, 7, true);
    // A 7-character code fills the field and gets no NUL; a shorter one gets one.
    doc.Model.ModelCode = model.size() < 7 ? WithNul(model) : model;
    doc.Model.BandCode = At(image, kBandCode);
    ApplyModel(doc.Model, state.Model, &state.RadioInfo);

    SettingsFromImage(image, doc);
    ForEachCode(doc.DTMF, [&](int address, DTMFCodeRec& code) { ReadCode(image, address, code); });
    for (int k = 0; k < 4; ++k)
        doc.EmbMsg.Line[static_cast<std::size_t>(k)] = StripText(ReadText(image, kEmbMsg + k * kRecord, 16, false));

    MergeCapabilityBits(flags, At(image, kCapabilities));
    // The codes just read were made for the radio's own signalling: they take
    // its length once, here, so the code and its count agree on the next write.
    const Integer idLen = IdLengthFor(doc.DTMF);
    // For example, under a length rule of 5 a read code 1234567 becomes 12345; shorter codes stay
    // as they are.
    for (int i = 0; i < doc.ChCount; ++i) {
        ChInfoRec& ch = doc.Channels[static_cast<std::size_t>(i)];
        ch.IdLen = idLen;
        const std::string id = StripText(ch.IdCode.Str());
        if (static_cast<int>(id.size()) > idLen) ch.IdCode = WithNul(id.substr(0, static_cast<std::size_t>(idLen)));
    }
    ApplyIdLengthRule(doc, views);
}

void InfoImageToRecord(const RadioInfoImage& info, RadioInfoRec& rec)
{
    // Each field stops at 0xFF or NUL within its length, loses trailing spaces and tabs, and gets
    // a NUL; the 0x060 field spans 96 bytes, up to 0x0BF.
    auto text = [&](int offset, int length) { return WithNul(RightTrim(ReadText(info, offset, length, true))); };
    rec.InfoText00 = text(0x000, 4);
    rec.InfoText10 = text(0x010, 8);
    rec.InfoText20 = text(0x020, 4);
    rec.InfoText30 = text(0x030, 16);
    rec.InfoText40 = text(0x040, 16);
    rec.InfoText50 = text(0x050, 16);
    rec.InfoText60 = text(0x060, 96);
    rec.InfoText1C0 = text(0x1C0, 16);
    rec.InfoText1D0 = text(0x1D0, 16);
    rec.InfoText1E0 = text(0x1E0, 16);
    rec.InfoText1F0 = text(0x1F0, 16);
}

}  // namespace kv
