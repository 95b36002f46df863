#include "link/ImageParts.h"

#include <algorithm>

namespace kv {

namespace {

constexpr int kRecord = 16;
constexpr int kPresentMap = 0x0800;
constexpr int kScanMap = 0x0810;
constexpr int kVfo = 0x0820;       // the VFO record and its ID code
constexpr int kIdCodes = 0x0840;
constexpr int kFmMap = 0x1040;
constexpr int kFmFrequency = 0x1050;
constexpr int kFmPresets = 0x1060;
constexpr int kPowerOnText = 0x10B0;
constexpr int kDtmfCodes = 0x10C0;
constexpr int kDtmfMemory = 0x1100;
constexpr int kOptions = 0x1200;
constexpr int kDtmfSettings = 0x1210;
constexpr int kTestFreqs = 0x1220;
constexpr int kEmbMsg = 0x12A0;
constexpr int kModel = 0x12F0;
constexpr int kMemoryChannels = 128;

void Add(std::vector<ImagePart>& parts, ImagePart part)
{
    if (part.kind == ImagePart::Unused) return;
    if (std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
}

// A byte of a bit map: one part for each bit that differs.
template <class F>
void EachDifferingBit(std::uint8_t a, std::uint8_t b, int firstIndex, F&& f)
{
    const int x = a ^ b;
    for (int bit = 0; bit < 8; ++bit)
        if (x >> bit & 1) f(firstIndex + bit);
}

ImagePart PartOfByte(int address)
{
    if (address < kPresentMap) return {ImagePart::Channel, address / kRecord + 1};
    if (address >= kVfo && address < kIdCodes) return {ImagePart::Vfo, 0};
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
    if (address >= kModel && address < kRadioImageSize) return {ImagePart::ModelBand, 0};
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
        if (a >= kPresentMap && a < kVfo) {
            const int first = (a - (a < kScanMap ? kPresentMap : kScanMap)) * 8 + 1;
            EachDifferingBit(e, r, first, [&](int ch) { Add(parts, {ImagePart::Channel, ch}); });
        } else if (a >= kFmMap && a < kFmFrequency) {
            EachDifferingBit(e, r, (a - kFmMap) * 8 + 1, [&](int preset) {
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
