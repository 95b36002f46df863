// Bytes as the JSON text form imported (parsed, then refused unless its tag and
// channel numbers are sound). An imported document must save and open as a
// data file, and export -> import -> export must give the same text.
#include "FuzzSupport.h"
#include "document/DataFile.h"
#include "document/DocumentJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kv::RadioDataRec rec;
    const kv::RadioDataRec untouched = rec;
    const kv::JsonParseResult r = kv::DocumentFromJson(text, rec);
    if (!r.ok) {
        KVFUZZ_CHECK(rec == untouched);  // replaced only on success
        KVFUZZ_CHECK(!r.field.empty());
        return 0;
    }
    // The import's own checks after parsing, as the command line makes them.
    if (!kv::IsValidVersionTag(rec.FileTag.Str()) || kv::FindUnsoundField(rec)) return 0;

    const std::string first = kv::DocumentToJson(rec);
    kv::RadioDataRec again;
    KVFUZZ_CHECK(kv::DocumentFromJson(first, again).ok);
    KVFUZZ_CHECK(again == rec);
    KVFUZZ_CHECK(kv::DocumentToJson(again) == first);

    // The imported document is one a data file can hold.
    kvfuzz::QuietCore core;
    kv::DataFileEnv env = core.FileEnv();
    kv::DocumentState doc;
    doc.RadioData = rec;
    doc.RadioData.FileTag = kv::kOwnVersion;
    KVFUZZ_CHECK(kv::SaveDataFile(env, doc, "/data/a.dat"));
    kv::DocumentState loaded;
    KVFUZZ_CHECK(kv::OpenDataFile(env, loaded, "/data/a.dat"));
    return 0;
}
