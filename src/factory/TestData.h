#pragma once
// Factory test mode: the marker file that switches it on, the 16 factory
// test-data bytes, and their companion file beside each data file.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"

namespace kv {

inline constexpr std::string_view kTestMarkerText = "RA093_3468_Tabdvqt_QuedYruxQbjv";
inline constexpr std::string_view kTestMarkerFileName = "TestData.ini";
constexpr std::size_t kTestDataSize = 16;

struct FactoryState {
    bool TestMode = false;
    std::array<std::uint8_t, kTestDataSize> TestData{};      // working copy (link, dialog)
    std::array<std::uint8_t, kTestDataSize> TestDataTmp{};   // copy that goes to and from files
};

// Clears the test data and switches the mode on when TestData.ini in the
// program folder holds exactly the marker text (a line break after it fails).
void InitFactoryTestMode(const FileSystem& fs, const std::string& appFolder, FactoryState& factory);

// The data file path without its last 4 characters, plus ".ted".
std::string CompanionPath(const std::string& dataPath);
// Reads the companion file, when it exists, into TestDataTmp; a shorter file
// fills only the bytes it has.
void LoadCompanion(const FileSystem& fs, const std::string& dataPath, FactoryState& factory);
bool SaveCompanion(FileSystem& fs, const std::string& dataPath, const FactoryState& factory);

}  // namespace kv
