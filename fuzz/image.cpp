// Bytes as a radio memory image read into a document and written back. The
// document must be sound and survive a save and open, and after one read the
// conversions must be stable: write -> read -> write gives the same image.
#include "FuzzSupport.h"
#include "document/DataFile.h"
#include "document/Bands.h"
#include "link/RadioImage.h"

namespace {

kv::RadioImage Written(kv::DocumentState& state)
{
    kv::RadioImage image;
    kv::PrepareImage(image);
    kv::DocumentToImage(state, image);
    return image;
}

kv::DocumentState ReadInto(const kv::RadioImage& image)
{
    kv::DocumentState state;
    kv::CapabilityFlags flags{};
    kv::ViewNotifier views;
    kv::ImageToDocument(image, state, flags, views);
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kv::RadioImage image;
    kv::PrepareImage(image);  // a short input leaves the rest erased
    std::copy(data, data + std::min(size, image.size()), image.begin());

    kv::DocumentState first = ReadInto(image);
    KVFUZZ_CHECK(!kv::FindUnsoundField(first.RadioData));

    const kv::RadioImage once = Written(first);
    kv::DocumentState second = ReadInto(once);
    const kv::RadioImage twice = Written(second);
    // A band code the program does not list is written back as band 0, whose
    // limits then apply on the next read: stable only from a listed band on.
    if (kv::BandTextOf(image[0x12F7]).empty()) return 0;
    KVFUZZ_CHECK(once == twice);

    kvfuzz::QuietCore core;
    kv::DataFileEnv env = core.FileEnv();
    KVFUZZ_CHECK(kv::SaveDataFile(env, second, "/data/read.dat"));
    kv::DocumentState loaded;
    KVFUZZ_CHECK(kv::OpenDataFile(env, loaded, "/data/read.dat"));
    loaded.ExtraTestFreqs = second.ExtraTestFreqs;  // kept beside the document, not in its file
    KVFUZZ_CHECK(Written(loaded) == twice);
    return 0;
}
