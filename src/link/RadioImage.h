#pragma once
// The radio's memory as byte arrays addressed like the radio, and the
// conversions between them and the document.
#include <array>
#include <cstdint>

#include "document/Document.h"
#include "platform/ViewNotifier.h"
#include "settings/SettingsFiles.h"

namespace kv {

constexpr int kRadioImageSize = 0x1300;       // 0x0000..0x12FF
constexpr int kRadioInfoBase = 0x1400;
constexpr int kRadioInfoImageSize = 0x200;    // 0x1400..0x15FF
constexpr int kPasswordBlock = 0x1420;
constexpr int kTestDataBlock = 0x1FF0;

using RadioImage = std::array<std::uint8_t, kRadioImageSize>;
using RadioInfoImage = std::array<std::uint8_t, kRadioInfoImageSize>;

// Every byte FF (before a read or write of the memory).
void PrepareImage(RadioImage& image);
// Builds the image from the working document (after PrepareImage). Updates
// Invalid, resets step flags above 1 and stores the current model into the
// document, as a write does.
void DocumentToImage(DocumentState& doc, RadioImage& image);
void ChannelToImage(ChInfoRec& ch, const RadioDataRec& doc, RadioImage& image);
// Rebuilds the working document from a read image; merges the capability
// byte into the sticky flags; applies the model and the ID length rule.
void ImageToDocument(const RadioImage& image, DocumentState& doc, CapabilityFlags& flags, ViewNotifier& views);
// Appends radio channel index a (0..127 memory channels, 128 the VFO) when present.
void ImageToChannel(const RadioImage& image, int a, RadioDataRec& doc);
void InfoImageToRecord(const RadioInfoImage& info, RadioInfoRec& rec);

// Byte helpers shared by the conversions and their tests.
void StoreBcd(RadioImage& image, int address, const std::string& digits);      // 8 digits, 4 bytes
std::string ReadBcd(const RadioImage& image, int address);                      // 8 digits
long StepCount(const std::string& digits, bool step625);                         // rounded half to even
// numerator / denominator to the nearest integer, halves to even (numerator >= 0, denominator > 0).
long RoundedQuotient(long numerator, long denominator);

}  // namespace kv
