/*
 * Translates between band codes and band texts through kBands, and between model codes and display
 * names, and keeps a ModelState's numeric band limits in line with its band text. StoreModel
 * writes the current state into the document's model record as codes. ApplyModel reads a record
 * back into text form, then recomputes BandLow and BandHigh from that text.
 */
#include "document/Bands.h"

#include "document/Codecs.h"
#include "document/RadioInfo.h"

namespace kv {

// Codes are not contiguous (15 and 17 to 31 are absent), so every lookup scans the table instead
// of indexing it.
const std::array<BandEntry, 17> kBands = {{
    {0, "400 - 470 MHz"},  {1, "420 - 490 MHz"},  {2, "400 - 440 MHz"},  {3, "440 - 512 MHz"},
    {4, "400 - 450 MHz"},  {5, "430 - 432 MHz"},  {6, "430 - 440 MHz"},  {7, "430 - 470 MHz"},
    {8, "136 - 174 MHz"},  {9, "136 - 150 MHz"},  {10, "150 - 174 MHz"}, {11, "136 - 145 MHz"},
    {12, "145 - 174 MHz"}, {13, "144 - 146 MHz"}, {14, "144 - 148 MHz"}, {16, "350 - 390 MHz"},
    {32, "450 - 520 MHz"},
}};

namespace {

constexpr std::string_view kNameRV450M = "KV-720";
constexpr std::string_view kNameRV450 = "KV-720M";

// The number value of a piece of the band text; a piece that is no number counts 0.
double PieceValue(std::string_view text, std::size_t pos, std::size_t len)
{
    // Guards substr, which throws for a start past the end; an empty or short text gives 0 for the
    // missing piece.
    if (pos >= text.size()) return 0;
    return ParseNumber(text.substr(pos, len)).value_or(0);
}

}  // namespace

BandRange BandLimits(std::string_view bandText)
{
    return BandRange{PieceValue(bandText, 0, 3), PieceValue(bandText, 6, 3)};
}

void SetBandLimits(ModelState& model)
{
    const BandRange r = BandLimits(model.BandText);
    model.BandLow = r.Low;
    model.BandHigh = r.High;
}

std::string BandTextOf(int code)
{
    for (const auto& b : kBands)
        if (b.Code == code) return std::string(b.Text);
    return {};
}

int BandCodeOf(std::string_view bandText)
{
    for (const auto& b : kBands)
        if (b.Text == bandText) return b.Code;
    // 0 is also the code of "400 - 470 MHz", so an unlisted text is stored as that band.
    return 0;
}

// Codes 0 to 7 give 0, 8 to 14 give 1, 16 gives 2 and 32 gives 4.
int BandGroupOf(int code) { return code / 8; }

std::string ModelCodeOf(std::string_view displayName)
{
    std::string name = StripText(displayName);
    if (name == kNameRV450) return std::string(kModelRV450);
    if (name == kNameRV450M) return std::string(kModelRV450M);
    return name;
}

std::string ModelNameOf(std::string_view modelCode)
{
    std::string code = StripText(modelCode);
    if (code == kModelRV450M) return std::string(kNameRV450M);
    if (code == kModelRV450) return std::string(kNameRV450);
    return code;
}

void StoreModel(const ModelState& model, RadioDataRec& doc)
{
    doc.Model.ModelCode = model.ModelCode;
    doc.Model.BandCode = static_cast<Integer>(BandCodeOf(model.BandText));
}

void ApplyModel(const ModelInfoRec& rec, ModelState& model, RadioInfoRec* info)
{
    model.ModelCode = StripText(rec.ModelCode.Str());
    model.BandText = BandTextOf(rec.BandCode);
    if (info) {
        info->ModelCode = model.ModelCode;
        info->BandCode = rec.BandCode;
    }
    // Must come after the BandText assignment, because the limits are parsed from that text.
    SetBandLimits(model);
}

}  // namespace kv
