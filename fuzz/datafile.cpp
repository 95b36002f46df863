// Bytes as a .dat file opened into a document. A file the program accepts
// must give a sound document, and save -> open -> save must give the same bytes.
#include "FuzzSupport.h"
#include "document/DataFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::QuietCore core;
    core.fs.files["/data/in.dat"] = kv::Bytes(data, data + size);
    kv::DataFileEnv env = core.FileEnv();

    kv::DocumentState doc;
    const kv::DocumentState before = doc;
    if (!kv::OpenDataFile(env, doc, "/data/in.dat")) {
        KVFUZZ_CHECK(doc.RadioData == before.RadioData);  // a refused file leaves the document as it was
        return 0;
    }
    KVFUZZ_CHECK(!kv::FindUnsoundField(doc.RadioData));

    KVFUZZ_CHECK(kv::SaveDataFile(env, doc, "/data/a.dat"));
    kv::DocumentState again;
    KVFUZZ_CHECK(kv::OpenDataFile(env, again, "/data/a.dat"));
    KVFUZZ_CHECK(kv::SaveDataFile(env, again, "/data/b.dat"));
    KVFUZZ_CHECK(core.fs.files["/data/a.dat"] == core.fs.files["/data/b.dat"]);
    return 0;
}
