#pragma once
// The twenty FM broadcast presets: the entered frequency normalised to the
// 76..108 MHz range on the 50 kHz raster, and its stored digits.
#include <string>
#include <string_view>

#include "document/Bands.h"
#include "document/RadioData.h"
#include "settings/Services.h"

namespace kv {

constexpr double kFmLowMHz = 76.0;
constexpr double kFmHighMHz = 108.0;
constexpr int kFmEditLength = 6;   // characters the preset editor takes

// Entered text to "000.00000": empty stays empty, a non-number becomes 76,
// values are clamped to 76..108 and put on the 50 kHz raster.
std::string CheckRadioFre(std::string_view entered);
// Rounds MHz to the nearest 50 kHz (hundredths rounded half to even first).
double StepRadio(double mhz);
// Normalised text to the stored digits: the point removed ("087.50000" gives
// "08750000"); empty stays empty, a non-number gives "76".
std::string GetSaveRadioFreData(std::string_view normalized);

// Stores an entered text into preset number (1..20) and keeps the FM work
// preset of the options valid; gives the text the preset shows now.
std::string StoreFmPreset(const CoreServices& s, RadioDataRec& doc, const ModelState& model, int number,
                          std::string_view entered);
// The text a preset shows: empty for an empty slot, else MHz with five decimals.
std::string FmPresetShown(const CoreServices& s, const ModelState& model, const FMChRec& preset);

}  // namespace kv
