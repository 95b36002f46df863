// Bytes as a CSV channel list: imported in replace and merge mode, and pasted
// at a row. The outcome is a report or a refusal; a refusal leaves the document
// byte for byte as it was, and a document that took the rows is sound and
// saves and opens again as a data file.
#include <set>
#include <string_view>

#include "FuzzSupport.h"
#include "document/ChannelCsv.h"
#include "document/DataFile.h"
#include "document/Document.h"

namespace {

kv::RadioDataRec StartDocument(const kv::ModelState& model, kv::ViewNotifier& views)
{
    kv::RadioDataRec doc;
    for (const int n : {1, 2, 5, 128}) kv::AppendChannel(doc, model, views, n, "430.00000");
    kv::AppendChannel(doc, model, views, kv::kVfoChannel, "430.00000");
    return doc;
}

void CheckSound(kvfuzz::QuietCore& core, const kv::RadioDataRec& rec)
{
    KVFUZZ_CHECK(!kv::FindUnsoundField(rec));
    std::set<int> numbers;
    for (int i = 0; i < rec.ChCount; ++i) {
        const int n = rec.Channels[static_cast<std::size_t>(i)].ChNum;
        KVFUZZ_CHECK(n >= 1 && n <= kv::kVfoChannel && numbers.insert(n).second);
    }
    KVFUZZ_CHECK(numbers.count(kv::kVfoChannel) == 1);

    kv::DataFileEnv env = core.FileEnv();
    kv::DocumentState doc;
    doc.RadioData = rec;
    KVFUZZ_CHECK(kv::SaveDataFile(env, doc, "/data/a.dat"));
    kv::DocumentState loaded;
    KVFUZZ_CHECK(kv::OpenDataFile(env, loaded, "/data/a.dat"));
    // Opening fills in the file's own records (tag, model); the channels come back as saved.
    KVFUZZ_CHECK(loaded.RadioData.ChCount == rec.ChCount && loaded.RadioData.Channels == rec.Channels);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kvfuzz::QuietCore core;
    kv::ModelState model;
    model.BandText = "400 - 470 MHz";
    kv::SetBandLimits(model);
    const kv::CsvImportEnv env{model, core.language};
    const kv::RadioDataRec start = StartDocument(model, core.views);
    const auto packed = kv::PackRecord(start);

    // The paste row follows the input, so every row is reached without taking bytes from the text.
    const int pasteRow = static_cast<int>(size % 128) + 1;
    for (int run = 0; run < 3; ++run) {
        kv::RadioDataRec doc = start;
        const kv::CsvImport result = run == 2 ? kv::PasteChannelRows(doc, env, text, pasteRow)
                                              : kv::ImportChannelsCsv(doc, env, text,
                                                                      run == 0 ? kv::CsvMode::Replace : kv::CsvMode::Merge);
        if (!result.Ok()) {
            KVFUZZ_CHECK(kv::PackRecord(doc) == packed);
            (void)kv::CsvProblemText(core.language, result);
            continue;
        }
        for (const kv::CsvNote& note : result.notes) (void)kv::CsvNoteText(core.language, note);
        (void)kv::CsvSummaryText(core.language, result);
        CheckSound(core, doc);
    }
    return 0;
}
