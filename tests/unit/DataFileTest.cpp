/*
 * Tests loading and saving of the packed radio data file in a real temporary directory.
 * DataFileImage builds file bytes from fixed offsets. Harness combines test prompts, a file system
 * whose reads, writes or replacement steps can fail, a version table, a fake process launcher and
 * a port-close counter into the DataFileEnv each call takes. The tests cover the version tag check
 * and hand-over, save/open round trips, refusal of bad files, rollback of failed saves with the
 * factory test data file, and the initialisation and template loaders.
 */
#include "document/DataFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "document/Codecs.h"
#include "unit/FaultyFileOps.h"
#include "unit/TestSupport.h"

namespace {

// Byte offsets of the packed document, written out here so that the fixtures
// do not depend on the packing code they test.
constexpr std::size_t kRecordSize = 10860;
// The channel count is a little-endian 16-bit value after the four-byte tag, and the 77-byte
// channel entries follow it directly.
constexpr std::size_t kChCountAt = 4;
constexpr std::size_t kChannelsAt = 6;
constexpr std::size_t kChannelSize = 77;
constexpr std::size_t kModelAt = 10315;
constexpr std::size_t kBandCodeAt = 10322;
constexpr std::size_t kOptAt = 10324;
// Option fields are addressed from the start of the option block.
constexpr std::size_t kSquelchAt = kOptAt + 2;
constexpr std::size_t kPF1LongAt = kOptAt + 60;
constexpr std::size_t kPF1ShortAt = kOptAt + 62;

// A data file built byte by byte.
class DataFileImage {
public:
    // Starts as a zero-filled record of full size carrying the tag V200.
    DataFileImage() : bytes_(kRecordSize, '\0') { Text(0, "V200"); }

    DataFileImage& Text(std::size_t at, std::string_view text)
    {
        bytes_.replace(at, text.size(), text);
        return *this;
    }
    DataFileImage& Int(std::size_t at, int value)
    {
        // Stores 16 bits low byte first; -1 becomes 0xFF 0xFF, which IntAt reads back as -1
        // through int16_t.
        bytes_[at] = static_cast<char>(value & 0xFF);
        bytes_[at + 1] = static_cast<char>((value >> 8) & 0xFF);
        return *this;
    }
    DataFileImage& Tag(std::string_view tag) { return Text(0, tag); }
    DataFileImage& ChCount(int n) { return Int(kChCountAt, n); }
    // A channel entry as the program creates it, at the given frequency.
    DataFileImage& Entry(int index, int chNum, std::string_view rxFreq)
    {
        // Within an entry, the channel number sits at 0, the receive frequency at 4 and the offset
        // at 13.
        const std::size_t at = kChannelsAt + static_cast<std::size_t>(index) * kChannelSize;
        Int(at, chNum);
        Text(at + 4, rxFreq);
        Text(at + 13, "0000000");
        Int(at + 52, 2);      // TxPower
        Text(at + 63, "000");  // IdCode
        Int(at + 73, 10);     // IdLen
        return *this;
    }
    // ChCount and entries 0.. with the numbers given, at 430.00000 MHz + index * 25 kHz.
    DataFileImage& Channels(std::initializer_list<int> numbers)
    {
        // Entry i gets FreqOf(i), so a test can tell which file entry a loaded channel came from.
        int i = 0;
        for (int n : numbers) {
            Entry(i, n, FreqOf(i));
            ++i;
        }
        return ChCount(i);
    }
    DataFileImage& Model(std::string_view code, int bandCode)
    {
        // The code must be at most seven characters; it is right-padded with blanks to the field
        // width.
        Text(kModelAt, std::string(code) + std::string(7 - code.size(), ' '));
        return Int(kBandCodeAt, bandCode);
    }
    DataFileImage& Resize(std::size_t size)
    {
        // Growing pads with 'T' so that trailing bytes are not zeros; shrinking cuts the record
        // short.
        bytes_.resize(size, 'T');
        return *this;
    }
    const std::string& Bytes() const { return bytes_; }

    // Gives 430.00000 MHz plus 25 kHz per index as eight record digits: index 2 gives "43005000".
    static std::string FreqOf(int index) { return std::to_string(43000000 + index * 2500); }

private:
    std::string bytes_;
};

// Channels 1 and 129 with a model code: the base image the open tests expect to load.
DataFileImage SoundImage() { return DataFileImage().Channels({1, 129}).Model("RV450M", 1); }

// Records program starts and exits without acting; startResult is what StartProgram reports.
class FakeProcess : public kv::ProcessControl {
public:
    bool StartProgram(const std::string& program, const std::vector<std::string>&) override
    {
        started.push_back(program);
        return startResult;
    }
    void ExitNow() override { ++exits; }

    bool startResult = true;
    std::vector<std::string> started;
    int exits = 0;
};

// The real file system, with reads or writes of paths with a given ending failing.
class FaultyFileSystem : public kv::FileSystem {
public:
    using kv::FileSystem::FileSystem;
    std::optional<kv::Bytes> Read(const std::string& path, std::size_t maxBytes) const override
    {
        if (Matches(path, failRead)) return std::nullopt;
        return kv::FileSystem::Read(path, maxBytes);
    }
    bool WriteReplacing(const std::string& path, const kv::Bytes& bytes) override
    {
        if (Matches(path, failWrite)) return false;
        return kv::FileSystem::WriteReplacing(path, bytes);
    }

    std::string failRead;
    std::string failWrite;

private:
    // True only for a non-empty ending that is a suffix of path, so the empty default disables the
    // fault.
    static bool Matches(const std::string& path, const std::string& ending)
    {
        return !ending.empty() && path.size() >= ending.size() &&
               path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
    }
};

// A document with three channels and an edit not yet stored.
kv::DocumentState ModifiedDocument()
{
    kv::DocumentState doc;
    kv::ViewNotifier views;
    kv::AppendChannel(doc.RadioData, doc.Model, views, 129, "430.00000");
    kv::AppendChannel(doc.RadioData, doc.Model, views, 1, "430.02500");
    kv::AppendChannel(doc.RadioData, doc.Model, views, 7, "431.00000");
    doc.RadioData.OptFeatures.SquelchLevel = 4;
    // The commit makes RadioDataTmp hold the three channels and the squelch level. The rename
    // afterwards leaves the working copy different, so DocumentMatchesTmp is false until a
    // successful save or open.
    kv::CommitToTmp(doc);
    doc.RadioData.Channels[2].ChName = "EDIT";
    return doc;
}

// Members are built in declaration order, so fs can take ops, and each Harness starts from its own
// modified document.
struct Harness {
    kvtest::TempDir dir;
    kvtest::TestServices ts;
    kvtest::FaultyFileOps ops;  // makes one step of the real file replacement fail
    FaultyFileSystem fs{ops};
    // A copy of the shipped table that a test may change per case.
    kv::VersionTable versions = kv::ShippedVersionTable();
    FakeProcess process;
    int portCloses = 0;
    std::function<bool(const std::string&)> beforeHandOver;
    kv::DocumentState doc = ModifiedDocument();

    kv::DataFileEnv Env()
    {
        // With "kvcps" and dir.Path(), a hand-over starts dir/<version>/kvcps. The lambda counts
        // port closes, and beforeHandOver stays empty unless a test sets it.
        return kv::DataFileEnv{ts.Services(), fs,       versions, dir.Path(), "kvcps",
                               &process,      [this] { ++portCloses; }, beforeHandOver};
    }
    void WriteFile(const std::string& name, const DataFileImage& image) const { dir.Write(name, image.Bytes()); }
};

void ExpectSameDocument(const kv::DocumentState& before, const kv::DocumentState& after)
{
    // Covers every part that a refused load or a failed save must leave alone, including both
    // copies of the factory test data.
    EXPECT_TRUE(after.RadioData == before.RadioData);
    EXPECT_TRUE(after.RadioDataTmp == before.RadioDataTmp);
    EXPECT_EQ(after.Model.ModelCode, before.Model.ModelCode);
    EXPECT_EQ(after.Model.BandText, before.Model.BandText);
    EXPECT_EQ(after.FileName, before.FileName);
    EXPECT_EQ(after.Untitled, before.Untitled);
    EXPECT_EQ(after.Factory.TestData, before.Factory.TestData);
    EXPECT_EQ(after.Factory.TestDataTmp, before.Factory.TestDataTmp);
}

std::uint8_t ByteAt(const std::string& bytes, std::size_t at) { return static_cast<std::uint8_t>(bytes.at(at)); }
int IntAt(const std::string& bytes, std::size_t at)
{
    // Reads two bytes low first and sign-extends through int16_t, mirroring DataFileImage::Int.
    return static_cast<std::int16_t>(ByteAt(bytes, at) | (ByteAt(bytes, at + 1) << 8));
}

int FileCount(const kvtest::TempDir& dir)
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++n;
    return n;
}

// ---------------------------------------------------------------- version tag

TEST(VersionTag, IsVAndANumberOfThreeCharacters)
{
    // A valid tag is 'V' plus exactly three characters forming a number with no blanks, so "V1.5"
    // and "V-12" pass. Lowercase, blanks, NULs and a fourth digit fail.
    const struct {
        std::string tag;
        bool valid;
    } cases[] = {
        {"V200", true}, {"V1.5", true}, {"V-12", true}, {"ABCD", false}, {"v200", false},
        {"VABC", false}, {"V20 ", false}, {std::string("V2\0\0", 4), false}, {"V2000", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(kv::IsValidVersionTag(c.tag), c.valid);
    }
}

TEST(OpenDataFile, TagNotPairedWithThisVersionIsRefused)
{
    using A = kv::PromptAnswer;
    // A non-tag raises 9065 alone. A foreign tag asks 9062; after Yes it gives 9063 with no
    // handling version, or 9002 when the start fails. Otherwise it starts dir/V300/kvcps after one
    // port close and exits. OpenDataFile is false in every row.
    const struct {
        const char* name;
        std::string tag;
        bool handled;       // the version table names a program version for the tag
        A answer;
        bool startResult;
        std::vector<int> ids;
        bool started, exited;
    } cases[] = {
        {"not a tag", "ABCD", true, A::Yes, true, {9065}, false, false},
        {"question answered No", "V300", true, A::No, true, {9062}, false, false},
        {"own tag without a pair", "V200", false, A::No, true, {9062}, false, false},
        {"Yes without a handling version", "V300", false, A::Yes, true, {9062, 9063}, false, false},
        {"Yes, program cannot start", "V300", true, A::Yes, false, {9062, 9002}, true, false},
        {"Yes, hand-over", "V300", true, A::Yes, true, {9062}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        // V200 is this program's own entry, paired with a tag no row uses.
        h.versions.Firm = {{"V200", "0595"}};
        if (c.handled) h.versions.Firm.push_back({"V300", c.tag});
        h.ts.prompt.answers = {c.answer};
        h.process.startResult = c.startResult;
        h.WriteFile("other.dat", SoundImage().Tag(c.tag));
        const kv::DocumentState before = h.doc;

        auto env = h.Env();
        EXPECT_FALSE(kv::OpenDataFile(env, h.doc, h.dir.File("other.dat")));

        EXPECT_EQ(h.ts.prompt.ids, c.ids);
        ExpectSameDocument(before, h.doc);
        EXPECT_EQ(h.process.started.size(), c.started ? 1u : 0u);
        if (c.started) {
            EXPECT_EQ(h.process.started[0], h.dir.Path() + "/V300/kvcps");
            EXPECT_EQ(h.portCloses, 1);
        }
        EXPECT_EQ(h.process.exits, c.exited ? 1 : 0);
        // The question must name the file's version as VersionDisplay formats it and offer Yes and
        // No.
        if (c.ids[0] == 9062) {
            const std::string& question = h.ts.prompt.messages[0].text;
            EXPECT_NE(question.find(kv::VersionDisplay(c.tag)), std::string::npos) << question;
            EXPECT_EQ(h.ts.prompt.messages[0].buttons, kv::PromptButtons::YesNo);
        }
    }
}

TEST(OpenDataFile, HandOverAsksFirstAndNeverSavesOverTheFileHandedOver)
{
    // beforeHandOver gets the file path before the port closes. Returning false keeps the program
    // running with no start, no exit and no 9002 prompt.
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "leaves" : "stays");
        Harness h;
        h.versions.Firm = {{"V200", "V200"}, {"V300", "V300"}};
        h.WriteFile("other.dat", SoundImage().Tag("V300"));
        std::vector<std::string> asked;
        h.beforeHandOver = [&](const std::string& keepFile) {
            asked.push_back(keepFile);
            EXPECT_EQ(h.portCloses, 0);  // asked while the program can still go on
            return leave;
        };
        auto env = h.Env();
        EXPECT_FALSE(kv::OpenDataFile(env, h.doc, h.dir.File("other.dat")));
        EXPECT_EQ(asked, std::vector<std::string>{h.dir.File("other.dat")});
        EXPECT_EQ(h.ts.prompt.ids, std::vector<int>{9062});  // staying is no failure: no 9002
        EXPECT_EQ(h.process.started.size(), leave ? 1u : 0u);
        EXPECT_EQ(h.process.exits, leave ? 1 : 0);
        EXPECT_EQ(h.portCloses, leave ? 1 : 0);
    }
}

TEST(OpenDataFile, PairedTagOfAnotherVersionLoadsAsOwnTag)
{
    Harness h;
    // Pairing V150 with V200 makes a V150 file load silently, after which both copies carry the
    // own tag.
    h.versions.Firm.push_back({"V200", "V150"});
    h.WriteFile("old.dat", SoundImage().Tag("V150"));
    auto env = h.Env();
    ASSERT_TRUE(kv::OpenDataFile(env, h.doc, h.dir.File("old.dat")));
    EXPECT_TRUE(h.ts.prompt.ids.empty());
    EXPECT_EQ(h.doc.RadioData.FileTag.Str(), "V200");
    EXPECT_EQ(h.doc.RadioDataTmp.FileTag.Str(), "V200");
}

// ---------------------------------------------------------------- save and open

TEST(DataFile, SaveThenOpenGivesTheSameDocument)
{
    // Fields across all record parts, including embedded NULs and a negative spare value, show
    // that packing keeps raw bytes rather than stripped text.
    Harness h;
    kv::DocumentState& doc = h.doc;
    doc.Model = kv::ModelState{std::string(kv::kModelRV450), "136 - 174 MHz"};
    kv::SetBandLimits(doc.Model);
    kv::RadioDataRec& d = doc.RadioData;
    d.Channels[0].RxFreq = "14500000";
    d.Channels[1].ChName = std::string("A\0B", 3);
    d.Channels[1].Spare54 = 7;
    d.Channels[2].ShiftDir = 2;
    d.Channels[2].Offset = "0060000";
    d.Channels[2].RxTone = 12;
    d.FMChannels[3].Empty = 0;
    d.FMChannels[3].Freq = "08810000";
    d.TestFreqs[4].Freq2 = std::string("\0abc", 4);
    d.OptFeatures.OptSpare22 = -3;
    d.OptFeatures.PowerOnText = "HELLO";
    d.DTMF.Bot.Len = 3;
    d.DTMF.Bot.Code = "123";
    d.DTMF.Memory[15].Len = 5;
    d.DTMF.Memory[15].Code = "98765";
    d.EmbMsg.Line[3] = std::string("\0LINE", 5);

    auto env = h.Env();
    ASSERT_TRUE(kv::SaveDataFile(env, doc, h.dir.File("round.dat")));
    EXPECT_TRUE(h.ts.prompt.ids.empty());
    EXPECT_TRUE(kv::DocumentMatchesTmp(doc));
    EXPECT_FALSE(doc.Untitled);
    EXPECT_EQ(doc.FileName, h.dir.File("round.dat"));

    const std::string bytes = h.dir.Read("round.dat");
    // The file is exactly one record, checked through this test's own offsets rather than the
    // packing code.
    ASSERT_EQ(bytes.size(), kRecordSize);
    EXPECT_EQ(bytes.substr(0, 4), "V200");
    EXPECT_EQ(IntAt(bytes, kChCountAt), 3);
    EXPECT_EQ(IntAt(bytes, kChannelsAt), 129);
    EXPECT_EQ(bytes.substr(kChannelsAt + 4, 8), "14500000");
    EXPECT_EQ(IntAt(bytes, kChannelsAt + kChannelSize), 1);
    EXPECT_EQ(bytes.substr(kModelAt, 7), "RV450  ");
    EXPECT_EQ(IntAt(bytes, kBandCodeAt), 8);
    EXPECT_EQ(IntAt(bytes, kSquelchAt), 4);

    // A second harness with a fresh document opens the file, so equality cannot come from shared
    // state; only the version table is copied.
    Harness other;
    other.versions = h.versions;
    auto otherEnv = other.Env();
    ASSERT_TRUE(kv::OpenDataFile(otherEnv, other.doc, h.dir.File("round.dat")));
    EXPECT_TRUE(other.ts.prompt.ids.empty());
    EXPECT_TRUE(other.doc.RadioData == doc.RadioData);
    EXPECT_TRUE(kv::DocumentMatchesTmp(other.doc));
    EXPECT_EQ(other.doc.Model.ModelCode, "RV450");
    EXPECT_EQ(other.doc.Model.BandText, "136 - 174 MHz");
    EXPECT_EQ(other.doc.Model.BandLow, 136);
    EXPECT_EQ(other.doc.RadioInfo.BandCode, 8);
    EXPECT_FALSE(other.doc.Untitled);
    EXPECT_EQ(other.doc.FileName, h.dir.File("round.dat"));
}

TEST(OpenDataFile, UnusableFilesAreRefusedWithTheDocumentKept)
{
    const auto entry = [](int index) { return kChannelsAt + static_cast<std::size_t>(index) * kChannelSize; };
    // chCount -1 marks rows refused with 9002 and the document untouched: missing or short files,
    // a count outside 0..129, a channel number outside 1..129, or a number used twice. Zero
    // channels, junk beyond ChCount and extra bytes after the record still load.
    const struct {
        const char* name;
        std::function<std::optional<DataFileImage>()> file;
        int chCount;  // of the loaded document; -1: refused
    } cases[] = {
        {"missing", [] { return std::nullopt; }, -1},
        {"one byte short", [] { return SoundImage().Resize(kRecordSize - 1); }, -1},
        {"only the tag", [] { return SoundImage().Resize(4); }, -1},
        {"ChCount -1", [] { return SoundImage().ChCount(-1); }, -1},
        {"ChCount 130", [] { return SoundImage().ChCount(130); }, -1},
        {"ChNum 0", [&] { return SoundImage().Int(entry(1), 0); }, -1},
        {"ChNum 130", [&] { return SoundImage().Int(entry(0), 130); }, -1},
        {"ChNum twice", [] { return DataFileImage().Channels({5, 129, 5}); }, -1},
        {"no channels", [] { return SoundImage().ChCount(0); }, 0},
        {"garbage after ChCount", [&] { return SoundImage().Int(entry(2), 1).Int(entry(3), 999); }, 2},
        {"longer file", [] { return SoundImage().Resize(kRecordSize + 50); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        // The missing case writes no file at all.
        if (const auto image = c.file()) h.WriteFile("f.dat", *image);
        const kv::DocumentState before = h.doc;
        auto env = h.Env();
        const bool opened = kv::OpenDataFile(env, h.doc, h.dir.File("f.dat"));
        EXPECT_EQ(opened, c.chCount >= 0);
        if (c.chCount < 0) {
            EXPECT_EQ(h.ts.prompt.ids, std::vector<int>{9002});
            ExpectSameDocument(before, h.doc);
        } else {
            EXPECT_TRUE(h.ts.prompt.ids.empty());
            EXPECT_EQ(h.doc.RadioData.ChCount, c.chCount);
            EXPECT_TRUE(kv::DocumentMatchesTmp(h.doc));
        }
    }
}

TEST(SaveDataFile, WritesTheRecordOverTheStartOfAnExistingFile)
{
    // Saving overwrites the first kRecordSize bytes and keeps whatever follows them; a shorter old
    // file ends up exactly one record long.
    const std::string tail("TAIL\0BYTES", 10);
    const struct {
        const char* name;
        std::optional<std::string> old;
        std::string tail;  // what follows the record afterwards
    } cases[] = {
        {"new file", std::nullopt, ""},
        {"shorter file", std::string(100, 'x'), ""},
        {"same size", std::string(kRecordSize, 'x'), ""},
        {"longer file", std::string(kRecordSize, 'x') + tail, tail},
    };
    std::string record;  // the bytes of the first save, the same for every case
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        if (c.old) h.dir.Write("f.dat", *c.old);
        auto env = h.Env();
        ASSERT_TRUE(kv::SaveDataFile(env, h.doc, h.dir.File("f.dat")));
        const std::string bytes = h.dir.Read("f.dat");
        ASSERT_EQ(bytes.size(), kRecordSize + c.tail.size());
        EXPECT_EQ(bytes.substr(kRecordSize), c.tail);
        // The first case captures the record, and every later case must write the same bytes
        // whatever the old file held.
        if (record.empty()) record = bytes.substr(0, kRecordSize);
        EXPECT_EQ(bytes.substr(0, kRecordSize), record);
        EXPECT_EQ(FileCount(h.dir), 1);  // no temporary file left behind
    }
}

TEST(SaveDataFile, AnyFailingStepKeepsBothOldFilesAndTheModifiedState)
{
    struct Case {
        std::string name;
        kvtest::FileFault fault;
        std::string faultOn, failRead;
    };
    // One case makes the old data file unreadable. The others apply each fault from
    // kEveryFileFault to the .dat and then the .ted file.
    std::vector<Case> cases{{"old data file unreadable", kvtest::FileFault::None, "", "f.dat"}};
    for (const auto& f : kvtest::kEveryFileFault)
        for (const char* file : {".dat", ".ted"}) cases.push_back({std::string(f.name) + " on " + file, f.fault, file, ""});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        // In test mode with changed test data the save writes both files, so a fault in either
        // must leave both as they were.
        h.doc.Factory.TestMode = true;
        h.doc.Factory.TestData.fill(0x55);  // an unsaved edit of the test data
        h.dir.Write("f.dat", "OLD CONTENT");
        h.dir.Write("f.ted", "OLD TEST DATA 16");
        h.ops.fault = c.fault;
        h.ops.ending = c.faultOn;
        h.fs.failRead = c.failRead;
        const kv::DocumentState before = h.doc;

        auto env = h.Env();
        EXPECT_FALSE(kv::SaveDataFile(env, h.doc, h.dir.File("f.dat")));

        // Each failure raises 9002, keeps the document and its unsaved state, keeps both old files
        // byte for byte, and leaves no temporary file.
        EXPECT_EQ(h.ts.prompt.ids, std::vector<int>{9002});
        ExpectSameDocument(before, h.doc);
        EXPECT_FALSE(kv::DocumentMatchesTmp(h.doc));
        EXPECT_EQ(h.dir.Read("f.dat"), "OLD CONTENT");
        EXPECT_EQ(h.dir.Read("f.ted"), "OLD TEST DATA 16");
        EXPECT_EQ(kvtest::FileNamesIn(h.dir.Path()), (std::set<std::string>{"f.dat", "f.ted"}));
    }
}

TEST(SaveDataFile, ReadOnlyFileIsRefusedAndALinkIsWrittenThrough)
{
    Harness h;
    h.dir.Write("ro.dat", "OLD CONTENT");
    // A file with only owner read permission is refused and keeps its content.
    std::filesystem::permissions(h.dir.File("ro.dat"), std::filesystem::perms::owner_read);
    auto env = h.Env();
    EXPECT_FALSE(kv::SaveDataFile(env, h.doc, h.dir.File("ro.dat")));
    EXPECT_EQ(h.ts.prompt.ids, std::vector<int>{9002});
    EXPECT_EQ(h.dir.Read("ro.dat"), "OLD CONTENT");
    EXPECT_FALSE(kv::DocumentMatchesTmp(h.doc));

    h.dir.Write("store/plan.dat", "OLD CONTENT");
    // Saving goes through a link: the link stays a link, the target under store/ takes the record,
    // and FileName keeps the link path.
    std::filesystem::create_symlink("store/plan.dat", h.dir.File("plan.dat"));
    ASSERT_TRUE(kv::SaveDataFile(env, h.doc, h.dir.File("plan.dat")));
    EXPECT_TRUE(std::filesystem::is_symlink(h.dir.File("plan.dat")));
    EXPECT_EQ(h.dir.Read("store/plan.dat").size(), kv::kRadioDataRecSize);
    EXPECT_TRUE(kv::DocumentMatchesTmp(h.doc));
    EXPECT_EQ(h.doc.FileName, h.dir.File("plan.dat"));
}

TEST(DataFile, FactoryTestModeKeepsTheTestDataBesideTheFile)
{
    Harness h;
    h.doc.Factory.TestMode = true;
    // Sixteen distinct bytes, 0xA0..0xAF, let both ends of the .ted file be checked.
    for (std::size_t i = 0; i < 16; ++i) h.doc.Factory.TestData[i] = static_cast<std::uint8_t>(0xA0 + i);
    auto env = h.Env();
    ASSERT_TRUE(kv::SaveDataFile(env, h.doc, h.dir.File("x.dat")));
    const std::string ted = h.dir.Read("x.ted");
    ASSERT_EQ(ted.size(), 16u);
    EXPECT_EQ(ByteAt(ted, 0), 0xA0);
    EXPECT_EQ(ByteAt(ted, 15), 0xAF);

    Harness other;
    // The reader is in test mode too; loading sets both TestData and TestDataTmp from the .ted
    // file.
    other.doc.Factory.TestMode = true;
    auto otherEnv = other.Env();
    ASSERT_TRUE(kv::OpenDataFile(otherEnv, other.doc, h.dir.File("x.dat")));
    EXPECT_EQ(other.doc.Factory.TestData, h.doc.Factory.TestData);
    EXPECT_EQ(other.doc.Factory.TestDataTmp, h.doc.Factory.TestData);
    EXPECT_TRUE(kv::DocumentMatchesTmp(other.doc));

    // Outside test mode no companion file is written.
    Harness plain;
    auto plainEnv = plain.Env();
    ASSERT_TRUE(kv::SaveDataFile(plainEnv, plain.doc, plain.dir.File("y.dat")));
    EXPECT_FALSE(std::filesystem::exists(plain.dir.File("y.ted")));
}

// ---------------------------------------------------------------- initialisation files

TEST(LoadInitFile, KeepsChannelOneAndTheVfoUnlessKeepAll)
{
    // The file holds channels 129, 1, 2, 3 under a non-tag. Without keepAll only 1 and 129 remain,
    // with 1 first; with keepAll all four keep file order. PF1 long/short become 1 and 4 for
    // "RV450M" and keep the file's 2 and 1 for "RV450".
    const struct {
        const char* name;
        std::string model;
        bool keepAll;
        std::vector<int> numbers;
        int pf1Long, pf1Short;
    } cases[] = {
        {"New, KV-720", "RV450M", false, {1, 129}, 1, 4},
        {"Init, KV-720", "RV450M", true, {129, 1, 2, 3}, 1, 4},
        {"New, KV-720M", "RV450", false, {1, 129}, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.doc.Model.ModelCode = c.model;
        // No tag check for initialisation files.
        h.WriteFile("init.dat", DataFileImage()
                                    .Tag("ABCD")
                                    .Channels({129, 1, 2, 3})
                                    .Model(c.model, 1)
                                    .Int(kSquelchAt, 5)
                                    .Int(kPF1LongAt, 2)
                                    .Int(kPF1ShortAt, 1));
        auto env = h.Env();
        kv::LoadInitFile(env, h.doc, h.dir.File("init.dat"), c.keepAll);

        EXPECT_TRUE(h.ts.prompt.ids.empty());
        const kv::RadioDataRec& d = h.doc.RadioData;
        ASSERT_EQ(d.ChCount, static_cast<int>(c.numbers.size()));
        for (std::size_t i = 0; i < c.numbers.size(); ++i) {
            EXPECT_EQ(d.Channels[i].ChNum, c.numbers[i]) << i;
            // Frequencies travel with their entries (entry k of the file is at FreqOf(k)).
            const int fileIndex = c.numbers[i] == 129 ? 0 : c.numbers[i];
            EXPECT_EQ(d.Channels[i].RxFreq.Str(), DataFileImage::FreqOf(fileIndex)) << i;
        }
        // The loaded record takes the own tag and is copied to RadioDataTmp.
        EXPECT_EQ(d.FileTag.Str(), "V200");
        EXPECT_EQ(d.OptFeatures.SquelchLevel, 5);
        EXPECT_EQ(d.OptFeatures.PF1Long, c.pf1Long);
        EXPECT_EQ(d.OptFeatures.PF1Short, c.pf1Short);
        EXPECT_TRUE(d == h.doc.RadioDataTmp);
    }
}

TEST(LoadInitFile, UnusableFileIsSilentAndResyncsTheTransferCopy)
{
    // Every failure is silent and keeps the working copy, yet RadioDataTmp is set to it. The
    // harness starts with the two copies different, so the last check catches a skipped resync.
    const struct {
        const char* name;
        std::optional<DataFileImage> file;
    } cases[] = {
        {"missing", std::nullopt},
        {"short", SoundImage().Resize(kRecordSize - 1)},
        {"ChNum twice", DataFileImage().Channels({1, 1})},
        {"ChCount 200", SoundImage().ChCount(200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        if (c.file) h.WriteFile("init.dat", *c.file);
        const kv::RadioDataRec working = h.doc.RadioData;
        auto env = h.Env();
        kv::LoadInitFile(env, h.doc, h.dir.File("init.dat"), true);
        EXPECT_TRUE(h.ts.prompt.ids.empty());
        EXPECT_TRUE(h.doc.RadioData == working);
        EXPECT_TRUE(h.doc.RadioDataTmp == working);
    }
}

TEST(LoadTemplateFile, TakesTheSettingsButNoChannelsAndKeepsTheModel)
{
    const struct {
        const char* name;
        std::optional<DataFileImage> file;
        std::vector<int> ids;
        bool loaded;
    } cases[] = {
        {"template", DataFileImage().Channels({1, 2, 129}).Model("RV450", 8).Int(kSquelchAt, 6), {}, true},
        // Its channels are dropped, so they need not be sound.
        {"channels unsound", DataFileImage().Channels({1, 1}).Int(kSquelchAt, 6), {}, true},
        {"missing", std::nullopt, {}, false},
        {"not a tag", SoundImage().Tag("ABCD"), {9065}, false},
        {"short", SoundImage().Resize(100), {9002}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        if (c.file) h.WriteFile("t.dat", *c.file);
        const kv::DocumentState before = h.doc;
        auto env = h.Env();
        kv::LoadTemplateFile(env, h.doc, h.dir.File("t.dat"));
        EXPECT_EQ(h.ts.prompt.ids, c.ids);
        if (!c.loaded) {
            ExpectSameDocument(before, h.doc);
            // The loader neither creates nor deletes the template file.
            EXPECT_EQ(std::filesystem::exists(h.dir.File("t.dat")), c.file.has_value());
            continue;
        }
        EXPECT_EQ(h.doc.RadioData.ChCount, 0);
        EXPECT_EQ(h.doc.RadioData.OptFeatures.SquelchLevel, 6);
        EXPECT_TRUE(h.doc.RadioData.Model == before.RadioData.Model);
        EXPECT_EQ(h.doc.Model.ModelCode, before.Model.ModelCode);
        EXPECT_EQ(h.doc.Model.BandText, before.Model.BandText);
        EXPECT_TRUE(h.doc.RadioData == h.doc.RadioDataTmp);
    }
}

}  // namespace
