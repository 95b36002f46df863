/*
 * Checks that building a default document replaces an already filled document state with defaults,
 * some of which can be loaded from Init data files in an app folder. Each test makes a Builder,
 * which sets the model code and band text and derives the band limits. Most tests then fill it
 * with leftover values through FillWithOldDocument and call Build, which runs BuildDefaultDocument
 * against the real file system with a fixed clock. The results are read back from RadioData, the
 * temporary copy, the file name, the radio information and the prompt ids recorded by the test
 * services. The cases cover an empty folder, the band's own Init file, the model's fallback file,
 * damaged files, test frequency tables, radio information and Init file paths.
 */
#include "document/DefaultDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "document/Codecs.h"
#include "unit/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Clock whose Today returns the day given at construction, so fields that depend on the date come
// out the same on every run.
class FixedClock : public kv::Clock {
public:
    explicit FixedClock(kv::CivilDate date) : date_(date) {}
    kv::CivilDate Today() const override { return date_; }

private:
    kv::CivilDate date_;
};

// An eight-character text slot as the defaults leave it blank: a NUL followed by seven spaces.
// Every test frequency slot after slot 0 is expected to hold this.
const std::string kBlank8 = std::string(1, '\0') + std::string(7, ' ');

// Holds the services, the shipped version table, the document and a clock, so each case builds
// from a fresh state. The members are public, so a test can edit the document or replace the clock
// before calling Build.
struct Builder {
    kvtest::TestServices ts;
    kv::VersionTable versions = kv::ShippedVersionTable();
    kv::DocumentState doc;
    FixedClock clock{{2024, 7, 15}};

    Builder(const std::string& modelCode, const std::string& bandText)
    {
        doc.Model.ModelCode = modelCode;
        doc.Model.BandText = bandText;
        // SetBandLimits derives its values from the model code and band text just set, so it must
        // run after both assignments.
        kv::SetBandLimits(doc.Model);
    }
    void Build(const std::string& appFolder, bool keepAll)
    {
        // keepAll is passed on unchanged. The clock is read when Build runs, so a clock replaced
        // after construction still takes effect.
        kv::DataFileEnv env{ts.Services(), kv::RealFileSystem(), versions, "", "kvcps", nullptr, {}, {}};
        kv::BuildDefaultDocument(env, doc, appFolder, clock.Today(), keepAll);
    }
    std::vector<int> ChannelNumbers() const
    {
        // Lists the numbers of the first ChCount entries in storage order, so tests check both
        // which channels exist and their order.
        std::vector<int> numbers;
        for (int i = 0; i < doc.RadioData.ChCount; ++i) numbers.push_back(doc.RadioData.Channels[i].ChNum);
        return numbers;
    }
};

// Leaves something in every block the defaults overwrite.
void FillWithOldDocument(Builder& b)
{
    // Leaves three channels and scattered option, DTMF, FM, test frequency, message, file name and
    // radio information values. A check that finds one of these gone shows its block was
    // overwritten; the DTMF Bot and Kill codes are expected to survive.
    kv::RadioDataRec& d = b.doc.RadioData;
    kv::ViewNotifier views;
    for (int n : {5, 6, 7}) kv::AppendChannel(d, b.doc.Model, views, n, "430.00000");
    d.OptFeatures.SquelchLevel = 9;
    d.OptFeatures.PrioCh = 5;
    d.OptFeatures.RadioWorkMode = 1;
    d.OptFeatures.FMWorkMode = 1;
    d.OptFeatures.AlarmKey = 2;
    d.DTMF.Signaling = 1;
    d.DTMF.Rate = 3;
    d.DTMF.Bot.Len = 3;
    d.DTMF.Bot.Code = "123";
    d.DTMF.Kill.Code = "999";
    d.DTMF.Memory[4].Len = 2;
    d.DTMF.Memory[4].Code = "42";
    d.FMChannels[0].Empty = 0;
    d.FMChannels[0].Freq = "08810000";
    d.TestFreqs[5].Freq1 = "12345678";
    d.EmbMsg.Line[2] = "HELLO";
    // A named, saved file, so the build must bring back the untitled new-document name.
    b.doc.FileName = "/data/old.dat";
    b.doc.Untitled = false;
    b.doc.RadioInfo.InfoText20 = "9999";
}

// With an empty app folder neither the band's own Init file nor a fallback exists, so no prompt is
// shown and every block takes its built-in default.
TEST(DefaultDocument, WithoutInitFilesHoldsTheDefaults)
{
    kvtest::TempDir dir;
    Builder b("RV450M", "400 - 470 MHz");
    FillWithOldDocument(b);
    b.Build(dir.Path(), false);

    EXPECT_TRUE(b.ts.prompt.ids.empty());
    EXPECT_FALSE(fs::exists(dir.File("Init")));  // a missing fallback file is not created
    const kv::RadioDataRec& d = b.doc.RadioData;

    // The VFO entry 129 comes first, then channel 1, and both receive at 435.00000.
    EXPECT_EQ(b.ChannelNumbers(), (std::vector<int>{129, 1}));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.Channels[i].RxFreq.Str(), "43500000");
        EXPECT_EQ(d.Channels[i].TxPower, 2);
        EXPECT_EQ(d.Channels[i].IdLen, 10);  // DTMF signalling was reset before the channels were made
    }

    // The expected options are a default record with only four fields changed. Any field kept from
    // the old document, such as squelch level 9, would break the equality.
    kv::OptFeaturesRec opt;
    opt.TailElimMode = 3;
    opt.WorkCh = 1;  // channel 1, although the VFO entry comes first
    opt.FMWorkCh = 1;
    opt.PowerOnText = std::string(1, '\0') + std::string(11, ' ');
    EXPECT_TRUE(d.OptFeatures == opt);

    // Each embedded message line is a NUL followed by 15 spaces.
    for (const auto& line : d.EmbMsg.Line) EXPECT_EQ(line.Str(), std::string(1, '\0') + std::string(15, ' '));

    EXPECT_EQ(d.DTMF.Signaling, 0);
    EXPECT_EQ(d.DTMF.Rate, 0);
    for (const auto& m : d.DTMF.Memory) {
        EXPECT_EQ(m.Len, 0);
        EXPECT_EQ(m.Code.Str(), std::string(16, ' '));
    }
    EXPECT_EQ(d.DTMF.Bot.Len, 3);  // the four special codes are kept
    EXPECT_EQ(kv::StripText(d.DTMF.Bot.Code.Str()), "123");
    EXPECT_EQ(kv::StripText(d.DTMF.Kill.Code.Str()), "999");

    for (const auto& fm : d.FMChannels) {
        EXPECT_EQ(fm.Empty, 1);
        EXPECT_EQ(fm.Freq.Str(), std::string(8, ' '));
    }
    // For this band text only slot 0 is set, to 435.10000, on both frequencies.
    EXPECT_EQ(d.TestFreqs[0].Freq1.Str(), "43510000");
    EXPECT_EQ(d.TestFreqs[0].Freq2.Str(), "43510000");
    for (int e = 1; e < kv::kTestFreqCount; ++e) {
        EXPECT_EQ(d.TestFreqs[e].Freq1.Str(), kBlank8) << e;
        EXPECT_EQ(d.TestFreqs[e].Freq2.Str(), kBlank8) << e;
    }
    EXPECT_EQ(d.Model.ModelCode.Str(), "RV450M ");
    EXPECT_EQ(d.Model.BandCode, 0);
    // The extra table starts at 400.00000, the first point of the non-VHF five-point table.
    EXPECT_EQ(b.doc.ExtraTestFreqs[0].Freq1.Str(), "40000000");

    EXPECT_EQ(b.doc.FileName, "new.dat");
    EXPECT_TRUE(b.doc.Untitled);
    EXPECT_EQ(b.doc.RadioInfo.InfoText20.Str(), "001A");
    // After the build the temporary copy equals the working data, so DocumentMatchesTmp reports no
    // unsaved change.
    EXPECT_TRUE(b.doc.RadioDataTmp == d);
    EXPECT_TRUE(kv::DocumentMatchesTmp(b.doc));
}

// The staged folder holds this band's own Init file, so its channels and options are used. keepAll
// false keeps only channel 1 and the VFO entry, while true keeps every stored channel, here 1 to 6
// and 129.
TEST(DefaultDocument, ModelAndBandFileGivesChannelOneAndTheVfoForNewAndAllForInit)
{
    const struct {
        bool keepAll;
        std::vector<int> numbers;
    } cases[] = {
        {false, {1, 129}},
        {true, {1, 2, 3, 4, 5, 6, 129}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keepAll);
        Builder b("RV450M", "420 - 490 MHz");
        FillWithOldDocument(b);
        b.Build(kvtest::StagedAppFolder(), c.keepAll);

        EXPECT_TRUE(b.ts.prompt.ids.empty());
        const kv::RadioDataRec& d = b.doc.RadioData;
        EXPECT_EQ(b.ChannelNumbers(), c.numbers);
        EXPECT_EQ(d.Channels[0].RxFreq.Str(), "46255000");
        EXPECT_EQ(kv::StripText(d.Channels[0].ChName.Str()), "RPT1");
        EXPECT_EQ(d.OptFeatures.SquelchLevel, 3);
        EXPECT_EQ(kv::StripText(d.OptFeatures.PowerOnText.Str()), "KV-720");
        EXPECT_EQ(d.OptFeatures.PF1Long, 1);
        EXPECT_EQ(d.OptFeatures.PF1Short, 4);
        EXPECT_EQ(d.FMChannels[0].Empty, 0);
        // The band text set by the Builder survives loading the file.
        EXPECT_EQ(b.doc.Model.BandText, "420 - 490 MHz");
        EXPECT_EQ(b.doc.FileName, "new.dat");
        EXPECT_TRUE(b.doc.Untitled);
        EXPECT_TRUE(b.doc.RadioDataTmp == d);
    }
}

TEST(DefaultDocument, BandWithoutItsOwnFileTakesTheFallbackSettingsAndTwoMidBandChannels)
{
    const struct {
        const char* name;
        std::string model, band;
        bool keepAll;
        int bandCode;
        std::string mid, powerOnText;
        int pf1Long, pf1Short;
    } cases[] = {
        {"KV-720 New", "RV450M", "400 - 440 MHz", false, 2, "42000000", "KV-720", 0, 0},
        {"KV-720 Init", "RV450M", "400 - 440 MHz", true, 2, "42000000", "KV-720", 0, 0},
        {"KV-720M", "RV450", "136 - 150 MHz", false, 9, "14300000", "KV-720M", 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Builder b(c.model, c.band);
        FillWithOldDocument(b);
        b.Build(kvtest::StagedAppFolder(), c.keepAll);

        EXPECT_TRUE(b.ts.prompt.ids.empty());
        const kv::RadioDataRec& d = b.doc.RadioData;
        EXPECT_EQ(b.ChannelNumbers(), (std::vector<int>{129, 1}));
        EXPECT_EQ(d.Channels[0].RxFreq.Str(), c.mid);
        EXPECT_EQ(d.Channels[1].RxFreq.Str(), c.mid);
        EXPECT_EQ(kv::StripText(d.Channels[1].ChName.Str()), "");
        EXPECT_EQ(d.OptFeatures.SquelchLevel, 3);
        EXPECT_EQ(kv::StripText(d.OptFeatures.PowerOnText.Str()), c.powerOnText);
        EXPECT_EQ(d.OptFeatures.PF1Long, c.pf1Long);
        EXPECT_EQ(d.OptFeatures.PF1Short, c.pf1Short);
        // The model code comes from the Builder, not from the fallback file, and the band code is
        // checked case by case.
        EXPECT_EQ(kv::StripText(d.Model.ModelCode.Str()), c.model);
        EXPECT_EQ(d.Model.BandCode, c.bandCode);
        EXPECT_EQ(b.doc.Model.BandText, c.band);
        EXPECT_TRUE(b.doc.RadioDataTmp == d);
    }
}

TEST(DefaultDocument, UnusableInitFilesLeaveTheDefaults)
{
    // The staged fallback file is read once and used as the base for damaged copies.
    const std::string staged = kvtest::StagedAppFolder() + "/Init/KV-720_0.dat";
    std::string valid;
    {
        std::ifstream in(staged, std::ios::binary);
        valid.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The size guards the cases: cutting the file to its first 100 bytes must leave it too short.
    ASSERT_EQ(valid.size(), 10860u);
    // The same file name acts as the band's own file for 400 to 470 and as the fallback for 400 to
    // 440. A bad own file is passed over silently, while a bad fallback raises the listed message
    // id. A model with no fallback never reads the file. In every case the defaults remain.
    const struct {
        const char* name;
        std::string model, band;
        std::string file;  // KV-720_0.dat in the Init folder
        std::vector<int> ids, numbers;
    } cases[] = {
        {"own file too short", "RV450M", "400 - 470 MHz", valid.substr(0, 100), {}, {129, 1}},
        {"fallback not a data file", "RV450M", "400 - 440 MHz", "ABCD" + valid.substr(4), {9065}, {129, 1}},
        {"fallback too short", "RV450M", "400 - 440 MHz", valid.substr(0, 100), {9002}, {129, 1}},
        {"model without a fallback", "RV999", "400 - 440 MHz", valid, {}, {129, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::TempDir dir;
        dir.Write("Init/KV-720_0.dat", c.file);
        Builder b(c.model, c.band);
        FillWithOldDocument(b);
        b.Build(dir.Path(), false);
        EXPECT_EQ(b.ts.prompt.ids, c.ids);
        EXPECT_EQ(b.ChannelNumbers(), c.numbers);
        EXPECT_EQ(b.doc.RadioData.Channels[1].IdLen, 10);
        EXPECT_EQ(b.doc.RadioData.OptFeatures.WorkCh, 1);  // the default work channel, not the VFO entry appended first
        // Squelch level 0 shows that no settings from the file were applied.
        EXPECT_EQ(b.doc.RadioData.OptFeatures.SquelchLevel, 0);
        EXPECT_EQ(b.doc.RadioData.OptFeatures.TailElimMode, 3);
        EXPECT_TRUE(b.doc.RadioDataTmp == b.doc.RadioData);
    }
}

// Slot 0 takes 155.10000 only for the exact text 136 - 174 MHz. Every other text shown, narrower
// VHF bands included, gets 435.10000. The extra table must equal DefaultExtraTestFreqs for the
// same text.
TEST(DefaultDocument, TestFrequencyZeroFollowsTheBandText)
{
    const struct {
        std::string band;
        std::string freq;
    } cases[] = {
        {"136 - 174 MHz", "15510000"},
        {"136 - 150 MHz", "43510000"},
        {"150 - 174 MHz", "43510000"},
        {"144 - 148 MHz", "43510000"},
        {"420 - 490 MHz", "43510000"},
    };
    kvtest::TempDir empty;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.band);
        Builder b("RV450M", c.band);
        b.Build(empty.Path(), false);
        EXPECT_EQ(b.doc.RadioData.TestFreqs[0].Freq1.Str(), c.freq);
        EXPECT_EQ(b.doc.RadioData.TestFreqs[0].Freq2.Str(), c.freq);
        EXPECT_TRUE(b.doc.ExtraTestFreqs == kv::DefaultExtraTestFreqs(c.band));
    }
}

// Each table has five evenly spaced points. VHF runs from 136 to 174 MHz in 9.5 MHz steps, and the
// other runs from 400 to 470 MHz in 17.5 MHz steps. The second frequency is 100 kHz above the
// first except at the top point, where it is 100 kHz below.
TEST(DefaultDocument, FivePointTableForVhfAndOtherBands)
{
    const auto pairs = [](const std::array<kv::TestFreqRec, kv::kExtraTestFreqCount>& table) {
        std::vector<std::string> texts;
        for (const auto& p : table) texts.push_back(p.Freq1.Str() + "/" + p.Freq2.Str());
        return texts;
    };
    const std::vector<std::string> vhf = {"13600000/13610000", "14550000/14560000", "15500000/15510000",
                                          "16450000/16460000", "17400000/17390000"};
    const std::vector<std::string> uhf = {"40000000/40010000", "41750000/41760000", "43500000/43510000",
                                          "45250000/45260000", "47000000/46990000"};
    EXPECT_EQ(pairs(kv::DefaultExtraTestFreqs("136 - 174 MHz")), vhf);
    EXPECT_EQ(pairs(kv::DefaultExtraTestFreqs("136 - 150 MHz")), uhf);
    EXPECT_EQ(pairs(kv::DefaultExtraTestFreqs("400 - 470 MHz")), uhf);
}

// Radio information is rebuilt from its default record whatever the old values were, so
// VersionText V9.99 becomes V2.00. The batch text starts with the two-digit month of the clock's
// day, so month 7 reads 07 and month 12 reads 12. InfoText40 holds the short date text of that day
// and InfoText30 is left blank.
TEST(DefaultDocument, RadioInformationTakesItsDefaultRecord)
{
    const struct {
        kv::CivilDate today;
        std::string batch;
    } cases[] = {
        {{2024, 7, 15}, "07-1-E-1"},
        {{2025, 12, 1}, "12-1-E-1"},
    };
    kvtest::TempDir empty;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.batch);
        Builder b("RV450", "136 - 174 MHz");
        // Replacing the clock after construction works because Build reads Today only when it
        // runs.
        b.clock = FixedClock(c.today);
        b.doc.RadioInfo.VersionText = "V9.99";
        b.Build(empty.Path(), false);
        const kv::RadioInfoRec& info = b.doc.RadioInfo;
        EXPECT_EQ(info.InfoText20.Str(), "001A");
        EXPECT_EQ(info.VersionText, "V2.00");
        EXPECT_EQ(info.InfoText10.Str(), c.batch);
        EXPECT_EQ(info.InfoText00, "0595");
        EXPECT_EQ(info.ModelCode, "RV450");
        EXPECT_EQ(info.BandCode, 8);
        EXPECT_EQ(kv::StripText(info.InfoText40.Str()), kv::ShortDateText(c.today));
        EXPECT_EQ(kv::StripText(info.InfoText30.Str()), "");
    }
}

// The band's own path is the Init folder plus a file name made of a model name and a band suffix,
// while the fallback always uses suffix 0. A model code without a fallback gives nullopt.
TEST(DefaultDocument, InitFilePaths)
{
    kv::ModelState m{std::string(kv::kModelRV450M), "420 - 490 MHz"};
    EXPECT_EQ(kv::InitFilePath("/opt/kv/V200", m), "/opt/kv/V200/Init/KV-720_1.dat");
    EXPECT_EQ(kv::FallbackInitFilePath("/opt/kv/V200", m), "/opt/kv/V200/Init/KV-720_0.dat");
    m = kv::ModelState{std::string(kv::kModelRV450), "450 - 520 MHz"};
    EXPECT_EQ(kv::InitFilePath("/opt/kv/V200", m), "/opt/kv/V200/Init/KV-720M_32.dat");
    EXPECT_EQ(kv::FallbackInitFilePath("/opt/kv/V200", m), "/opt/kv/V200/Init/KV-720M_0.dat");
    m.ModelCode = "RV999";
    EXPECT_EQ(kv::FallbackInitFilePath("/opt/kv/V200", m), std::nullopt);
}

}  // namespace
