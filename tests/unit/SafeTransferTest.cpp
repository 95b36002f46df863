// Backups and verification around real sessions against the simulated radio,
// and the naming of the image parts a verification reports.
#include <gtest/gtest.h>

#include <numeric>

#include "document/DataFile.h"
#include "session/SafeTransfer.h"
#include "unit/LinkTestSupport.h"

namespace {

using kv::ImagePart;

// A FileSystem whose WriteReplacing fails on every call while reads still go to the base class, so
// each backup SafeTransfer tries to store is refused.
class RefusingFileSystem : public kv::FileSystem {
public:
    bool WriteReplacing(const std::string&, const kv::Bytes&) override { return false; }
};

// A bench whose engine reports to a SafeTransfer around the recording LinkUi,
// with one radio on port 1 and backups in a folder of its own.
struct SafeRig {
    // The initializers use bench before store and safe; this works because bench is declared first
    // among the members, so reordering the fields would hand store and safe an unbuilt bench.
    explicit SafeRig(kv::SimRadioConfig config = {}, kv::FileSystem& fs = kv::RealFileSystem())
        : radio(std::move(config)), store(fs, bench.dir.File("backups"), 100), safe(bench.Ctx(), bench.ui, store)
    {
        bench.port.lines[1].radio = &radio;
        // The bench's own engine is ended before the replacement is built. The new engine gets
        // safe as the object it reports to, so every session run through this rig passes through
        // SafeTransfer.
        bench.engine.reset();
        bench.engine = std::make_unique<kv::LinkEngine>(bench.Ctx(), bench.port, bench.timer, safe);
        // Each call returns a time one second later than the one before, so two backups taken in
        // one test never get the same time.
        safe.Now = [this] { return kv::LocalDateTime{2026, 12, 13, 6, 0, ++second}; };
        // Backup failures are collected rather than shown, so tests can count and inspect them.
        safe.BackupProblem = [this](const std::string& text) { problems.push_back(text); };
    }
    kv::AppContext& Ctx() { return bench.Ctx(); }
    kv::LinkEngine& Engine() { return *bench.engine; }

    // Queues a single Ok for the write's confirmation, runs the bench until it is idle, and
    // returns SafeTransfer's own verdict on the write rather than the UI's.
    bool Write()
    {
        bench.prompt.answers = {kv::PromptAnswer::Ok};
        Engine().WriteToRadio();
        bench.Run();
        return safe.WriteSucceeded();
    }
    // Besides its outcome, each verification is checked to end with the engine idle and a result
    // recorded. A missing result yields NotRead, so the caller's comparison fails instead of
    // reading an empty optional.
    kv::VerifyOutcome Verify()
    {
        safe.StartVerify(Engine());
        bench.Run();
        EXPECT_FALSE(Engine().Active());
        EXPECT_TRUE(safe.LastVerify().has_value());
        return safe.LastVerify() ? safe.LastVerify()->Outcome : kv::VerifyOutcome::NotRead;
    }
    // A few channels and settings that differ from the radio's blank memory.
    void FillDocument()
    {
        auto& doc = Ctx().Doc.RadioData;
        kv::ViewNotifier quiet;
        // Channel 3 gets a frequency of its own, so a lost channel 3 block is told apart from
        // channels 1 and 40.
        for (const int n : {1, 3, 40}) kv::AppendChannel(doc, Ctx().Doc.Model, quiet, n, n == 3 ? "435.02500" : "433.00000");
        doc.OptFeatures.SquelchLevel = 5;
    }

    kvtest::LinkBench bench;
    kv::SimulatedRadio radio;
    kv::BackupStore store;
    kv::SafeTransfer safe;
    // Counter advanced by Now; it starts at zero for each rig.
    int second = 0;
    std::vector<std::string> problems;
};

// Names each part in the given language, keeping the order DifferingParts produced.
std::vector<std::string> Texts(const kv::Language& language, const std::vector<ImagePart>& parts)
{
    std::vector<std::string> out;
    for (const auto& p : parts) out.push_back(kv::PartText(language, p));
    return out;
}

// The written document is first cleared, then read back, so the read backup has to match what the
// read rebuilt. The expected bytes are that document committed to its Tmp copy and tagged
// kOwnVersion. The read's backup is listed first and the earlier write's second, and its channel
// count of 3 matches the three filled channels.
TEST(SafeTransfer, AGoodReadIsBackedUpAsTheDocumentItBecomes)
{
    SafeRig rig;
    rig.FillDocument();
    ASSERT_TRUE(rig.Write());  // gives the radio something to read
    rig.Ctx().Doc.RadioData = kv::RadioDataRec{};

    rig.bench.prompt.answers = {kv::PromptAnswer::Ok};
    rig.Engine().ReadFromRadio();
    rig.bench.Run();
    ASSERT_EQ(rig.bench.ui.readSucceeded, 1);
    rig.Engine().CompleteRead();
    kv::DocumentState saved = rig.Ctx().Doc;
    kv::CommitToTmp(saved);
    saved.RadioDataTmp.FileTag = kv::kOwnVersion;

    const auto list = rig.store.List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Kind, kv::BackupKind::Read);
    EXPECT_EQ(list[0].Channels, 3);
    EXPECT_EQ(kv::RealFileSystem().Read(list[0].Path), kv::PackRecord(saved.RadioDataTmp));
    EXPECT_EQ(list[1].Kind, kv::BackupKind::Write);
    EXPECT_TRUE(rig.problems.empty());
}

// onProgress keeps the radio's request count from the first moment a backup exists; 99 means "not
// seen yet". A count of 0 proves the backup was stored before any request reached the radio. The
// stored bytes are the document with the model written into it.
TEST(SafeTransfer, AWriteIsBackedUpBeforeTheFirstBlockGoesOut)
{
    SafeRig rig;
    rig.FillDocument();
    std::size_t requestsWhenBackedUp = 99;
    rig.bench.ui.onProgress = [&](int) {
        if (requestsWhenBackedUp == 99 && !rig.store.List().empty()) requestsWhenBackedUp = rig.radio.Requests().size();
    };
    ASSERT_TRUE(rig.Write());

    EXPECT_EQ(requestsWhenBackedUp, 0u);
    const auto list = rig.store.List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Kind, kv::BackupKind::Write);
    kv::RadioDataRec expected = rig.Ctx().Doc.RadioData;
    kv::StoreModel(rig.Ctx().Doc.Model, expected);
    EXPECT_EQ(kv::RealFileSystem().Read(list[0].Path), kv::PackRecord(expected));
}

// With every backup refused, the write still succeeds, and its prompts are the same two ids the
// other tests see, so no extra box is shown. Each failed backup adds one problem: one for the
// write, naming its _write.dat file, and a second for the later read, which still succeeds.
TEST(SafeTransfer, ABackupThatCannotBeWrittenIsToldOnceAndTheTransferGoesOn)
{
    RefusingFileSystem refusing;
    SafeRig rig({}, refusing);
    rig.FillDocument();
    ASSERT_TRUE(rig.Write());
    EXPECT_EQ(rig.bench.prompt.ids, (std::vector<int>{9005, 9010}));  // no box in the way
    ASSERT_EQ(rig.problems.size(), 1u);
    EXPECT_NE(rig.problems[0].find(kv::LangText(rig.Ctx().Lang, kv::kMsgBackupFailed)), std::string::npos);
    EXPECT_NE(rig.problems[0].find("_write.dat"), std::string::npos);

    rig.bench.prompt.answers = {kv::PromptAnswer::Ok};
    rig.Engine().ReadFromRadio();
    rig.bench.Run();
    EXPECT_EQ(rig.bench.ui.results, (std::vector<bool>{true, true}));
    EXPECT_EQ(rig.bench.ui.readSucceeded, 1);
    EXPECT_EQ(rig.problems.size(), 2u);
}

// Verification reads the whole image back. The fourth request after the write is the read of block
// 0000, and the last read before the closing request is block 12F0. It opens a second progress
// window with the verify caption and shows only the passed message. It leaves the document
// untouched, counts as no read and stores no backup.
TEST(SafeTransfer, VerifyReadsBackEveryBlockAndPasses)
{
    SafeRig rig;
    rig.FillDocument();
    ASSERT_TRUE(rig.Write());
    const kv::RadioDataRec before = rig.Ctx().Doc.RadioData;
    const std::size_t requestsBefore = rig.radio.Requests().size();

    EXPECT_EQ(rig.Verify(), kv::VerifyOutcome::Passed);

    // A read without its question or message, in a window that says what it is for.
    EXPECT_EQ(rig.bench.prompt.ids, (std::vector<int>{9005, 9010, kv::kMsgVerifyPassed}));
    EXPECT_EQ(rig.bench.ui.progressOpened, 2);
    EXPECT_EQ(rig.bench.ui.captions.back(), kv::LangText(rig.Ctx().Lang, kv::kVerifyCaptionText));
    EXPECT_EQ(rig.radio.Requests()[requestsBefore + 3], "R 0000");
    EXPECT_EQ(rig.radio.Requests()[rig.radio.Requests().size() - 2], "R 12F0");
    EXPECT_EQ(rig.bench.ui.readSucceeded, 0);
    EXPECT_EQ(rig.Ctx().Doc.RadioData, before);
    EXPECT_EQ(rig.store.List().size(), 1u);  // the read-back is no read to keep
    // Verified once: another needs another write.
    rig.safe.StartVerify(rig.Engine());
    EXPECT_FALSE(rig.Engine().Active());
}

// The simulated radio silently drops the two write blocks listed here. Verification then names
// exactly channel 3 and the optional features, in that order, joins them with ", " in an error
// message, and leaves both the document and its Tmp copy as they were.
TEST(SafeTransfer, VerifyNamesWhatARadioThatDropsBlocksLost)
{
    kv::SimRadioConfig config;
    config.DropWriteBlocks = {0x0020, 0x1200};  // channel 3, the optional features
    SafeRig rig(config);
    rig.FillDocument();
    ASSERT_TRUE(rig.Write());
    const kv::DocumentState before = rig.Ctx().Doc;

    EXPECT_EQ(rig.Verify(), kv::VerifyOutcome::Differs);

    EXPECT_EQ(rig.safe.LastVerify()->Parts, (std::vector<ImagePart>{{ImagePart::Channel, 3}, {ImagePart::OptFeatures, 0}}));
    ASSERT_EQ(rig.bench.prompt.ids.back(), kv::kMsgVerifyDiffers);
    const std::string& text = rig.bench.prompt.messages.back().text;
    EXPECT_NE(text.find("Channel 3, Optional features"), std::string::npos) << text;
    EXPECT_EQ(rig.bench.prompt.messages.back().icon, kv::PromptIcon::Error);
    EXPECT_EQ(rig.Ctx().Doc.RadioData, before.RadioData);
    EXPECT_EQ(rig.Ctx().Doc.RadioDataTmp, before.RadioDataTmp);
}

// Test mode with test data 1, 2, 3 and so on. Losing that single write block is reported only
// through TestDataDiffers, with no named part. factory refers into the live document, so the final
// check shows that verification did not overwrite the document's test data with the radio's.
TEST(SafeTransfer, TestDataLostInTheRadioIsReportedAndTheDocumentKeepsItsOwn)
{
    kv::SimRadioConfig config;
    config.DropWriteBlocks = {0x1FF0};
    SafeRig rig(config);
    auto& factory = rig.Ctx().Doc.Factory;
    factory.TestMode = true;
    std::iota(factory.TestData.begin(), factory.TestData.end(), std::uint8_t{1});
    ASSERT_TRUE(rig.Write());
    const auto testData = factory.TestData;

    EXPECT_EQ(rig.Verify(), kv::VerifyOutcome::Differs);
    EXPECT_TRUE(rig.safe.LastVerify()->TestDataDiffers);
    EXPECT_TRUE(rig.safe.LastVerify()->Parts.empty());
    EXPECT_EQ(factory.TestData, testData);
}

TEST(SafeTransfer, AReadBackThatFailsIsNoVerification)
{
    SafeRig rig;
    ASSERT_TRUE(rig.Write());
    // The radio stops answering block reads.
    rig.bench.port.tamper = [&](const kv::Bytes& frame, std::vector<kv::Bytes>& replies) {
        // Replies to every frame that starts with R and whose second byte is below 0x14 are
        // dropped, so no block read gets an answer.
        if (!frame.empty() && frame[0] == 'R' && frame[1] < 0x14) replies.clear();
    };
    // Cancel is the answer to the no-answer prompt, which ends the read-back.
    rig.bench.prompt.answers = {kv::PromptAnswer::Cancel};  // "no answer": give up

    EXPECT_EQ(rig.Verify(), kv::VerifyOutcome::NotRead);
    EXPECT_EQ(rig.bench.prompt.ids.back(), kv::kMsgVerifyNotRead);

    // A port that cannot be opened ends it at once.
    ASSERT_TRUE(rig.Write());
    rig.bench.port.lines[1].openable = false;
    EXPECT_EQ(rig.Verify(), kv::VerifyOutcome::NotRead);
}

// Each case flips the given bits at one address of an all-0xFF image and expects exactly the
// listed parts. In the scan-map case, bits 0 and 7 of one byte name channels 9 and 16, eight
// channels apart. An empty list means the address belongs to no named part.
TEST(ImageParts, EachAddressIsNamedAsTheViewsShowIt)
{
    const struct {
        int address;
        std::uint8_t bits;
        std::vector<ImagePart> parts;
    } cases[] = {
        {0x0025, 0x01, {{ImagePart::Channel, 3}}},
        {0x07F0, 0x01, {{ImagePart::Channel, 128}}},
        {0x0800, 0x01, {{ImagePart::Channel, 1}}},                                // present map
        {0x0811, 0x81, {{ImagePart::Channel, 9}, {ImagePart::Channel, 16}}},      // scan map, two bits
        {0x0825, 0x01, {{ImagePart::Vfo, 0}}},
        {0x0838, 0x01, {{ImagePart::Vfo, 0}}},                                    // the VFO's ID code
        {0x0845, 0x01, {{ImagePart::Channel, 1}}},                                // channel 1's ID code
        {0x103F, 0x01, {{ImagePart::Channel, 128}}},
        {0x1041, 0x08, {{ImagePart::FmPreset, 12}}},
        {0x1042, 0x10, {}},                                                       // beyond the 20 presets
        {0x1052, 0x01, {{ImagePart::FmRadio, 0}}},
        {0x1064, 0x01, {{ImagePart::FmPreset, 2}}},
        {0x10B5, 0x01, {{ImagePart::PowerOnText, 0}}},
        {0x10D0, 0x01, {{ImagePart::DtmfCode, 2}}},
        {0x1130, 0x01, {{ImagePart::DtmfMemory, 4}}},
        {0x1208, 0x01, {{ImagePart::OptFeatures, 0}}},
        {0x1215, 0x01, {{ImagePart::DtmfSettings, 0}}},
        {0x1230, 0x01, {{ImagePart::TestFreqs, 0}}},
        {0x12DF, 0x01, {{ImagePart::EmbMsg, 0}}},
        {0x12E5, 0x01, {}},
        {0x12F7, 0x01, {{ImagePart::ModelBand, 0}}},
    };
    for (const auto& c : cases) {
        kv::RadioImage a;
        a.fill(0xFF);
        kv::RadioImage b = a;
        b[static_cast<std::size_t>(c.address)] ^= c.bits;
        EXPECT_EQ(kv::DifferingParts(a, b), c.parts) << std::hex << c.address;
    }
}

// Eight changed bytes give eleven names. Bytes 0x0020 and 0x0021 both fall in channel 3, and
// 0x1208 and 0x1209 both in the optional features, yet each is named once. A whole zeroed map byte
// at 0x0800 names channels 1 to 8, and channel 1's ID code adds no second entry. The list comes
// out in view order, not in the order the addresses were changed.
TEST(ImageParts, EachPartIsNamedOnceInViewOrder)
{
    kv::RadioImage a;
    a.fill(0xFF);
    kv::RadioImage b = a;
    for (const int address : {0x1208, 0x1209, 0x0845, 0x0021, 0x0020, 0x0800, 0x10C0, 0x1100})
        b[static_cast<std::size_t>(address)] = 0x00;
    const auto parts = kv::DifferingParts(a, b);
    EXPECT_EQ(Texts(kvtest::StagedLanguage(), parts),
              (std::vector<std::string>{"Channel 1", "Channel 2", "Channel 3", "Channel 4", "Channel 5", "Channel 6",
                                        "Channel 7", "Channel 8", "DTMF BOT/EOT/stun/kill codes", "DTMF memory 1",
                                        "Optional features"}));
}

}  // namespace
