/*
 * Normalises an entered FM frequency to a clamped, raster-aligned "%09.5f" text, turns that text
 * into the digit string a preset stores, and derives the shown text back from the stored digits.
 * StoreFmPreset runs these steps in order on one preset and then reconciles the channel references
 * of the whole document, so the FM work preset stays valid.
 */
#include "document/FmPresets.h"

#include <cmath>
#include <cstdio>

#include "document/Codecs.h"
#include "document/Document.h"

namespace kv {

std::string CheckRadioFre(std::string_view entered)
{
    if (entered.empty()) return {};
    // Text that does not parse keeps this start value, so it comes out as "076.00000".
    double mhz = kFmLowMHz;
    if (const auto value = ParseNumber(entered)) {
        if (*value < kFmLowMHz) mhz = kFmLowMHz;
        else if (*value > kFmHighMHz) mhz = kFmHighMHz;
        else mhz = StepRadio(*value);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%09.5f", mhz);
    return text;
}

double StepRadio(double mhz)
{
    // nearbyint rounds halves to even in the default rounding mode.
    auto c = static_cast<long long>(std::nearbyint(mhz * 100.0));
    // Works in hundredths of a MHz. For 87.63: c = 8763 and r = 3, so c = 8760 + 5 = 8765 and the
    // result is 87.65. For 87.62: r = 2, c = 8760 and the result is 87.60.
    const long long r = c % 5;
    c -= r;
    if (r > 2) c += 5;
    return static_cast<double>(c) / 100.0;
}

std::string GetSaveRadioFreData(std::string_view normalized)
{
    if (normalized.empty()) return {};
    if (!IsNumeric(normalized)) return "76";
    std::string text(normalized);
    // "087.50000" becomes "08750000", eight digits, which exactly fill the 8-byte Freq field.
    if (const auto point = text.find('.'); point != std::string::npos) text.erase(point, 1);
    return text;
}

std::string StoreFmPreset(const CoreServices& s, RadioDataRec& doc, const ModelState& model, int number,
                          std::string_view entered)
{
    if (number < 1 || number > kFmPresetCount) return {};
    FMChRec& preset = doc.FMChannels[static_cast<std::size_t>(number - 1)];
    const std::string normalized = CheckRadioFre(entered);
    preset.Empty = normalized.empty() ? 1 : 0;
    preset.Freq = GetSaveRadioFreData(normalized);
    // This runs after Empty and Freq are written, so the reconciliation sees the preset's new
    // state.
    ReconcileChannelRefs(doc, s.views);
    return FmPresetShown(s, model, preset);
}

std::string FmPresetShown(const CoreServices& s, const ModelState& model, const FMChRec& preset)
{
    if (preset.Empty != 0) return {};
    return FreqToDisplay(s, model, StripText(preset.Freq.Str()));
}

}  // namespace kv
