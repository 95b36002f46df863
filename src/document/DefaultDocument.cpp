/*
 * Builds the starting document. Fixed option, channel, FM and test-frequency defaults are written
 * into the working document and committed to the transfer copy. The model's own initialisation
 * file then overlays them through LoadInitFile, or, when that file is missing, a fallback file
 * does through LoadTemplateFile. Both paths come from the model's name and band code under
 * <appFolder>/Init.
 */
#include "document/DefaultDocument.h"

#include "document/Codecs.h"

namespace kv {

namespace {

const std::string kBlankFreq = std::string(1, '\0') + "       ";

void WriteOptionDefaults(RadioDataRec& d)
{
    // Value-initialising first clears every option field before the few non-zero defaults are set.
    d.OptFeatures = OptFeaturesRec{};
    d.OptFeatures.TailElimMode = 3;
    d.OptFeatures.WorkCh = 1;
    d.OptFeatures.FMWorkCh = 1;
    d.OptFeatures.PowerOnText = std::string(1, '\0') + std::string(11, ' ');
    for (auto& line : d.EmbMsg.Line) line = std::string(1, '\0') + std::string(15, ' ');
    DTMFRec& t = d.DTMF;
    t.Rate = t.FirstDigitTime = t.FirstDigitDelay = t.StarHashTime = t.DKey = t.Sidetone = t.Signaling =
        t.CallAlert = t.AutoAnswer = t.Separator = t.GroupCode = t.AutoResetTime = 0;
    for (auto& m : t.Memory) {
        m.Len = 0;
        m.Code = std::string(16, ' ');
    }
}

void WriteChannelDefaults(DocumentState& doc, ViewNotifier& views)
{
    RadioDataRec& d = doc.RadioData;
    d.ChCount = 0;
    // Each append reconciles the channel references; with only the VFO entry
    // there the work channel would move to it and stay there. The references
    // are settled once, when both channels exist.
    const Integer workCh = d.OptFeatures.WorkCh;
    // Both channels start mid-band: band limits 136 and 174 give 155 and the display text
    // "155.00000".
    const std::string mid = FormatFreq((doc.Model.BandLow + doc.Model.BandHigh) / 2);
    AppendChannel(d, doc.Model, views, kVfoChannel, mid);
    AppendChannel(d, doc.Model, views, 1, mid);
    d.OptFeatures.WorkCh = workCh;
    // Restoring WorkCh before this single reconcile keeps work channel 1, now that it exists.
    ReconcileChannelRefs(d, views);
}

TestFreqRec Pair(const ModelState& model, double f1, double f2)
{
    TestFreqRec r;
    // Going through display text makes these values take the same record conversion as entered
    // frequencies.
    r.Freq1 = FreqToRecord(model, FormatFreq(f1));
    r.Freq2 = FreqToRecord(model, FormatFreq(f2));
    return r;
}

}  // namespace

std::string InitFilePath(const std::string& appFolder, const ModelState& model)
{
    // Band code 2, for example, gives Init/<name>_2.dat, with the code taken from BandCodeOf on
    // the band text.
    return JoinPath(JoinPath(appFolder, "Init"),
                    ModelNameOf(model.ModelCode) + "_" + std::to_string(BandCodeOf(model.BandText)) + ".dat");
}

std::optional<std::string> FallbackInitFilePath(const std::string& appFolder, const ModelState& model)
{
    const std::string name = ModelNameOf(model.ModelCode);
    // Only these two model names have a fallback file; every other model gets none.
    if (name != "KV-720" && name != "KV-720M") return std::nullopt;
    return JoinPath(JoinPath(appFolder, "Init"), name + "_0.dat");
}

std::array<TestFreqRec, kExtraTestFreqCount> DefaultExtraTestFreqs(const std::string& bandText)
{
    ModelState m;  // the conversion only needs a band for non-numeric input
    // Any band text other than this one gets the second table.
    if (bandText == "136 - 174 MHz")
        return {Pair(m, 136.00, 136.10), Pair(m, 145.50, 145.60), Pair(m, 155.00, 155.10),
                Pair(m, 164.50, 164.60), Pair(m, 174.00, 173.90)};
    return {Pair(m, 400.00, 400.10), Pair(m, 417.50, 417.60), Pair(m, 435.00, 435.10), Pair(m, 452.50, 452.60),
            Pair(m, 470.00, 469.90)};
}

void BuildDefaultDocument(DataFileEnv& env, DocumentState& doc, const std::string& appFolder, const CivilDate& today,
                          bool keepAll)
{
    ViewNotifier& views = env.services.views;
    RadioDataRec& d = doc.RadioData;

    doc.FileName = "new.dat";
    doc.Untitled = true;

    WriteOptionDefaults(d);
    WriteChannelDefaults(doc, views);

    for (auto& fm : d.FMChannels) {
        fm.Empty = 1;
        fm.Freq = std::string(8, ' ');
    }
    const std::string test0 = doc.Model.BandText == "136 - 174 MHz" ? "15510000" : "43510000";
    d.TestFreqs[0].Freq1 = test0;
    d.TestFreqs[0].Freq2 = test0;
    for (int e = 1; e < kTestFreqCount; ++e) {
        d.TestFreqs[e].Freq1 = kBlankFreq;
        d.TestFreqs[e].Freq2 = kBlankFreq;
    }
    doc.ExtraTestFreqs = DefaultExtraTestFreqs(doc.Model.BandText);
    StoreModel(doc.Model, d);
    doc.RadioInfo = DefaultRadioInfo(doc.Model, today);
    // Committed before any file is read, so the document counts as unmodified when no file
    // overlays it; LoadInitFile's silent failure path commits the same state again.
    CommitToTmp(doc);

    const std::string own = InitFilePath(appFolder, doc.Model);
    if (env.fs.Exists(own)) {
        LoadInitFile(env, doc, own, keepAll);
        return;
    }
    const auto fallback = FallbackInitFilePath(appFolder, doc.Model);
    if (!fallback) return;
    LoadTemplateFile(env, doc, *fallback);
    // The fallback file leaves an empty channel table, so the two default channels are rebuilt and
    // committed again; this also runs when the fallback file was refused.
    WriteChannelDefaults(doc, views);
    CommitToTmp(doc);
}

}  // namespace kv
