// The document diff: every kind of change between two documents in readable
// terms, what does not count as a change, the JSON form, and reading the
// files to compare.
#include "document/DocumentDiff.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/DataFile.h"
#include "document/DocumentJson.h"
#include "unit/TestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// Makes a channel with a stored offset of 5.00000, ID code 000 followed by a NUL, and power 2,
// which the diff shows as high. ShiftDir keeps its default, so the diff reports the offset as not
// applied.
kv::ChInfoRec Channel(int number, const char* rx, const char* name)
{
    kv::ChInfoRec ch;
    ch.ChNum = static_cast<kv::Integer>(number);
    ch.RxFreq = rx;
    ch.Offset = "0500000";
    ch.ChName = name;
    ch.IdCode = std::string("000\0", 4);
    ch.TxPower = 2;
    return ch;
}

kv::FMChRec Fm(int empty, const char* freq)
{
    kv::FMChRec fm;
    fm.Empty = static_cast<kv::Integer>(empty);
    fm.Freq = freq;
    return fm;
}

// Len and Code are set separately, so a test can change one without the other.
kv::DTMFCodeRec Code(int len, const char* digits)
{
    kv::DTMFCodeRec code;
    code.Len = static_cast<kv::Integer>(len);
    code.Code = digits;
    return code;
}

// Channels 1 and 12 and the VFO entry, one FM preset, a DTMF memory, some options.
kv::RadioDataRec Base()
{
    kv::RadioDataRec doc;
    doc.Model.ModelCode = "RV450";
    doc.Model.BandCode = 1;
    // ChCount 3 covers exactly the three entries set. Slot 3 and later lie outside the document
    // until a test raises the count.
    doc.ChCount = 3;
    doc.Channels[0] = Channel(1, "43502500", "ONE");
    doc.Channels[1] = Channel(12, "43502500", "TWELV");
    doc.Channels[2] = Channel(129, "43500000", "");
    doc.FMChannels[0] = Fm(0, "09050000");
    doc.TestFreqs[0].Freq1 = "43510000";
    doc.TestFreqs[0].Freq2 = "43510000";
    // Tot 4 reads as 60 s and 8 as 120 s, 15 s per step.
    doc.OptFeatures.Tot = 4;
    doc.DTMF.Memory[2] = Code(3, "123");
    doc.EmbMsg.Line[0] = "WELCOME";
    return doc;
}

Lines LinesOf(const std::vector<kv::DocumentDifference>& diff)
{
    // Renders each difference with Line, in the order DiffDocuments returns them.
    Lines lines;
    for (const auto& d : diff) lines.push_back(d.Line());
    return lines;
}

TEST(DocumentDiff, EveryKindOfChangeReadsInItsOwnTerms)
{
    // Each case changes a copy of Base and expects the lines in exact order. Within a section,
    // lines follow the record's field order, and numbered channels come before the VFO entry.
    const struct {
        const char* what;
        std::function<void(kv::RadioDataRec&)> change;
        Lines lines;
    } cases[] = {
        {"receive frequency without shift moves the transmit frequency along",
         [](auto& d) { d.Channels[1].RxFreq = "43505000"; },
         {"channel 12: Rx 435.02500 -> 435.05000", "channel 12: Tx 435.02500 -> 435.05000"}},
        {"a shift shows as the transmit frequency",
         [](auto& d) { d.Channels[0].ShiftDir = 2; },
         {"channel 1: Tx 435.02500 -> 440.02500"}},
        {"an offset that is not applied shows as the stored offset",
         [](auto& d) { d.Channels[0].Offset = "1000000"; },
         {"channel 1: Offset 5.00000 (not applied) -> 10.00000 (not applied)"}},
        {"an added and a removed channel", [](auto& d) {
             // Channel 40 put into channel 12's slot reads as a removal and an addition, because
             // entries are matched by channel number, not by slot.
             d.Channels[1] = Channel(40, "43505000", "NEW");
         },
         {"channel 12: removed", "channel 40: added"}},
        {"VFO entry and channel settings by name",
         [](auto& d) {
             // RxTone 1 reads 67.0, TxTone 51 reads 017N, BandWidth 2 reads narrow and BusyLock 7
             // is shown raw. TxPower 0 on entry 129 is reported under VFO.
             d.Channels[2].TxPower = 0;
             d.Channels[0].RxTone = 1;
             d.Channels[0].TxTone = 51;
             d.Channels[0].Bandwidth = 2;
             d.Channels[0].ScanSkip = 1;
             d.Channels[0].BusyLock = 7;
             d.Channels[0].ChName = "TWO";
             d.Channels[0].IdCode = "12345";
         },
         {"channel 1: Rx tone off -> 67.0", "channel 1: Tx tone off -> 017N", "channel 1: Busy lock off -> 7",
          "channel 1: Bandwidth wide -> narrow", "channel 1: Scan scanned -> skipped", "channel 1: Name \"ONE\" -> \"TWO\"",
          "channel 1: ID code \"000\" -> \"12345\"", "VFO: Power high -> low"}},
        {"options in their units",
         [](auto& d) {
             // FreqStep 1 is 6.25 kHz against 5 kHz at 0. PrioCh 12 names channel 12 where 0 is
             // none. VoxDelay 3 is 2.0 s against 0.5 s at 0. PF1Long is shown as the raw number.
             d.OptFeatures.Tot = 8;
             d.OptFeatures.VoxDelay = 3;
             d.OptFeatures.FreqStep = 1;
             d.OptFeatures.PrioCh = 12;
             d.OptFeatures.PF1Long = 4;
             d.OptFeatures.PowerOnText = "HELLO";
         },
         {"optional features: FreqStep 5 kHz -> 6.25 kHz", "optional features: PrioCh none -> channel 12",
          "optional features: Tot 60 s -> 120 s", "optional features: PF1Long 0 -> 4",
          "optional features: VoxDelay 0.5 s -> 2.0 s", "optional features: PowerOnText \"\" -> \"HELLO\""}},
        {"DTMF codes and settings",
         [](auto& d) {
             // Index 2 is reported as memory 3, so memory numbers are one-based. The code EF is
             // shown as *#, an empty code as none, and Rate 2 as 150 ms against 50 ms at 0.
             d.DTMF.Memory[2] = Code(4, "1234");
             d.DTMF.Memory[3] = Code(2, "EF");
             d.DTMF.Bot = Code(1, "5");
             d.DTMF.Rate = 2;
         },
         {"DTMF: Rate 50 ms -> 150 ms", "DTMF: Bot none -> 5", "DTMF memory 3: 123 -> 1234", "DTMF memory 4: none -> *#"}},
        {"a code whose length alone changed shows the lengths",
         [](auto& d) { d.DTMF.Memory[2].Len = 4; },
         {"DTMF memory 3: 123 (length 3) -> 123 (length 4)"}},
        {"FM presets, test frequencies, message, model and file tag",
         [](auto& d) {
             // Preset index 0 reads as preset 1 at 90.500, and a test frequency of all F reads as
             // none. Base leaves FileTag at its default, which shows as V200.
             d.FMChannels[0].Empty = 1;
             d.FMChannels[1] = Fm(0, "10800000");
             d.TestFreqs[0].Freq2 = "FFFFFFFF";
             d.EmbMsg.Line[3] = "BYE";
             d.Model.ModelCode = "RV450M";
             d.Model.BandCode = 8;
             d.FileTag = "V100";
         },
         {"file: tag \"V200\" -> \"V100\"", "model: model KV-720M -> KV-720", "model: band 420 - 490 MHz -> 136 - 174 MHz",
          "FM preset 1: 90.500 -> empty", "FM preset 2: empty -> 108.000", "test frequency slot 0: Freq2 435.10000 -> none",
          "embedded message: line 4 \"\" -> \"BYE\""}},
        {"padding, entry order and an empty preset's old frequency are no change",
         [](auto& d) {
             // Trailing NULs in a name or message line, swapping two entries, and a new frequency
             // in preset 6 (still marked empty) all give no lines.
             d.Channels[0].ChName = std::string("ONE\0\0", 5);
             std::swap(d.Channels[0], d.Channels[1]);
             d.FMChannels[5].Freq = "10000000";
             d.EmbMsg.Line[0] = std::string("WELCOME\0", 8);
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const kv::RadioDataRec a = Base();
        kv::RadioDataRec b = a;
        c.change(b);
        EXPECT_EQ(LinesOf(kv::DiffDocuments(a, b)), c.lines);
    }
}

TEST(DocumentDiff, DirectionDecidesAddedOrRemovedAndTheEntriesCarryTheSummary)
{
    const kv::RadioDataRec a = Base();
    kv::RadioDataRec b = a;
    // Slot 3 is added and ChCount raised to 4, so the new channel is inside the document.
    b.Channels[3] = Channel(40, "43505000", "NEW");
    // ShiftDir 1 gives Tx 430.05000, the 5.00000 offset below Rx. ShiftDir 2 above moved Tx up by
    // the same amount.
    b.Channels[3].ShiftDir = 1;
    b.ChCount = 4;

    const auto forward = kv::DiffDocuments(a, b);
    ASSERT_EQ(forward.size(), 1u);
    EXPECT_EQ(forward[0].change, kv::DiffChange::Added);
    EXPECT_EQ(forward[0].before, "");
    EXPECT_EQ(forward[0].after, "Rx 435.05000, Tx 430.05000, name \"NEW\"");
    // Swapping the arguments turns the addition into a removal, and the removed entry's before
    // text equals the added entry's after text.
    const auto backward = kv::DiffDocuments(b, a);
    ASSERT_EQ(backward.size(), 1u);
    EXPECT_EQ(backward[0].Line(), "channel 40: removed");
    EXPECT_EQ(backward[0].before, forward[0].after);
}

TEST(DocumentDiff, WithALanguageTheWordsAreThoseOfTheEditors)
{
    const kv::RadioDataRec a = Base();
    kv::RadioDataRec b = a;
    b.Channels[0].TxPower = 0;
    b.Channels[2].ScanSkip = 1;
    b.Channels[3] = Channel(40, "43505000", "");
    b.ChCount = 4;
    b.OptFeatures.Tot = 8;
    // With a Language, section, field and value words come from it, while values with units such
    // as 60 s read the same in both languages.
    const struct {
        int language;
        Lines lines;
    } cases[] = {
        {kv::kEnglish,
         {"Channel 1: TX Power High -> Low", "Channel 40: added", "VFO: Scan Add -> Skip",
          "Optional Features: TOT (s) 60 s -> 120 s"}},
        {kv::kChinese,
         {"信道 1: 发射功率 高 -> 低", "信道 40: 新增", "VFO: 扫描 加入 -> 跳过", "可选功能: 发射限时(秒) 60 s -> 120 s"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const kv::Language language = kvtest::StagedLanguage(c.language);
        EXPECT_EQ(LinesOf(kv::DiffDocuments(a, b, &language)), c.lines);
    }
}

TEST(DocumentDiff, JsonListsEachDifferenceAsciiOnly)
{
    const kv::RadioDataRec a = Base();
    // Equal documents give equal true and an empty list, and an empty diff gives empty text.
    EXPECT_EQ(kv::DiffToJson(kv::DiffDocuments(a, a)), "{\n  \"equal\": true,\n  \"differences\": []\n}\n");
    EXPECT_EQ(kv::DiffToText({}), "");

    kv::RadioDataRec b = a;
    b.Channels[0].ChName = "A\"\xE9";
    b.OptFeatures.Tot = 8;
    const auto diff = kv::DiffDocuments(a, b);
    // Byte 0xE9 is written as the four characters \xE9. The JSON then escapes the quotes and
    // backslashes in these texts once more, and number is null for a section without numbers.
    EXPECT_EQ(kv::DiffToText(diff), "channel 1: Name \"ONE\" -> \"A\"\\xE9\"\noptional features: Tot 60 s -> 120 s\n");
    EXPECT_EQ(kv::DiffToJson(diff),
              "{\n  \"equal\": false,\n  \"differences\": [\n"
              "    {\"section\": \"channel\", \"number\": 1, \"field\": \"Name\", \"change\": \"changed\", "
              "\"before\": \"\\\"ONE\\\"\", \"after\": \"\\\"A\\\"\\\\xE9\\\"\", "
              "\"text\": \"channel 1: Name \\\"ONE\\\" -> \\\"A\\\"\\\\xE9\\\"\"},\n"
              "    {\"section\": \"optional features\", \"number\": null, \"field\": \"Tot\", \"change\": \"changed\", "
              "\"before\": \"60 s\", \"after\": \"120 s\", \"text\": \"optional features: Tot 60 s -> 120 s\"}\n"
              "  ]\n}\n");
}

TEST(DocumentDiff, FilesAreReadAsDataFilesOrJsonAndRefusedWithTheirMessage)
{
    kvtest::TempDir dir;
    kv::RadioDataRec doc = Base();
    // The files are an exact packed record, one with extra bytes, one cut short, plain text, a
    // record with a duplicate channel number, JSON with an uppercase extension, and JSON whose
    // ChCount is a text.
    const auto packed = kv::PackRecord(doc);
    dir.Write("plan.dat", std::string(packed.begin(), packed.end()));
    dir.Write("long.dat", std::string(packed.begin(), packed.end()) + "tail");
    dir.Write("short.dat", std::string(packed.begin(), packed.begin() + 100));
    dir.Write("text.dat", "hello, this is no data file");
    kv::RadioDataRec unsound = doc;
    // Giving slot 1 number 1 repeats channel 1, which the reader refuses with a detail starting
    // Channels[1].ChNum.
    unsound.Channels[1].ChNum = 1;
    const auto unsoundBytes = kv::PackRecord(unsound);
    dir.Write("twice.dat", std::string(unsoundBytes.begin(), unsoundBytes.end()));
    dir.Write("plan.JSON", kv::DocumentToJson(doc));
    std::string badJson = kv::DocumentToJson(doc);
    // Replaces the 12 characters of "ChCount": 3, quotes included, so the count becomes a text.
    badJson.replace(badJson.find("\"ChCount\": 3"), 12, "\"ChCount\": \"x\"");
    dir.Write("bad.json", badJson);

    const struct {
        const char* file;
        int messageId;
        const char* detailStart;
    } cases[] = {{"plan.dat", 0, ""},   {"long.dat", 0, ""},     {"plan.JSON", 0, ""},
                 {"missing.dat", 9002, ""}, {"short.dat", 9002, ""}, {"text.dat", 9065, ""},
                 {"twice.dat", 9002, "Channels[1].ChNum"}, {"bad.json", 9002, "ChCount"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const kv::ComparedFile f = kv::ReadComparedFile(kv::RealFileSystem(), dir.File(c.file));
        EXPECT_EQ(f.messageId, c.messageId);
        EXPECT_EQ(f.doc.has_value(), c.messageId == 0);
        // rfind at position 0 checks that the detail starts with detailStart; an empty start
        // always matches.
        EXPECT_EQ(f.detail.rfind(c.detailStart, 0), 0u) << f.detail;
        if (f.doc) {
            // An accepted file must give back the same document, so its diff against the original
            // is empty.
            EXPECT_TRUE(kv::DiffDocuments(*f.doc, doc).empty());
        }
    }
}

}  // namespace
