/*
 * Tests the JSON form of the radio data record. Converting to JSON and back must reproduce every
 * byte of the packed record, and the keys must follow the record's field names in storage order. A
 * bad document must be refused with a field path and a message, and the output record must stay
 * untouched. PatternBytes gives a record whose bytes cover every value and Sample gives a small
 * valid document, while KeysMatching and FlatObjectAfter pull keys out of the JSON text by regex.
 */
#include "document/DocumentJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <vector>

namespace {

using namespace std::string_literals;

// Every byte offset holds its own low byte, so the texts carry every value
// 00..FF (NUL, A5, FF, quotes, backslash), many Integers are negative, ChCount
// is out of range and every entry beyond it is garbage.
std::vector<std::uint8_t> PatternBytes()
{
    std::vector<std::uint8_t> bytes(kv::kRadioDataRecSize);
    // The cast keeps the low byte of the offset, so offset 0x1A5 holds A5.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

std::vector<std::string> KeysMatching(const std::string& text, const std::regex& keyPattern)
{
    std::vector<std::string> keys;
    // Takes the first capture group of each match, in text order.
    for (std::sregex_iterator it(text.begin(), text.end(), keyPattern), end; it != end; ++it)
        keys.push_back((*it)[1]);
    return keys;
}

// The object that follows `"name": {` up to its closing brace (flat objects only).
std::string FlatObjectAfter(const std::string& json, const std::string& opening)
{
    const auto start = json.find(opening);
    EXPECT_NE(start, std::string::npos) << opening;
    if (start == std::string::npos) return {};
    // The search starts at the last character of opening, so for "Channels": [ it finds the first
    // object inside the array. The cut ends at the first closing brace, so a nested object would
    // end it early.
    const auto brace = json.find('{', start + opening.size() - 1);
    return json.substr(brace, json.find('}', brace) - brace + 1);
}

TEST(DocumentJson, DatToJsonToDatIsByteExact)
{
    const auto original = PatternBytes();
    kv::RadioDataRec doc;
    kv::UnpackRecord(original.data(), original.size(), doc);

    const std::string json = kv::DocumentToJson(doc);
    for (char c : json) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "the JSON form is plain ASCII";

    kv::RadioDataRec back;
    const auto result = kv::DocumentFromJson(json, back);
    ASSERT_TRUE(result.ok) << result.field << ": " << result.error;
    // The packed bytes are compared rather than the fields, so every byte of the garbage input
    // must come back.
    EXPECT_EQ(kv::PackRecord(back), original);
}

TEST(DocumentJson, TextsKeepEveryByteAndAcceptRawUtf8)
{
    kv::RadioDataRec doc;
    doc.ChCount = -2;
    // copy_n writes all five raw bytes, including the NUL, quote, backslash and 0xFF, past the
    // point where a C string would stop.
    std::copy_n("A\0\"\\\xFF", 5, doc.Channels[0].ChName.Data());
    doc.EmbMsg.Line[0] = "caf\xE9";
    const std::string json = kv::DocumentToJson(doc);
    EXPECT_NE(json.find(R"("ChName": "A\u0000\"\\\u00FF")"), std::string::npos);
    EXPECT_NE(json.find(R"("ChCount": -2,)"), std::string::npos);

    // Hand-edited forms of the same bytes: raw UTF-8 for U+00E9, any escape for ASCII.
    std::string edited = std::regex_replace(json, std::regex(R"(caf\\u00E9)"), "caf\xC3\xA9");
    edited = std::regex_replace(edited, std::regex(R"("V200")"), R"("\u0056200")");
    ASSERT_NE(edited, json);
    kv::RadioDataRec back;
    const auto result = kv::DocumentFromJson(edited, back);
    ASSERT_TRUE(result.ok) << result.field << ": " << result.error;
    EXPECT_EQ(kv::PackRecord(back), kv::PackRecord(doc));
}

TEST(DocumentJson, KeysAreTheRecordFieldNamesInStorageOrder)
{
    const std::string json = kv::DocumentToJson(kv::RadioDataRec{});

    const std::vector<std::string> top = {"FileTag",     "ChCount", "Channels", "FMChannels", "TestFreqs",
                                          "Model",       "OptFeatures", "DTMF", "EmbMsg"};
    // Only keys indented by exactly two spaces after a newline match, which picks out the
    // top-level keys.
    EXPECT_EQ(KeysMatching(json, std::regex(R"re(\n  "(\w+)":)re")), top);

    const std::vector<std::string> channel = {
        "ChNum",     "Invalid",    "RxFreq",  "ShiftDir",  "Offset",    "RxTone",   "TxTone",
        "RxStep625", "TxStep625",  "Scramble", "BusyLock", "RevTalk",   "TxInhibit", "Talkaround",
        "Spare54",   "PttId",      "Whisper", "Bandwidth", "OptSignal", "Compander", "Reverse",
        "TxPower",   "CallMem",    "ScanSkip", "ChName",   "IdCode",    "IdLen",    "SigRelation"};
    EXPECT_EQ(KeysMatching(FlatObjectAfter(json, R"("Channels": [)"), std::regex(R"re("(\w+)":)re")), channel);

    const std::vector<std::string> options = {
        "FreqStep",     "SquelchLevel", "PrioCh",        "ChDisplayMode", "ScreenColor", "Backlight",
        "BatterySave",  "TailElimMode", "VoicePrompt",   "KeyBeep",       "BeepVolume",  "OptSpare22",
        "VoxWithTone",  "PowerOnScreen", "WiredClone",   "FactoryTest",   "WhisperFn",   "NoSigTailElim",
        "RadioWorkMode", "FMWorkMode",  "ScanMode",      "FMRadio",       "ScrambleFreq", "WorkCh",
        "FMWorkCh",     "Tot",          "ScanPause",     "TotPreAlert",   "TotRekey",    "TotReset",
        "PF1Long",      "PF1Short",     "VoxLevel",      "VoxDelay",      "PF2Key",      "InitOp",
        "PowerOnText",  "OptExtra84",   "AlarmKey"};
    EXPECT_EQ(KeysMatching(FlatObjectAfter(json, R"("OptFeatures": {)"), std::regex(R"re("(\w+)":)re")), options);

    // Every entry is written, not only the first ChCount.
    EXPECT_EQ(KeysMatching(json, std::regex(R"re("(ChNum)":)re")).size(), 129u);
}

kv::RadioDataRec Sample()
{
    // Channel 4 in slot 3 carries the values the bad cases target by regex. ChName CH3 appears in
    // the JSON padded to five characters, as the patterns expect.
    kv::RadioDataRec doc;
    doc.ChCount = 4;
    doc.Channels[3].ChNum = 4;
    doc.Channels[3].RxFreq = "43012500";
    doc.Channels[3].RxTone = 77;
    doc.Channels[3].ShiftDir = 2;
    doc.Channels[3].ChName = "CH3";
    doc.OptFeatures.Tot = 7;
    for (int i = 0; i < 4; ++i) doc.EmbMsg.Line[i] = "L" + std::to_string(i + 1);
    return doc;
}

TEST(DocumentJson, RefusesBadDocumentsNamingTheFieldAndKeepsTheOutput)
{
    struct Case {
        const char* what;
        const char* pattern;  // regex on the JSON of Sample(), first match replaced; null: whole text
        const char* replacement;
        const char* field;
        const char* error;    // a part of the message
    };
    const Case cases[] = {
        {"missing field", R"("Tot": 7,\s*)", "", "OptFeatures.Tot", "missing"},
        {"text for a number", R"("ChCount": 4)", R"("ChCount": "4")", "ChCount", "expected a whole number"},
        {"null for a text", R"("RxFreq": "43012500")", R"("RxFreq": null)", "Channels[3].RxFreq",
         "expected a text of 8 characters, got null"},
        {"text too short", R"("43012500")", R"("4301250")", "Channels[3].RxFreq",
         "expected a text of 8 characters, got 7"},
        {"text too long", R"("CH3  ")", R"("CH3   ")", "Channels[3].ChName", "expected a text of 5 characters, got 6"},
        {"character beyond one byte", R"("CH3  ")", R"("CH\u4E2D  ")", "Channels[3].ChName", "U+4E2D"},
        {"Integer too large", R"("RxTone": 77)", R"("RxTone": 32768)", "Channels[3].RxTone", "-32768..32767"},
        {"Integer too small", R"("RxTone": 77)", R"("RxTone": -32769)", "Channels[3].RxTone", "-32768..32767"},
        {"Byte negative", R"("ShiftDir": 2)", R"("ShiftDir": -1)", "Channels[3].ShiftDir", "0..255"},
        {"Byte too large", R"("ShiftDir": 2)", R"("ShiftDir": 256)", "Channels[3].ShiftDir", "0..255"},
        {"fraction", R"("RxTone": 77)", R"("RxTone": 7.5)", "Channels[3].RxTone", "got 7.5"},
        {"unknown key", R"("Tot": 7,)", R"("Tot": 7, "Bogus": 1,)", "OptFeatures.Bogus", "unknown"},
        {"key given twice", R"("Tot": 7,)", R"("Tot": 7, "Tot": 7,)", "OptFeatures.Tot", "twice"},
        {"array too short", R"(,\s*"L4 +")", "", "EmbMsg.Line", "expected an array of 4 entries, got 3"},
        {"number for an array", R"("Line": \[[^\]]*\])", R"("Line": 4)", "EmbMsg.Line",
         "expected an array of 4 entries, got a number"},
        {"trailing garbage", R"(\}\s*$)", "}\nx", "(document)", "after the end"},
        {"syntax error", R"("Tot": 7,)", R"("Tot": 7,,)", "(document)", "line "},
        {"invalid UTF-8", R"("CH3  ")", "\"CH\xFF  \"", "(document)", "UTF-8"},
        {"root not an object", nullptr, "[]", "(document)", "expected an object"},
    };
    const std::string json = kv::DocumentToJson(Sample());
    kv::RadioDataRec sentinel;
    // The sentinel's ChCount 99 and tag XXXX differ from any parsed result, so equal packed bytes
    // after a failure show nothing was written into out.
    sentinel.ChCount = 99;
    sentinel.FileTag = "XXXX";
    const auto sentinelBytes = kv::PackRecord(sentinel);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // format_first_only changes only the first match. A null pattern makes the replacement the
        // whole text.
        const std::string bad = c.pattern ? std::regex_replace(json, std::regex(c.pattern), c.replacement,
                                                               std::regex_constants::format_first_only)
                                          : c.replacement;
        // A pattern that matched nothing would leave valid JSON, so the case is stopped here.
        ASSERT_NE(bad, json) << "the pattern must match";
        kv::RadioDataRec out = sentinel;
        const auto result = kv::DocumentFromJson(bad, out);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.field, c.field);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        EXPECT_EQ(kv::PackRecord(out), sentinelBytes);
    }
}

}  // namespace
