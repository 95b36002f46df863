/*
 * Maps each byte address of the radio image to the document part that holds it, and compares two
 * images byte by byte to list the parts that differ. The address ranges come from the memory map
 * constants. The present and scan channel maps and the FM preset map are split into bits, so each
 * changed bit names its own channel or preset. Add drops Unused parts and repeats, and the result
 * is sorted by kind and then by index.
 */
#include "link/ImageParts.h"

#include <algorithm>

#include "link/MemoryMap.h"

namespace kv {

namespace {

using namespace memory_map;

// A linear search keeps each part once in the list.
void Add(std::vector<ImagePart>& parts, ImagePart part)
{
    if (part.kind == ImagePart::Unused) return;
    if (std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
}

// A byte of a bit map: one part for each bit that differs.
template <class F>
void EachDifferingBit(std::uint8_t a, std::uint8_t b, int firstIndex, F&& f)
{
    // XOR leaves a 1 at each differing bit; for example, 0x05 against 0x04 gives 0x01, so only
    // firstIndex is reported.
    const int x = a ^ b;
    for (int bit = 0; bit < 8; ++bit)
        if (x >> bit & 1) f(firstIndex + bit);
}

ImagePart PartOfByte(int address)
{
    // Bytes below the present map are channel records of kRecord bytes each, numbered from 1.
    if (address < kPresentMap) return {ImagePart::Channel, address / kRecord + 1};
    if (address >= kVfoRecord && address < kIdCodes) return {ImagePart::Vfo, 0};
    if (address >= kIdCodes && address < kIdCodes + kMemoryChannels * kRecord)
        return {ImagePart::Channel, (address - kIdCodes) / kRecord + 1};
    if (address >= kFmFrequency && address < kFmPresets) return {ImagePart::FmRadio, 0};
    if (address >= kFmPresets && address < kFmPresets + 4 * kFmPresetCount)
        return {ImagePart::FmPreset, (address - kFmPresets) / 4 + 1};
    if (address >= kPowerOnText && address < kDtmfCodes) return {ImagePart::PowerOnText, 0};
    if (address >= kDtmfCodes && address < kDtmfMemory) return {ImagePart::DtmfCode, (address - kDtmfCodes) / kRecord + 1};
    if (address >= kDtmfMemory && address < kOptions) return {ImagePart::DtmfMemory, (address - kDtmfMemory) / kRecord + 1};
    if (address >= kOptions && address < kDtmfSettings) return {ImagePart::OptFeatures, 0};
    if (address >= kDtmfSettings && address < kTestFreqs) return {ImagePart::DtmfSettings, 0};
    if (address >= kTestFreqs && address < kEmbMsg) return {ImagePart::TestFreqs, 0};
    if (address >= kEmbMsg && address < kEmbMsg + 4 * kRecord) return {ImagePart::EmbMsg, 0};
    if (address >= kModelCode && address < kRadioImageSize) return {ImagePart::ModelBand, 0};
    // Any address outside these ranges yields Unused, which Add discards.
    return {};
}

}  // namespace

std::vector<ImagePart> DifferingParts(const RadioImage& expected, const RadioImage& actual)
{
    std::vector<ImagePart> parts;
    for (int a = 0; a < kRadioImageSize; ++a) {
        const std::uint8_t e = expected[static_cast<std::size_t>(a)];
        const std::uint8_t r = actual[static_cast<std::size_t>(a)];
        if (e == r) continue;
        if (a >= kPresentMap && a < kVfoRecord) {
            // Each map byte covers 8 channels. Byte n of the present map or of the scan map starts
            // at channel n*8+1, so byte 2 covers channels 17 to 24.
            const int first = (a - (a < kScanMap ? kPresentMap : kScanMap)) * 8 + 1;
            EachDifferingBit(e, r, first, [&](int ch) { Add(parts, {ImagePart::Channel, ch}); });
        } else if (a >= kFmMap && a < kFmFrequency) {
            EachDifferingBit(e, r, (a - kFmMap) * 8 + 1, [&](int preset) {
                // Bits past kFmPresetCount in the last map byte become Unused and are dropped.
                Add(parts, preset <= kFmPresetCount ? ImagePart{ImagePart::FmPreset, preset} : ImagePart{});
            });
        } else {
            Add(parts, PartOfByte(a));
        }
    }
    std::sort(parts.begin(), parts.end(), [](const ImagePart& x, const ImagePart& y) {
        return x.kind != y.kind ? x.kind < y.kind : x.Index < y.Index;
    });
    return parts;
}

}  // namespace kv
