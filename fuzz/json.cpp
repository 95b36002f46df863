// Bytes as the JSON text form imported. An accepted text must give a document
// that passes the checks of a loaded data file, and export -> import -> export
// must give the same text.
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
    KVFUZZ_CHECK(!kv::FindUnsoundField(rec));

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
