/*
 * Declares the records of one radio's document. Each record carries a kIsRecord marker, defaulted
 * equality and a VisitFields template that names its fields in storage order. Self is a template
 * parameter, so one list serves both const walks (packing) and mutable walks (unpacking). Walkers
 * use FieldRecord to descend into sub-records and IsStdArray to repeat over arrays, and treat
 * Integer, Byte and FixedText as leaves. RadioDataRec holds the channels, FM presets, test
 * frequencies, model, options, DTMF settings and message, in that order.
 */
#pragma once
// The document of one radio: RadioDataRec and its sub-records, with the packed
// file form of 10860 bytes. Every record lists its fields once, in storage
// order, through VisitFields; packing, unpacking and the JSON form all walk
// that list, so a field cannot be forgotten by one of them.
#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "document/FixedText.h"

namespace kv {

using Integer = std::int16_t;
using Byte = std::uint8_t;

// Any type with a member named kIsRecord qualifies, whatever its value.
template <class T>
concept FieldRecord = requires { T::kIsRecord; };

// A fixed-length array of fields, walked element by element.
template <class T>
struct IsStdArray : std::false_type {};
template <class T, std::size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};

constexpr int kMaxChannelEntries = 129;
constexpr int kVfoChannel = 129;
constexpr int kFmPresetCount = 20;
constexpr int kTestFreqCount = 11;
constexpr int kDtmfMemoryCount = 16;
// This is the sum of the field sizes, counting Integer as 2 bytes, Byte as 1 and FixedText<N> as
// N: 2+2+8+1+7+19×2+5+10+2+2 = 77.
constexpr std::size_t kChInfoRecSize = 77;
// Worked sum: 4 + 2 + 129×77 (9933) + 20×10 (200) + 11×16 (176) + 9 + 88 + 384 + 64 = 10860, so
// the packed form has no padding between fields.
constexpr std::size_t kRadioDataRecSize = 10860;

// The order of calls in VisitFields, not the order of declaration, sets the byte layout. A new
// field must be declared and listed, or it is neither packed nor read.
struct ChInfoRec {
    static constexpr bool kIsRecord = true;
    bool operator==(const ChInfoRec&) const = default;
    Integer ChNum = 0;
    Integer Invalid = 0;
    FixedText<8> RxFreq;
    Byte ShiftDir = 0;
    FixedText<7> Offset;
    // Nineteen 2-byte fields, 38 bytes of the 77.
    Integer RxTone = 0, TxTone = 0, RxStep625 = 0, TxStep625 = 0, Scramble = 0, BusyLock = 0,
            RevTalk = 0, TxInhibit = 0, Talkaround = 0, Spare54 = 0, PttId = 0, Whisper = 0,
            Bandwidth = 0, OptSignal = 0, Compander = 0, Reverse = 0, TxPower = 0, CallMem = 0,
            ScanSkip = 0;
    FixedText<5> ChName;
    FixedText<10> IdCode;
    Integer IdLen = 0;
    Integer SigRelation = 0;

    template <class Self, class V>
    static void VisitFields(Self& s, V& v)
    {
        v("ChNum", s.ChNum); v("Invalid", s.Invalid); v("RxFreq", s.RxFreq);
        v("ShiftDir", s.ShiftDir); v("Offset", s.Offset);
        v("RxTone", s.RxTone); v("TxTone", s.TxTone); v("RxStep625", s.RxStep625);
        v("TxStep625", s.TxStep625); v("Scramble", s.Scramble); v("BusyLock", s.BusyLock);
        v("RevTalk", s.RevTalk); v("TxInhibit", s.TxInhibit); v("Talkaround", s.Talkaround);
        v("Spare54", s.Spare54); v("PttId", s.PttId); v("Whisper", s.Whisper);
        v("Bandwidth", s.Bandwidth); v("OptSignal", s.OptSignal); v("Compander", s.Compander);
        v("Reverse", s.Reverse); v("TxPower", s.TxPower); v("CallMem", s.CallMem);
        v("ScanSkip", s.ScanSkip); v("ChName", s.ChName); v("IdCode", s.IdCode);
        v("IdLen", s.IdLen); v("SigRelation", s.SigRelation);
    }
};

struct FMChRec {
    static constexpr bool kIsRecord = true;
    bool operator==(const FMChRec&) const = default;
    // Starts as 1, so a default preset is an empty slot that FmPresetShown shows as blank text.
    Integer Empty = 1;
    // Holds the frequency digits without a point, e.g. "08750000" for 87.5 MHz.
    FixedText<8> Freq;
    template <class Self, class V>
    static void VisitFields(Self& s, V& v) { v("Empty", s.Empty); v("Freq", s.Freq); }
};

struct TestFreqRec {
    static constexpr bool kIsRecord = true;
    bool operator==(const TestFreqRec&) const = default;
    FixedText<8> Freq1;
    FixedText<8> Freq2;
    template <class Self, class V>
    static void VisitFields(Self& s, V& v) { v("Freq1", s.Freq1); v("Freq2", s.Freq2); }
};

struct ModelInfoRec {
    static constexpr bool kIsRecord = true;
    bool operator==(const ModelInfoRec&) const = default;
    FixedText<7> ModelCode;
    Integer BandCode = 0;
    template <class Self, class V>
    static void VisitFields(Self& s, V& v) { v("ModelCode", s.ModelCode); v("BandCode", s.BandCode); }
};

struct OptFeaturesRec {
    static constexpr bool kIsRecord = true;
    bool operator==(const OptFeaturesRec&) const = default;
    Integer FreqStep = 0, SquelchLevel = 0, PrioCh = 0, ChDisplayMode = 0, ScreenColor = 0,
            Backlight = 0, BatterySave = 0, TailElimMode = 0, VoicePrompt = 0, KeyBeep = 0,
            BeepVolume = 0, OptSpare22 = 0, VoxWithTone = 0, PowerOnScreen = 0, WiredClone = 0,
            FactoryTest = 0, WhisperFn = 0, NoSigTailElim = 0, RadioWorkMode = 0, FMWorkMode = 0,
            ScanMode = 0, FMRadio = 0, ScrambleFreq = 0, WorkCh = 0, FMWorkCh = 0, Tot = 0,
            ScanPause = 0, TotPreAlert = 0, TotRekey = 0, TotReset = 0, PF1Long = 0, PF1Short = 0,
            VoxLevel = 0, VoxDelay = 0, PF2Key = 0, InitOp = 0;
    FixedText<12> PowerOnText;
    Integer OptExtra84 = 0;
    Integer AlarmKey = 0;

    template <class Self, class V>
    static void VisitFields(Self& s, V& v)
    {
        v("FreqStep", s.FreqStep); v("SquelchLevel", s.SquelchLevel); v("PrioCh", s.PrioCh);
        v("ChDisplayMode", s.ChDisplayMode); v("ScreenColor", s.ScreenColor);
        v("Backlight", s.Backlight); v("BatterySave", s.BatterySave);
        v("TailElimMode", s.TailElimMode); v("VoicePrompt", s.VoicePrompt); v("KeyBeep", s.KeyBeep);
        v("BeepVolume", s.BeepVolume); v("OptSpare22", s.OptSpare22);
        v("VoxWithTone", s.VoxWithTone); v("PowerOnScreen", s.PowerOnScreen);
        v("WiredClone", s.WiredClone); v("FactoryTest", s.FactoryTest); v("WhisperFn", s.WhisperFn);
        v("NoSigTailElim", s.NoSigTailElim); v("RadioWorkMode", s.RadioWorkMode);
        v("FMWorkMode", s.FMWorkMode); v("ScanMode", s.ScanMode); v("FMRadio", s.FMRadio);
        v("ScrambleFreq", s.ScrambleFreq); v("WorkCh", s.WorkCh); v("FMWorkCh", s.FMWorkCh);
        v("Tot", s.Tot); v("ScanPause", s.ScanPause); v("TotPreAlert", s.TotPreAlert);
        v("TotRekey", s.TotRekey); v("TotReset", s.TotReset); v("PF1Long", s.PF1Long);
        v("PF1Short", s.PF1Short); v("VoxLevel", s.VoxLevel); v("VoxDelay", s.VoxDelay);
        v("PF2Key", s.PF2Key); v("InitOp", s.InitOp); v("PowerOnText", s.PowerOnText);
        v("OptExtra84", s.OptExtra84); v("AlarmKey", s.AlarmKey);
    }
};

struct DTMFCodeRec {
    static constexpr bool kIsRecord = true;
    bool operator==(const DTMFCodeRec&) const = default;
    // The number of used characters of Code. A value outside 0..16 is shown as empty but kept as
    // it is.
    Integer Len = 0;
    FixedText<16> Code;
    template <class Self, class V>
    static void VisitFields(Self& s, V& v) { v("Len", s.Len); v("Code", s.Code); }
};

struct DTMFRec {
    static constexpr bool kIsRecord = true;
    bool operator==(const DTMFRec&) const = default;
    // Twelve 2-byte settings. Sidetone is packed but has no list in the DTMF view's table.
    Integer Rate = 0, FirstDigitTime = 0, FirstDigitDelay = 0, StarHashTime = 0, DKey = 0,
            Sidetone = 0, Signaling = 0, CallAlert = 0, AutoAnswer = 0, Separator = 0,
            GroupCode = 0, AutoResetTime = 0;
    DTMFCodeRec Bot, Eot, Stun, Kill;
    // Sixteen code records of 18 bytes each, walked as an array after the four named codes.
    std::array<DTMFCodeRec, kDtmfMemoryCount> Memory{};

    template <class Self, class V>
    static void VisitFields(Self& s, V& v)
    {
        v("Rate", s.Rate); v("FirstDigitTime", s.FirstDigitTime);
        v("FirstDigitDelay", s.FirstDigitDelay); v("StarHashTime", s.StarHashTime);
        v("DKey", s.DKey); v("Sidetone", s.Sidetone); v("Signaling", s.Signaling);
        v("CallAlert", s.CallAlert); v("AutoAnswer", s.AutoAnswer); v("Separator", s.Separator);
        v("GroupCode", s.GroupCode); v("AutoResetTime", s.AutoResetTime);
        v("Bot", s.Bot); v("Eot", s.Eot); v("Stun", s.Stun); v("Kill", s.Kill);
        v("Memory", s.Memory);
    }
};

struct EmbMsgRec {
    static constexpr bool kIsRecord = true;
    bool operator==(const EmbMsgRec&) const = default;
    std::array<FixedText<16>, 4> Line{};
    template <class Self, class V>
    static void VisitFields(Self& s, V& v) { v("Line", s.Line); }
};

struct RadioDataRec {
    static constexpr bool kIsRecord = true;
    bool operator==(const RadioDataRec&) const = default;
    // Exactly four characters, so the default tag fills the field with no padding.
    FixedText<4> FileTag{"V200"};
    Integer ChCount = 0;
    // All 129 entries are packed whatever ChCount holds, which keeps the file size fixed.
    std::array<ChInfoRec, kMaxChannelEntries> Channels{};
    std::array<FMChRec, kFmPresetCount> FMChannels{};
    std::array<TestFreqRec, kTestFreqCount> TestFreqs{};
    ModelInfoRec Model;
    OptFeaturesRec OptFeatures;
    DTMFRec DTMF;
    EmbMsgRec EmbMsg;

    template <class Self, class V>
    static void VisitFields(Self& s, V& v)
    {
        // This order is the file layout: moving a call changes where every later field lands in
        // the 10860 bytes.
        v("FileTag", s.FileTag); v("ChCount", s.ChCount); v("Channels", s.Channels);
        v("FMChannels", s.FMChannels); v("TestFreqs", s.TestFreqs); v("Model", s.Model);
        v("OptFeatures", s.OptFeatures); v("DTMF", s.DTMF); v("EmbMsg", s.EmbMsg);
    }
};

// The packed file form. PackRecord always gives exactly kRadioDataRecSize
// bytes; UnpackRecord reads the first kRadioDataRecSize bytes (missing bytes
// read as zero; callers refuse short files before).
std::vector<std::uint8_t> PackRecord(const RadioDataRec& rec);
void UnpackRecord(const std::uint8_t* data, std::size_t size, RadioDataRec& rec);
std::vector<std::uint8_t> PackChannel(const ChInfoRec& ch);

}  // namespace kv
