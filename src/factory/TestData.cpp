#include "factory/TestData.h"

#include "document/Codecs.h"

namespace kv {

namespace {
constexpr std::size_t kMarkerBufferSize = 128;
}

void InitFactoryTestMode(const FileSystem& fs, const std::string& appFolder, FactoryState& factory)
{
    factory = FactoryState{};
    const std::string path = JoinPath(appFolder, std::string(kTestMarkerFileName));
    if (!fs.Exists(path)) return;
    const auto bytes = fs.Read(path, kMarkerBufferSize);
    if (!bytes) return;
    // A fixed buffer whose unread positions hold NULs, as the marker was always compared.
    std::string buffer(kMarkerBufferSize, '\0');
    std::copy(bytes->begin(), bytes->end(), buffer.begin());
    factory.TestMode = StripText(buffer) == kTestMarkerText;
}

std::string CompanionPath(const std::string& dataPath)
{
    return dataPath.substr(0, dataPath.size() >= 4 ? dataPath.size() - 4 : 0) + ".ted";
}

void LoadCompanion(const FileSystem& fs, const std::string& dataPath, FactoryState& factory)
{
    const std::string path = CompanionPath(dataPath);
    if (!fs.Exists(path)) return;
    const auto bytes = fs.Read(path, kTestDataSize);
    if (!bytes) return;
    std::copy(bytes->begin(), bytes->end(), factory.TestDataTmp.begin());
}

bool SaveCompanion(FileSystem& fs, const std::string& dataPath, const FactoryState& factory)
{
    return fs.WriteReplacing(CompanionPath(dataPath), Bytes(factory.TestDataTmp.begin(), factory.TestDataTmp.end()));
}

}  // namespace kv
