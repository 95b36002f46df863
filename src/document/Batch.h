#pragma once
// The batch generator: fills a range of memory channels from start values,
// steps, random draws and fixed choices. The corrections and normalisation of
// its window's inputs live here too, so the window and the command line make
// the same channels from the same inputs.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "document/Bands.h"
#include "document/Document.h"
#include "settings/Services.h"
#include "settings/SettingsFiles.h"

namespace kv {

// The batch items, in the order of BatchFun.ini.
enum BatchItem : int {
    kBatchRxFreq = 0,
    kBatchTxFreq = 1,
    kBatchRxTone = 2,
    kBatchTxTone = 3,
    kBatchName = 4,
    kBatchIdCode = 5,
    kBatchPower = 6,        // items 6..13 are list positions: BatchInput::lists
    kBatchOptSignal = 7,
    kBatchPttId = 8,
    kBatchBandwidth = 9,
    kBatchBusyLock = 10,
    kBatchRevTalk = 11,
    kBatchCallMem = 12,
    kBatchSigRelation = 13,
    kBatchScanSkip = 14,    // items 14..20 are on/off values: BatchInput::checks
    kBatchScramble = 15,
    kBatchTxInhibit = 16,
    kBatchTalkaround = 17,
    kBatchReverse = 18,
    kBatchWhisper = 19,
    kBatchCompander = 20,
};
constexpr int kBatchFirstList = kBatchPower;
constexpr int kBatchListCount = 8;
constexpr int kBatchFirstCheck = kBatchScanSkip;
constexpr int kBatchCheckCount = 7;

enum class BatchTxMode { SameAsRx, Offset, Start };
enum class BatchNameMode { Fixed, Numbered };

struct BatchTone {
    int start = 0;                 // tone list position
    std::string interval = "0";
    bool decrease = false;
    bool random = false;
};

// The window's inputs, as texts where the window has a text box.
struct BatchInput {
    bool allChannels = true;
    std::string from = "1", to = "128";
    bool clearOutside = false;
    BatchItemFlags items{};

    std::string rxStart, rxStep = "0";     // MHz, kHz
    bool rxDecrease = false;

    BatchTxMode txMode = BatchTxMode::SameAsRx;
    std::string txOffset = "0.00000";      // MHz
    int txOffsetDir = 2;                   // 2 plus, 1 minus, 0 neither chosen
    std::string txStart, txStep = "0";
    bool txDecrease = false;

    BatchTone rxTone;
    BatchTone txTone;
    bool txToneSameAsRx = true;

    BatchNameMode nameMode = BatchNameMode::Fixed;
    std::string nameText, nameStart = "0", nameStep = "0";
    bool nameDecrease = false;

    std::string idStart = "000", idInterval = "0";
    bool idDecrease = false;

    // Items 6..13 in order: list positions, except the call memory, which is
    // the memory number (0 for none).
    std::array<int, kBatchListCount> lists{};
    // Items 14..20 in order: 0 or 1.
    std::array<int, kBatchCheckCount> checks{};

    bool Selected(int item) const { return items[static_cast<std::size_t>(item)] != 0; }
};

// A uniform value in [0, 1).
using BatchRandom = std::function<double()>;
BatchRandom MakeBatchRandom(std::uint64_t seed);
// Seeded from the clock: a new sequence at every Apply.
BatchRandom MakeClockBatchRandom();

struct BatchEnv {
    const CoreServices& services;
    const ModelState& model;
    BatchRandom random;
};

struct BatchResult {
    int from = 1, to = 128;
    int created = 0;
    int removed = 0;
};

// Normalises the selected items' inputs (written back into input), clears
// the channels outside the range when asked, then fills channels from..to.
// The VFO entry is never touched; nothing is asked or reported. The option
// fields that name channels are reconciled once afterwards when channels
// came or went or scan skip was set.
BatchResult ApplyBatch(RadioDataRec& doc, BatchInput& input, const BatchEnv& env);
// The normalisation step of ApplyBatch on its own.
void NormalizeBatchInput(BatchInput& input, const CoreServices& services, const ModelState& model);

// ---- the input rules of the window ----------------------------------------

// data when it is a number, else def.
std::string DefaultData(const std::string& data, const std::string& def);
// A frequency (MHz) moved down onto the band's 5 kHz raster unless it lies
// on the 5 kHz or the 6.25 kHz raster counted from the band's low limit.
double StepDataFre(double mhz, const ModelState& model);
// An offset text (MHz) snapped the same way, counted from 0: "#0.00000".
std::string StepDataFree(const std::string& offsetMhz);
// A step text (kHz) snapped the same way: the shortest decimal text ("7" -> "5").
std::string StepData(const std::string& stepKhz);

// Corrections while typing: a range number is 1..128 ("300" -> "128",
// "" and "0" -> "1"); a step above 1000 kHz is "1000".
std::string CorrectRangeText(const std::string& text);
std::string CorrectStepText(const std::string& text);

// Normalisation of single inputs when they are left.
std::string NormalizeStartFreq(const CoreServices& services, const ModelState& model, const std::string& text);
std::string NormalizeNumberStep(const std::string& step, const std::string& start);
std::string NormalizeStartId(const std::string& text);
std::string NormalizeIdInterval(const std::string& interval, const std::string& startId);

}  // namespace kv
