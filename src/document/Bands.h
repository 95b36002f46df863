#pragma once
// Models and bands: the model codes with their display names, the band codes
// with their band texts, and the current model and band of the run.
#include <array>
#include <string>
#include <string_view>

#include "document/RadioData.h"

namespace kv {

struct RadioInfoRec;

inline constexpr std::string_view kModelRV450M = "RV450M";   // shown as KV-720
inline constexpr std::string_view kModelRV450 = "RV450";     // shown as KV-720M

struct BandEntry {
    int Code;
    std::string_view Text;
};
// The 17 bands in the order of the model dialog's list.
extern const std::array<BandEntry, 17> kBands;

// The current model and band, held for the whole run.
struct ModelState {
    std::string ModelCode{kModelRV450M};
    std::string BandText = "420 - 490 MHz";
    double BandLow = 420;
    double BandHigh = 490;
};

struct BandRange {
    double Low = 0;
    double High = 0;
};

// Low = number value of the first 3 characters, high = that of the 3
// characters from the 7th ("400 - 470 MHz" gives 400 and 470).
BandRange BandLimits(std::string_view bandText);
void SetBandLimits(ModelState& model);
std::string BandTextOf(int code);          // empty for an unlisted code
int BandCodeOf(std::string_view bandText); // 0 for an unlisted text
int BandGroupOf(int code);                 // code / 8
std::string ModelCodeOf(std::string_view displayName);
std::string ModelNameOf(std::string_view modelCode);

// Current model and band into the document's model record.
void StoreModel(const ModelState& model, RadioDataRec& doc);
// A model record becomes the current model and band; the radio information
// record follows (info may be null).
void ApplyModel(const ModelInfoRec& rec, ModelState& model, RadioInfoRec* info);

}  // namespace kv
