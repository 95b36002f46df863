#pragma once
// Where each part of the document lives in the radio's memory (16-byte records).
namespace kv::memory_map {

constexpr int kRecord = 16;
constexpr int kMemoryChannels = 128;
constexpr int kPresentMap = 0x0800;    // a bit per channel: holds a channel
constexpr int kScanMap = 0x0810;       // a bit per channel: scan skip
constexpr int kVfoRecord = 0x0820;
constexpr int kVfoIdCode = 0x0830;
constexpr int kIdCodes = 0x0840;       // one record per channel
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
constexpr int kModelCode = 0x12F0;
constexpr int kBandCode = 0x12F7;
constexpr int kFirmware = 0x12F8;
constexpr int kCapabilities = 0x12FC;

}  // namespace kv::memory_map
