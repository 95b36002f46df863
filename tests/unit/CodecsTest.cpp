/*
 * Checks the text codecs that move channel data between the stored record form and the form shown
 * for editing. They cover plain-number parsing, five-decimal formatting, trimming of fixed-width
 * text, DTMF digit swaps, frequency and offset conversion with band clamping, and the tone table.
 * Most tests run a table of cases under SCOPED_TRACE, so a failing row names its input. Tests that
 * may raise a prompt use a fresh kvtest::TestServices and check the recorded prompt ids and
 * messages.
 */
#include "document/Codecs.h"

#include <gtest/gtest.h>

#include <set>

#include "unit/TestSupport.h"

namespace {

using namespace std::string_literals;

// A 400–470 MHz model. FreqToDisplay falls back to BandLow (400) for a non-numeric record, and
// NormalizeFreq clamps into [BandLow, BandHigh], so many expected texts below follow from these
// two numbers.
kv::ModelState Band400to470()
{
    kv::ModelState m;
    m.BandText = "400 - 470 MHz";
    m.BandLow = 400;
    m.BandHigh = 470;
    return m;
}

TEST(ParseNumber, AcceptsPlainNumbersOnly)
{
    struct Case { const char* text; std::optional<double> value; };
    // Accepted: surrounding blanks, a sign that may be followed by blanks ("- 4" is -4), digits
    // with at most one point and at least one digit, and an exponent with digits. Refused: hex,
    // inf, nan, commas, repeated signs, inner blanks, and "1e999", whose value does not fit a
    // double.
    const Case cases[] = {
        {"200", 200},     {"1.5", 1.5},     {"-12", -12},     {" 7 ", 7},     {"+3", 3},
        {".5", 0.5},      {"5.", 5},        {"1e3", 1000},    {"2.5E-1", 0.25}, {"- 4", -4},
        {"\t430.125\t", 430.125},
        {"", std::nullopt},    {".", std::nullopt},    {"1,5", std::nullopt}, {"12a", std::nullopt},
        {"1.2.3", std::nullopt}, {"1e", std::nullopt}, {"e3", std::nullopt},  {"+", std::nullopt},
        {"inf", std::nullopt},   {"nan", std::nullopt}, {"0x10", std::nullopt}, {"1 2", std::nullopt},
        {"--1", std::nullopt},   {"1e999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kv::ParseNumber(c.text), c.value);
        // IsNumeric must agree with ParseNumber on every row, so changing one alone breaks this
        // check.
        EXPECT_EQ(kv::IsNumeric(c.text), c.value.has_value());
    }
    // A NUL inside the text is not a blank.
    EXPECT_FALSE(kv::IsNumeric("4301250\0"s));
}

TEST(FormatFreq, RoundsToFiveDecimalsWithAPoint)
{
    struct Case { double value; const char* text; };
    // Halves round up on the decimal text, so 430.123455 gives 430.12346. A negative value that
    // rounds to zero prints with no minus sign, and 999.999996 carries into 1000.00000.
    const Case cases[] = {
        {430.125, "430.12500"},   {87.5, "87.50000"},       {0.5, "0.50000"},
        {0, "0.00000"},           {430.123456, "430.12346"},
        {430.123455, "430.12346"},  // halves go up on the decimal value typed
        {430.123454, "430.12345"},  {999.999996, "1000.00000"}, {0.000004, "0.00000"},
        {0.000005, "0.00001"},    {-5, "-5.00000"},         {-0.000001, "0.00000"},
        {1234567.5, "1234567.50000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kv::FormatFreq(c.value), c.text);
    }
}

TEST(StripText, RemovesTrailingBlanksThenCutsAtNul)
{
    struct Case { std::string in, out; };
    // Trailing blanks go first and the text is then cut at the first NUL, so blanks before a NUL
    // stay and leading blanks are never touched.
    const Case cases[] = {
        {"abc   ", "abc"},
        {"ab \0  "s, "ab "},  // only the blanks at the very end go before the cut
        {"RV450\0 "s, "RV450"},
        {"\0abc"s, ""},
        {"  a b", "  a b"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(kv::StripText(c.in), c.out);
}

TEST(DtmfDigits, SwapStarAndHashWithEAndF)
{
    // E and F stand for * and # on display; other letters such as A and D pass through unchanged
    // both ways.
    EXPECT_EQ(kv::DtmfDigitsToDisplay("12E4F0AD"), "12*4#0AD");
    EXPECT_EQ(kv::DtmfDigitsToRadio("12*4#0AD"), "12E4F0AD");
}

TEST(FreqToDisplay, ConvertsRecordDigits)
{
    struct Case { std::string record, display; };
    // Eight record digits read as three before the point: "43012500" is 430.12500 and "08750000"
    // loses its leading zero. All-F, empty and all-blank records show empty. "4301\0   " is cut at
    // the NUL, so "4301" gives 430.10000.
    const Case cases[] = {
        {"43012500", "430.12500"}, {"08750000", "87.50000"}, {"14050000", "140.50000"},
        {"FFFFFFFF", ""},          {"", ""},                 {"        ", ""},
        {"4301\0   "s, "430.10000"},
        // Number-like texts that are not plain digits name no frequency, with no box.
        {"9e99", ""}, {"123e99", ""}, {"430.1250", ""}, {"-4301250", ""},
    };
    kvtest::TestServices ts;
    const auto model = Band400to470();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(kv::FreqToDisplay(ts.Services(), model, c.record), c.display);
    }
    // No row here may raise a prompt; only the non-numeric records in the next test do.
    EXPECT_TRUE(ts.prompt.ids.empty());
}

TEST(FreqToDisplay, NonNumericRecordShowsFixedBoxAndGivesBandLow)
{
    // Records that are not number-like raise prompt id 0 with an Ok button and yield the band's
    // lower limit as bare text, "400". Note that "FFFF0000" lands here, while "FFFFFFFF" above
    // shows empty.
    for (const std::string record : {"4301250A", "FFFF0000"}) {
        SCOPED_TRACE(record);
        kvtest::TestServices ts;
        EXPECT_EQ(kv::FreqToDisplay(ts.Services(), Band400to470(), record), "400");
        ASSERT_EQ(ts.prompt.ids, std::vector<int>{0});
        EXPECT_EQ(ts.prompt.messages[0].text, "Not IsNumeric");
        EXPECT_EQ(ts.prompt.messages[0].buttons, kv::PromptButtons::Ok);
    }
}

TEST(FreqToRecord, CutsDigitsAndPadsWithZeros)
{
    struct Case { const char* display; const char* record; };
    // Display text becomes three digits before the point and five after, cut rather than rounded
    // and padded with zeros: "140.5" gives 14050000. Empty text stays empty; non-numeric text
    // gives the lower limit's record, 40000000.
    const Case cases[] = {
        {"430.12500", "43012500"}, {"435", "43500000"},   {"140.5", "14050000"},
        {"430.123456", "43012345"},  // cut, not rounded
        {"430.", "43000000"},      {" 430.125 ", "43012500"},
        {"", ""},                  {"abc", "40000000"},  {"4.3.0", "40000000"},
    };
    const auto model = Band400to470();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(kv::FreqToRecord(model, c.display), c.record);
    }
}

TEST(NormalizeFreq, ClampsIntoBandAndWarnsWhenAsked)
{
    struct Case { const char* value; bool warn; const char* result; bool warned; };
    // Values inside the closed band keep their value, rounded to five decimals. Values outside are
    // clamped to the nearer limit, and non-numeric or empty text becomes the lower limit. The 9021
    // prompt with a Warning icon appears only when warn is true and the value was outside the band
    // or not a number.
    const Case cases[] = {
        {"469.99999", true, "469.99999", false},
        {"470", true, "470.00000", false},
        {"400", true, "400.00000", false},
        {"430.123456", true, "430.12346", false},  // rounded, unlike FreqToRecord
        {"470.00001", true, "470.00000", true},
        {"399", true, "400.00000", true},
        {"-430", true, "400.00000", true},
        {"abc", true, "400.00000", true},
        {"", true, "400.00000", true},
        {"470.00001", false, "470.00000", false},
        {"abc", false, "400.00000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + (c.warn ? " warn" : " quiet"));
        kvtest::TestServices ts;
        EXPECT_EQ(kv::NormalizeFreq(ts.Services(), Band400to470(), c.value, c.warn), c.result);
        if (c.warned) {
            ASSERT_EQ(ts.prompt.ids, std::vector<int>{9021});
            EXPECT_EQ(ts.prompt.messages[0].icon, kv::PromptIcon::Warning);
        } else {
            EXPECT_TRUE(ts.prompt.ids.empty());
        }
    }
}

TEST(OffsetToDisplay, SignFromDirection)
{
    struct Case { const char* record; int dir; const char* text; };
    // Seven offset digits read as two before the point: "0500000" is 5.00000. Direction 1 prefixes
    // a minus, 2 a plus, and 0 or 3 nothing. Empty or non-numeric records read as zero but still
    // take the sign.
    const Case cases[] = {
        {"0500000", 1, "-5.00000"}, {"0500000", 2, "+5.00000"}, {"0500000", 0, "5.00000"},
        {"0060000", 2, "+0.60000"}, {"1234567", 3, "12.34567"}, {"0500000  ", 1, "-5.00000"},
        {"", 1, "-0.00000"},        {"abcdefg", 2, "+0.00000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(kv::OffsetToDisplay(c.record, c.dir), c.text);
    }
}

TEST(TxToDisplay, FrequencyOrOffsetColumn)
{
    struct Case { const char* rx; const char* offset; int dir; bool useOffset; const char* text; };
    // In frequency mode the column shows receive minus offset for direction 1, plus for 2, and the
    // receive frequency for 0 or 3. A negative result shows as its absolute value (3.0 − 5.0 shows
    // 2.00000). An unreadable receive record empties only the frequency mode.
    const Case cases[] = {
        {"43012500", "0500000", 1, false, "425.12500"},
        {"43012500", "0500000", 2, false, "435.12500"},
        {"43012500", "0500000", 0, false, "430.12500"},
        {"43012500", "0500000", 3, false, "430.12500"},
        {"43012500", "0500000", 1, true, "-5.00000"},
        {"43012500", "0500000", 0, true, "5.00000"},
        {"00300000", "0500000", 1, false, "2.00000"},  // the absolute value is shown
        {"FFFFFFFF", "0500000", 2, false, ""},
        {"FFFFFFFF", "0500000", 2, true, "+5.00000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rx) + " dir " + std::to_string(c.dir));
        EXPECT_EQ(kv::TxToDisplay(c.rx, c.offset, c.dir, c.useOffset), c.text);
    }
}

TEST(TxFromDisplay, GivesDirectionAndOffsetRecord)
{
    struct Case {
        const char* rx; const char* entered; bool offsetMode; const char* oldOffset;
        int dir; const char* offset;
    };
    // In frequency mode the difference from the receive frequency gives both outputs: 435.125 −
    // 430.125 = +5 gives direction 2 and "0500000". A zero difference, empty or non-numeric text,
    // or an unreadable receive record gives direction 0 and the old offset. In offset mode the
    // sign picks the direction.
    const Case cases[] = {
        {"43012500", "435.12500", false, "0100000", 2, "0500000"},
        {"43012500", "425.12500", false, "0100000", 1, "0500000"},
        {"43012500", "430.12500", false, "0100000", 0, "0100000"},  // zero keeps the old offset
        {"43012500", "430.72500", false, "0000000", 2, "0060000"},
        {"43012500", "-0.6", true, "0100000", 1, "0060000"},
        {"43012500", " +5", true, "0100000", 2, "0500000"},
        {"43012500", "5", true, "0100000", 0, "0500000"},
        {"43012500", "", false, "0100000", 0, "0100000"},
        {"43012500", "abc", true, "0100000", 0, "0100000"},
        {"FFFFFFFF", "435.12500", false, "0100000", 0, "0100000"},
        {"43012500", "435.12500", false, "", 2, "0500000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rx) + " '" + c.entered + "'" + (c.offsetMode ? " offset" : ""));
        kvtest::TestServices ts;
        // Starts at 9 so every row proves the out parameter is written, including direction 0.
        int dir = 9;
        EXPECT_EQ(kv::TxFromDisplay(ts.Services(), Band400to470(), c.rx, c.entered, c.offsetMode,
                                    c.oldOffset, dir),
                  c.offset);
        EXPECT_EQ(dir, c.dir);
        EXPECT_TRUE(ts.prompt.ids.empty());
    }
}

TEST(TxFromDisplay, RoundTripsTxToDisplay)
{
    kvtest::TestServices ts;
    const auto model = Band400to470();
    // For every direction and mode, the shown text must read back as "0762500". For direction 0 in
    // frequency mode, the zero difference keeps the old offset.
    for (int dir : {0, 1, 2}) {
        for (bool useOffset : {false, true}) {
            SCOPED_TRACE(std::to_string(dir) + (useOffset ? " offset" : ""));
            const std::string shown = kv::TxToDisplay("43012500", "0762500", dir, useOffset);
            int back = -1;
            EXPECT_EQ(kv::TxFromDisplay(ts.Services(), model, "43012500", shown, useOffset, "0762500", back),
                      "0762500");
            EXPECT_EQ(back, dir);
        }
    }
}

TEST(ToneList, IndexesAndTexts)
{
    const auto& list = kv::ToneList();
    struct Case { int index; const char* text; };
    // Index 0 is empty and 1..50 are decimal texts. Then 51..166 hold codes with suffix N and
    // 167..282 the same codes with suffix I. ToneText gives empty text outside 0..282.
    const Case cases[] = {
        {0, ""},       {1, "67.0"},   {13, "100.0"}, {50, "254.1"},   {51, "017N"},
        {52, "023N"},  {166, "765N"}, {167, "017I"}, {282, "765I"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(list[static_cast<std::size_t>(c.index)], c.text);
        EXPECT_EQ(kv::ToneText(c.index), c.text);
    }
    EXPECT_EQ(kv::ToneText(-1), "");
    EXPECT_EQ(kv::ToneText(283), "");
}

TEST(ToneList, TextsAreUniqueAndIndexOfRoundTrips)
{
    const auto& list = kv::ToneList();
    EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), list.size());
    for (int i = 0; i < kv::kToneCount; ++i) EXPECT_EQ(kv::ToneIndexOf(kv::ToneText(i)), i);
    // The same code in the other polarity sits 116 places further.
    for (int i = 51; i <= 166; ++i)
        EXPECT_EQ(list[static_cast<std::size_t>(i)].substr(0, 3), list[static_cast<std::size_t>(i + 116)].substr(0, 3));
    // ToneIndexOf matches exact text only, so a missing suffix, a trailing blank or a lowercase
    // letter gives -1.
    for (const char* unknown : {"017X", "017", "67", "67.0 ", "765n"}) EXPECT_EQ(kv::ToneIndexOf(unknown), -1);
}

}  // namespace
