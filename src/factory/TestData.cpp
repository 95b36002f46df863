/*
 * Switches factory test mode on from a marker file in the program folder, and moves the 16
 * test-data bytes of TestDataTmp to and from a companion file named after the data file.
 */
#include "factory/TestData.h"

#include <algorithm>

#include "platform/PlainText.h"

namespace kv {

namespace {
constexpr std::size_t kMarkerBufferSize = 128;
}

void InitFactoryTestMode(const FileSystem& fs, const std::string& appFolder, FactoryState& factory)
{
    // The state is cleared first, so a missing or unreadable marker file leaves test mode off and
    // the test data zero.
    factory = FactoryState{};
    const std::string path = JoinPath(appFolder, std::string(kTestMarkerFileName));
    if (!fs.Exists(path)) return;
    const auto bytes = fs.Read(path, kMarkerBufferSize);
    if (!bytes) return;
    // Unread positions of the 128-character buffer hold NULs, where StripText cuts.
    std::string buffer(kMarkerBufferSize, '\0');
    std::copy_n(bytes->begin(), std::min(bytes->size(), buffer.size()), buffer.begin());
    factory.TestMode = StripText(buffer) == kTestMarkerText;
}

std::string CompanionPath(const std::string& dataPath)
{
    // The last 4 characters are dropped whatever they are, so "radio.dat" gives "radio.ted", and a
    // path shorter than 4 characters gives just ".ted".
    return dataPath.substr(0, dataPath.size() >= 4 ? dataPath.size() - 4 : 0) + ".ted";
}

void LoadCompanion(const FileSystem& fs, const std::string& dataPath, FactoryState& factory)
{
    const std::string path = CompanionPath(dataPath);
    if (!fs.Exists(path)) return;
    const auto bytes = fs.Read(path, kTestDataSize);
    if (!bytes) return;
    std::copy_n(bytes->begin(), std::min(bytes->size(), kTestDataSize), factory.TestDataTmp.begin());
}

bool SaveCompanion(FileSystem& fs, const std::string& dataPath, const FactoryState& factory)
{
    // Only TestDataTmp is saved, not the working copy TestData.
    return fs.WriteReplacing(CompanionPath(dataPath), Bytes(factory.TestDataTmp.begin(), factory.TestDataTmp.end()));
}

}  // namespace kv
