/*
 * Drives channel CSV import, export and paste against a fixture document with a 400–470 MHz band,
 * channel 1 and the VFO. Import goes through ImportChannelsCsv in Merge or Replace mode, and
 * results are read back with FindChannel. Refused files are judged by comparing PackRecord bytes
 * before and after. Round trips export a document, import it into the same document and into a
 * scrambled copy, and expect identical packed bytes and identical CSV, so every field the CSV
 * carries must be stored by import. The reports on clamped, snapped, cut or refused cells, and on
 * whole-file problems, are checked for line, channel and column.
 */
#include "document/ChannelCsv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/ChannelStore.h"
#include "document/Codecs.h"
#include "document/Document.h"
#include "unit/TestSupport.h"

namespace {

using kv::ChInfoRec;
using kv::CsvAction;
using kv::CsvMode;
using kv::CsvProblem;
using kv::Integer;

// These are the generic columns every row case follows. Export writes them too, with TStep between
// Mode and Skip and further columns after Power.
const std::string kHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,CrossMode,"
    "Mode,Skip,Power";

// Expected tones are written by their text rather than as raw indices. Index 0 is what a channel
// holds when no tone is set.
int Tone(const std::string& text) { return kv::ToneIndexOf(text); }

class ChannelCsv : public ::testing::Test {
protected:
    // SetBandLimits derives the band edges from BandText, and the clamp and refusal cases depend
    // on them. Channel 1 and the VFO start every test.
    ChannelCsv()
    {
        model.BandText = "400 - 470 MHz";
        kv::SetBandLimits(model);
        kv::AppendChannel(doc, model, views, 1, "430.00000");
        kv::AppendChannel(doc, model, views, kv::kVfoChannel, "430.00000");
    }

    kv::CsvImport Import(const std::string& text, CsvMode mode = CsvMode::Merge)
    {
        return kv::ImportChannelsCsv(doc, kv::CsvImportEnv{model, language}, text, mode);
    }
    const ChInfoRec* Find(int n) const
    {
        const auto i = kv::FindChannel(doc, n);
        return i ? &doc.Channels[static_cast<std::size_t>(*i)] : nullptr;
    }

    kv::ViewNotifier views;
    kv::Language language = kvtest::StagedLanguage();
    kv::ModelState model;
    kv::RadioDataRec doc;
};

// One CSV row (after kHeader) and the channel it gives, with the note expected.
struct RowCase {
    const char* what;
    std::string row;
    // The record holds 10 Hz units in 8 digits: 446.006250 MHz gives "44600625".
    std::string rx;        // RxFreq record
    // 0 means simplex, 1 minus, 2 plus, judging by the Duplex cells "", "-" and "+".
    int shiftDir;
    // The record holds 10 Hz units in 7 digits: 5 MHz gives "0500000" and 0.6 MHz gives "0060000".
    std::string offset;    // Offset record
    int rxTone, txTone;
    std::string name;
    int txInhibit, scanSkip, power, bandwidth;
    std::vector<std::pair<std::string, CsvAction>> notes;   // column, action
};

TEST_F(ChannelCsv, RowsBecomeChannelsThroughTheStoreRules)
{
    // Power cells map High/5.0W to 2, Mid/3.5W to 1 and Low/1W to 0, and an empty or refused cell
    // leaves 2. NFM gives Bandwidth 2 and S gives ScanSkip 1. A split row from 445 to 440 becomes
    // a 5 MHz minus offset. In DTCS rows the polarity's first letter belongs to the transmit code
    // and the second to the receive code, with R meaning inverted.
    const std::vector<RowCase> cases = {
        {"6.25 kHz simplex", "2,PMR1,446.006250,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,,High",
         "44600625", 0, "0000000", 0, 0, "PMR1", 0, 0, 2, 0, {}},
        {"plus offset", "2,RPT,435.000000,+,5.000000,Tone,88.5,88.5,023,NN,023,Tone->Tone,NFM,S,Low",
         "43500000", 2, "0500000", 0, Tone("88.5"), "RPT", 0, 1, 0, 2, {}},
        {"minus offset, TSQL", "2,,435.000000,-,0.600000,TSQL,67.0,100.0,023,NN,023,Tone->Tone,FM,,Mid",
         "43500000", 1, "0060000", Tone("100.0"), Tone("100.0"), "", 0, 0, 1, 0, {}},
        {"split", "2,,445.000000,split,440.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,,5.0W",
         "44500000", 1, "0500000", 0, 0, "", 0, 0, 2, 0, {}},
        {"transmit off", "2,,445.000000,off,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,,1W",
         "44500000", 0, "0000000", 0, 0, "", 1, 0, 0, 0, {}},
        {"DTCS NN", "2,,440.000000,,0,DTCS,88.5,88.5,023,NN,023,Tone->Tone,FM,,3.5W",
         "44000000", 0, "0000000", Tone("023N"), Tone("023N"), "", 0, 0, 1, 0, {}},
        {"DTCS NR", "2,,440.000000,,0,DTCS,88.5,88.5,754,NR,023,Tone->Tone,FM,,", "44000000", 0, "0000000",
         Tone("754I"), Tone("754N"), "", 0, 0, 2, 0, {}},
        {"DTCS RN", "2,,440.000000,,0,DTCS,88.5,88.5,17,RN,023,Tone->Tone,FM,,", "44000000", 0, "0000000",
         Tone("017N"), Tone("017I"), "", 0, 0, 2, 0, {}},
        {"DTCS RR", "2,,440.000000,,0,DTCS,88.5,88.5,765,RR,023,Tone->Tone,FM,,", "44000000", 0, "0000000",
         Tone("765I"), Tone("765I"), "", 0, 0, 2, 0, {}},
        {"Cross Tone->Tone", "2,,440.000000,,0,Cross,71.9,254.1,023,NN,023,Tone->Tone,FM,,", "44000000", 0,
         "0000000", Tone("254.1"), Tone("71.9"), "", 0, 0, 2, 0, {}},
        {"Cross Tone->DTCS", "2,,440.000000,,0,Cross,71.9,254.1,023,NR,134,Tone->DTCS,FM,,", "44000000", 0,
         "0000000", Tone("134I"), Tone("71.9"), "", 0, 0, 2, 0, {}},
        {"Cross DTCS->Tone", "2,,440.000000,,0,Cross,71.9,254.1,134,RN,023,DTCS->Tone,FM,,", "44000000", 0,
         "0000000", Tone("254.1"), Tone("134I"), "", 0, 0, 2, 0, {}},
        {"Cross ->Tone", "2,,440.000000,,0,Cross,71.9,254.1,023,NN,023,->Tone,FM,,", "44000000", 0, "0000000",
         Tone("254.1"), 0, "", 0, 0, 2, 0, {}},
        {"Cross ->DTCS", "2,,440.000000,,0,Cross,71.9,254.1,023,NN,265,->DTCS,FM,,", "44000000", 0, "0000000",
         Tone("265N"), 0, "", 0, 0, 2, 0, {}},
        {"Cross DTCS->", "2,,440.000000,,0,Cross,71.9,254.1,265,RN,023,DTCS->,FM,,", "44000000", 0, "0000000", 0,
         Tone("265I"), "", 0, 0, 2, 0, {}},
        {"Cross DTCS->DTCS", "2,,440.000000,,0,Cross,71.9,254.1,023,NR,731,DTCS->DTCS,FM,,", "44000000", 0,
         "0000000", Tone("731I"), Tone("023N"), "", 0, 0, 2, 0, {}},
        {"above the band", "2,,475.000000,,0,,88.5,88.5,023,NN,023,Tone->Tone,FM,,", "47000000", 0, "0000000", 0,
         0, "", 0, 0, 2, 0, {{"Frequency", CsvAction::Clamped}}},
        {"off the raster", "2,,435.000100,,0,,88.5,88.5,023,NN,023,Tone->Tone,FM,,", "43500000", 0, "0000000", 0,
         0, "", 0, 0, 2, 0, {{"Frequency", CsvAction::Snapped}}},
        {"transmit above the band", "2,,468.000000,+,5.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,,", "46800000",
         2, "0200000", 0, 0, "", 0, 0, 2, 0, {{"Offset", CsvAction::Clamped}}},
        {"long lower-case name", "2,repeater,440.000000,,0,,88.5,88.5,023,NN,023,Tone->Tone,FM,,", "44000000", 0,
         "0000000", 0, 0, "REPEA", 0, 0, 2, 0, {{"Name", CsvAction::Cut}}},
        {"quoted name with a comma", "2,\"A,b\",440.000000,,0,,88.5,88.5,023,NN,023,Tone->Tone,FM,,", "44000000",
         0, "0000000", 0, 0, "AB", 0, 0, 2, 0, {{"Name", CsvAction::Dropped}}},
        {"unknown tone", "2,,440.000000,,0,Tone,69.4,88.5,023,NN,023,Tone->Tone,FM,,", "44000000", 0, "0000000", 0,
         0, "", 0, 0, 2, 0, {{"rToneFreq", CsvAction::Refused}}},
        {"unknown DCS code", "2,,440.000000,,0,DTCS,88.5,88.5,024,NN,023,Tone->Tone,FM,,", "44000000", 0,
         "0000000", 0, 0, "", 0, 0, 2, 0, {{"DtcsCode", CsvAction::Refused}}},
        {"unknown power", "2,,440.000000,,0,,88.5,88.5,023,NN,023,Tone->Tone,FM,,Turbo", "44000000", 0, "0000000",
         0, 0, "", 0, 0, 2, 0, {{"Power", CsvAction::Refused}}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The document is restored after each case, so channel 2 is always created afresh and its
        // fields show only what the row gave.
        kv::RadioDataRec before = doc;
        const kv::CsvImport result = Import(kHeader + "\n" + c.row + "\n");
        ASSERT_TRUE(result.Ok());
        EXPECT_EQ(result.stored, 1);
        const ChInfoRec* ch = Find(2);
        ASSERT_NE(ch, nullptr);
        EXPECT_EQ(ch->RxFreq.Str(), c.rx);
        EXPECT_EQ(ch->ShiftDir, c.shiftDir);
        EXPECT_EQ(ch->Offset.Str(), c.offset);
        EXPECT_EQ(ch->RxTone, c.rxTone);
        EXPECT_EQ(ch->TxTone, c.txTone);
        EXPECT_EQ(kv::StripText(ch->ChName.Str()), c.name);
        EXPECT_EQ(ch->TxInhibit, c.txInhibit);
        EXPECT_EQ(ch->ScanSkip, c.scanSkip);
        EXPECT_EQ(ch->TxPower, c.power);
        EXPECT_EQ(ch->Bandwidth, c.bandwidth);
        std::vector<std::pair<std::string, CsvAction>> notes;
        for (const auto& n : result.notes) {
            EXPECT_EQ(n.line, 2);
            EXPECT_EQ(n.channel, 2);
            notes.emplace_back(n.column, n.action);
        }
        EXPECT_EQ(notes, c.notes);
        doc = before;
    }
}

TEST_F(ChannelCsv, ReadsAnyLineEndsBomOrderAndMissingColumns)
{
    // Reordered and missing columns, CRLF, a byte order mark, an unknown column and a blank line.
    ASSERT_TRUE(Import("\xEF\xBB\xBF" "Frequency,Extra,Location,Name\r\n435.012500,x,7,Ab\r\n\r\n"
                       "\"436.000000\",,8,\"multi\r\nline\"\r\n")
                    .Ok());
    const ChInfoRec* seven = Find(7);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->RxFreq.Str(), "43501250");
    // 435.0125 MHz is stored as "43501250" with the 6.25 kHz step flag set.
    EXPECT_EQ(seven->RxStep625, 1);
    EXPECT_EQ(kv::StripText(seven->ChName.Str()), "AB");
    EXPECT_EQ(seven->TxPower, 2);   // the defaults of a new channel
    EXPECT_EQ(kv::StripText(seven->IdCode.Str()), "000");
    ASSERT_NE(Find(8), nullptr);
    EXPECT_EQ(kv::StripText(Find(8)->ChName.Str()), "MULTI");

    // A semicolon-separated file, as some spreadsheets save "CSV".
    ASSERT_TRUE(Import("Location;Frequency;Skip\n9;437.5;S\n").Ok());
    ASSERT_NE(Find(9), nullptr);
    EXPECT_EQ(Find(9)->ScanSkip, 1);
}

TEST_F(ChannelCsv, ColumnsOfOtherProgramsAndHugeNumbersNeverBreakARow)
{
    // Another program's Bandwidth column means something else: Mode decides.
    // A frequency far beyond any band is refused, not stored as a band edge.
    const kv::CsvImport result = Import("Location,Frequency,Bandwidth,Mode\n2,440,12.5kHz,NFM\n3,99999999999999999999,,\n");
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(result.stored, 1);
    ASSERT_NE(Find(2), nullptr);
    EXPECT_EQ(Find(2)->Bandwidth, 2);
    EXPECT_EQ(Find(3), nullptr);
    ASSERT_EQ(result.notes.size(), 1U);
    EXPECT_EQ(result.notes[0].column, "Frequency");
    EXPECT_EQ(result.notes[0].action, CsvAction::Refused);
}

TEST_F(ChannelCsv, RefusedFilesLeaveTheDocumentUntouched)
{
    const struct {
        const char* what;
        std::string text;
        CsvProblem problem;
        int line;
    } cases[] = {
        {"binary", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), CsvProblem::NotText, 0},
        {"UTF-16", std::string("\xFF\xFEL\0o\0c\0", 8), CsvProblem::NotText, 0},
        {"Latin-1", "Location,Name,Frequency\n1,Caf\xE9,440\n", CsvProblem::NotText, 0},
        {"prose", "Dear radio amateur,\nhere is my plan.\n", CsvProblem::NoHeader, 0},
        {"no Location", "Name,Frequency\nA,440\n", CsvProblem::NoHeader, 0},
        {"header only", "Location,Frequency\n", CsvProblem::NoRows, 0},
        {"channel 0", "Location,Frequency\n1,440\n0,441\n", CsvProblem::BadLocation, 3},
        {"channel 129", "Location,Frequency\n129,440\n", CsvProblem::BadLocation, 2},
        {"no number", "Location,Frequency\nVFO,440\n", CsvProblem::BadLocation, 2},
        {"duplicate", "Location,Frequency\n5,440\n6,441\n5,442\n", CsvProblem::DuplicateLocation, 4},
    };
    // Each refusal is tried in both modes, and the packed record must stay byte-identical. Even
    // rows that are fine before the bad one, such as channel 1 in the "channel 0" case, must not
    // be stored.
    const auto packed = kv::PackRecord(doc);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const CsvMode mode : {CsvMode::Merge, CsvMode::Replace}) {
            const kv::CsvImport result = Import(c.text, mode);
            EXPECT_EQ(result.problem, c.problem);
            EXPECT_EQ(result.line, c.line);
            EXPECT_FALSE(kv::CsvProblemText(language, result).empty());
            EXPECT_EQ(kv::PackRecord(doc), packed);
        }
    }
}

TEST_F(ChannelCsv, ReplaceRemovesUnlistedChannelsAndMergeKeepsThem)
{
    // Channels 3 and 4 are added, so Replace has one channel to overwrite (4) and two to remove (1
    // and 3).
    for (int n : {3, 4}) kv::AppendChannel(doc, model, views, n, "431.00000");
    const std::string text = "Location,Frequency,Name\n4,432.5,FOUR\n10,433,TEN\n";

    kv::RadioDataRec merged = doc;
    // Merge works on a copy and leaves the fixture's doc for the Replace run below.
    kv::ImportChannelsCsv(merged, kv::CsvImportEnv{model, language}, text, CsvMode::Merge);
    for (int n : {1, 3, 4, 10, 129}) EXPECT_TRUE(kv::FindChannel(merged, n)) << n;

    const kv::CsvImport result = Import(text, CsvMode::Replace);
    EXPECT_EQ(result.stored, 2);
    // The count covers only channels 1 and 3. Channel 4 is overwritten, not removed, and the VFO
    // is kept.
    EXPECT_EQ(result.removed, 2);
    for (int n : {1, 3}) EXPECT_FALSE(Find(n)) << n;
    ASSERT_NE(Find(4), nullptr);
    EXPECT_EQ(Find(4)->RxFreq.Str(), "43250000");
    EXPECT_NE(Find(10), nullptr);
    EXPECT_NE(Find(kv::kVfoChannel), nullptr);   // the VFO is not part of a channel plan
}

TEST_F(ChannelCsv, ExportWritesTheGenericColumnsThenOurOwn)
{
    // Both tones are DCS code 023, normal on transmit and inverted on receive, so the expected row
    // has DtcsCode 023 and polarity NR.
    ChInfoRec& ch = doc.Channels[0];
    ch.RxFreq = "44600625";
    ch.RxStep625 = 1;
    ch.ShiftDir = 2;
    ch.Offset = "0500000";
    ch.TxTone = static_cast<Integer>(Tone("023N"));
    ch.RxTone = static_cast<Integer>(Tone("023I"));
    ch.ChName = "PMR,1";
    ch.Bandwidth = 1;
    ch.TxPower = 1;
    ch.ScanSkip = 1;
    ch.BusyLock = 2;
    ch.IdCode = "12345";
    const std::string csv = kv::ChannelsToCsv(doc);
    std::istringstream lines(csv);
    std::string header, row, rest;
    std::getline(lines, header);
    std::getline(lines, row);
    // Each line ends in CR LF, which is why getline leaves a trailing '\r'.
    EXPECT_EQ(header,
              "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,"
              "CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE,Bandwidth,TxShift,BusyLock,"
              "PttId,OptSignal,SigRelation,Scramble,Compander,Whisper,Talkaround,Reverse,RevTalk,CallMem,IdCode\r");
    // The name holding a comma is quoted. ShiftDir 2 shows as "+" in both Duplex and TxShift.
    // RxStep625 gives TStep 6.25, and Bandwidth 1 shows as Mode NFM and as the Bandwidth column's
    // 1.
    EXPECT_EQ(row, "1,\"PMR,1\",446.006250,+,5.000000,DTCS,88.5,88.5,023,NR,023,Tone->Tone,NFM,6.25,S,Mid,,,,,,1,+,"
                   "2,0,0,0,0,0,0,0,0,0,0,12345\r");
    EXPECT_FALSE(std::getline(lines, rest));   // the VFO entry is not exported
}

// Replaces every field of every memory channel, so that an import must store
// each of them again.
void Scramble(kv::RadioDataRec& doc)
{
    // Channel numbers, IdLen and Spare54 are kept so the document keeps the same channels. Every
    // other field is set to a value that differs from a new channel's defaults. The VFO, above
    // 128, is left as it is.
    for (int i = 0; i < doc.ChCount; ++i) {
        ChInfoRec& ch = doc.Channels[static_cast<std::size_t>(i)];
        if (ch.ChNum > 128) continue;
        const Integer num = ch.ChNum;
        const Integer idLen = ch.IdLen;
        const Integer spare = ch.Spare54;
        ch = ChInfoRec{};
        ch.ChNum = num;
        ch.IdLen = idLen;
        ch.Spare54 = spare;
        ch.RxFreq = "43700000";
        ch.ShiftDir = 1;
        ch.Offset = "0100000";
        ch.RxTone = 7;
        ch.TxTone = 200;
        ch.ChName = "ZZZZZ";
        ch.TxInhibit = 1;
        ch.BusyLock = 1;
        ch.PttId = 3;
        ch.Bandwidth = 1;
        ch.OptSignal = 1;
        ch.Compander = 1;
        ch.Reverse = 1;
        ch.CallMem = 9;
        ch.ScanSkip = 1;
        ch.Whisper = 1;
        ch.Scramble = 1;
        ch.SigRelation = 1;
        ch.IdCode = "999";
    }
}

kv::CsvImport ImportInto(kv::RadioDataRec& doc, const std::string& csv, const kv::ModelState& model,
                         const kv::Language& language)
{
    // Replace mode, so the scrambled copy keeps no channel the CSV does not list.
    kv::CsvImport result = kv::ImportChannelsCsv(doc, kv::CsvImportEnv{model, language}, csv, CsvMode::Replace);
    EXPECT_TRUE(result.Ok());
    // A document's own export must import without any note. Any clamp, snap, cut or refusal counts
    // as a failure and prints the note's text.
    for (const auto& note : result.notes) ADD_FAILURE() << kv::CsvNoteText(language, note);
    return result;
}

void ExpectRoundTrip(const kv::RadioDataRec& original, const kv::ModelState& model, const kv::Language& language)
{
    const std::string csv = kv::ChannelsToCsv(original);

    // Into the document it came from: nothing changes.
    kv::RadioDataRec same = original;
    ImportInto(same, csv, model, language);
    EXPECT_TRUE(kv::PackRecord(same) == kv::PackRecord(original));

    // Into a copy whose channels were all changed: every field is stored
    // again. The store path writes an ID code padded with blanks, where a new
    // channel's "000" is followed by a NUL.
    kv::RadioDataRec copy = original;
    Scramble(copy);
    ASSERT_NE(kv::PackRecord(copy), kv::PackRecord(original));
    ImportInto(copy, csv, model, language);
    kv::RadioDataRec expected = original;
    for (int i = 0; i < expected.ChCount; ++i) {
        ChInfoRec& ch = expected.Channels[static_cast<std::size_t>(i)];
        if (ch.ChNum <= 128) ch.IdCode = kv::StripText(ch.IdCode.Str());
    }
    EXPECT_TRUE(kv::PackRecord(copy) == kv::PackRecord(expected));
    // Exporting the re-imported copy must give the very same CSV text.
    EXPECT_EQ(kv::ChannelsToCsv(copy), csv);
}

TEST(ChannelCsvRoundTrip, EveryInitFileComesBackByteForByte)
{
    const kv::Language language = kvtest::StagedLanguage();
    int files = 0;
    // Every staged Init file is unpacked, its model applied to derive the band limits, and
    // round-tripped. At least six files must be found, so an empty or moved folder does not pass
    // unnoticed.
    for (const auto& entry : std::filesystem::directory_iterator(kvtest::StagedAppFolder() + "/Init")) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        kv::RadioDataRec doc;
        kv::UnpackRecord(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), doc);
        kv::ModelState model;
        kv::ApplyModel(doc.Model, model, nullptr);
        // More than one channel is needed, since a document with only the VFO would export no
        // rows.
        ASSERT_GT(doc.ChCount, 1);
        ExpectRoundTrip(doc, model, language);
        ++files;
    }
    EXPECT_GE(files, 6);
}

TEST(ChannelCsvRoundTrip, AllTonesAndEveryChannelFieldComeBackByteForByte)
{
    const kv::Language language = kvtest::StagedLanguage();
    kv::ModelState model;
    model.BandText = "400 - 470 MHz";
    kv::SetBandLimits(model);
    kv::ViewNotifier views;
    // Three plans of up to 128 channels give every tone as encode tone, beside
    // a decode tone that is the same, none, its other polarity or another one.
    for (int plan = 0; plan < 3; ++plan) {
        SCOPED_TRACE(plan);
        kv::RadioDataRec doc;
        kv::AppendChannel(doc, model, views, kv::kVfoChannel, "430.00000");
        for (int n = 1; n <= 128; ++n) {
            // Plan p holds tones p*128 to p*128+127, and the loop stops at kToneCount, so the
            // three plans give every tone index once as a transmit tone.
            const int tone = plan * 128 + n - 1;
            if (tone >= kv::kToneCount) break;
            // n=1 gives 410.40625 MHz with the 6.25 kHz flag set. n=3 gives 411.2 MHz, where n%3
            // is 0 and the flag stays clear.
            kv::AppendChannel(doc, model, views, n, kv::FormatFreq(410 + 0.4 * n + (n % 3) * 0.00625));
            ChInfoRec& ch = doc.Channels[static_cast<std::size_t>(doc.ChCount - 1)];
            ch.RxStep625 = n % 3 != 0 ? 1 : 0;
            ch.TxTone = static_cast<Integer>(tone);
            // For tone 51 and above the partner is 116 away: tone 60 pairs with 176, and tone 200
            // with 84. Lower tones are paired by (tone*7+13) modulo kToneCount.
            const int partner = tone >= 51 ? (tone < 167 ? tone + 116 : tone - 116) : (tone * 7 + 13) % kv::kToneCount;
            ch.RxTone = static_cast<Integer>(n % 4 == 0 ? tone : n % 4 == 1 ? 0 : n % 4 == 2 ? partner : (tone * 5 + 1) % kv::kToneCount);
            ch.ShiftDir = static_cast<kv::Byte>(n % 3);
            ch.Offset = n % 2 ? "0500000" : "0060000";   // also a stale offset without direction
            ch.ChName = "T" + std::to_string(tone);
            ch.TxPower = static_cast<Integer>(n % 3);
            ch.ScanSkip = static_cast<Integer>(n % 2);
            ch.Bandwidth = static_cast<Integer>(n % 3);
            ch.TxInhibit = static_cast<Integer>(n % 5 == 0);
            ch.PttId = static_cast<Integer>(n % 4);
            ch.OptSignal = static_cast<Integer>(n % 2);
            ch.SigRelation = static_cast<Integer>(n / 2 % 2);
            ch.Scramble = static_cast<Integer>(n / 3 % 2);
            ch.Compander = static_cast<Integer>(n / 4 % 2);
            ch.Whisper = static_cast<Integer>(n / 5 % 2);
            ch.Talkaround = static_cast<Integer>(n / 6 % 2);
            ch.Reverse = static_cast<Integer>(n / 7 % 2);
            ch.RevTalk = static_cast<Integer>(n / 8 % 2);
            ch.CallMem = static_cast<Integer>(n % 17);
            // BusyLock 2 is set only on channels HasGuardTone accepts. Other channels alternate 0
            // and 1.
            ch.BusyLock = static_cast<Integer>(kv::HasGuardTone(ch) ? 2 : n % 2);
            ch.IdCode = std::to_string(1000 + n);
        }
        ExpectRoundTrip(doc, model, language);
    }
}

TEST_F(ChannelCsv, PasteFillsConsecutiveChannelsFromTheStartRow)
{
    // The rows as the table copies them: header and tab-separated cells.
    kv::RadioDataRec source = doc;
    for (int n : {5, 6}) kv::AppendChannel(source, model, views, n, "441.00000");
    source.Channels[static_cast<std::size_t>(source.ChCount - 1)].TxTone = static_cast<Integer>(Tone("100.0"));
    // Only channels 5 and 6 are copied, with tab separators, giving a header plus two rows and so
    // three newlines.
    const std::string copied = kv::ChannelsToCsv(source, {5, 6}, '\t');
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 3);

    // Rows go to consecutive channels from 20 on. The Location cells 5 and 6 are ignored, so
    // channel 21 gets channel 6's tone and no channel 5 appears.
    const kv::CsvImport pasted = kv::PasteChannelRows(doc, kv::CsvImportEnv{model, language}, copied, 20);
    ASSERT_TRUE(pasted.Ok());
    EXPECT_EQ(pasted.stored, 2);
    ASSERT_NE(Find(20), nullptr);
    ASSERT_NE(Find(21), nullptr);
    EXPECT_EQ(Find(21)->TxTone, Tone("100.0"));
    EXPECT_EQ(Find(5), nullptr);

    // Cells without a header line are taken in export order; past channel 128 nothing is stored.
    EXPECT_TRUE(kv::PasteChannelRows(doc, kv::CsvImportEnv{model, language}, "30\tNOHDR\t442.5\n", 30).Ok());
    ASSERT_NE(Find(30), nullptr);
    EXPECT_EQ(kv::StripText(Find(30)->ChName.Str()), "NOHDR");
    const auto packed = kv::PackRecord(doc);
    // Two rows starting at 128 would need channel 129. The whole paste is refused, and the packed
    // record shows that not even the first row was stored.
    EXPECT_EQ(kv::PasteChannelRows(doc, kv::CsvImportEnv{model, language}, copied, 128).problem, CsvProblem::PastEnd);
    EXPECT_EQ(kv::PackRecord(doc), packed);
}

TEST_F(ChannelCsv, ReportLinesNameRowChannelColumnAndAction)
{
    // 475 lies above the 470 MHz band edge, so it is clamped rather than refused. The note quotes
    // the cell and the stored value in the export's six-decimal form.
    const kv::CsvImport result = Import("Location,Frequency\n3,475\n");
    ASSERT_EQ(result.notes.size(), 1U);
    EXPECT_EQ(kv::CsvNoteText(language, result.notes[0]),
              "Line 2, channel 3, Frequency: clamped to the band: \"475\" -> \"470.000000\"");
    EXPECT_EQ(kv::CsvSummaryText(language, result), "Channels imported: 1.");
}

}  // namespace
