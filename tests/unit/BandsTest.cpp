/*
 * Checks the band table and the model lookups: the bands' order and codes, text and code lookups
 * both ways with what an unlisted value gives, the limits and groups taken from band texts, and
 * how model codes and display names convert. The last tests follow a model through ApplyModel,
 * which fills a ModelState and, if given, a RadioInfoRec from a stored record, and StoreModel,
 * which writes it back padded; the round trip must give the same model and band.
 */
#include "document/Bands.h"

#include <gtest/gtest.h>

#include "document/RadioInfo.h"

namespace {

using namespace std::string_literals;

TEST(Bands, DialogOrderAndCodes)
{
    // Codes run 0 to 14, then 16 and 32, in dialog order; each code's text must lead back to the
    // same code.
    const int codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 32};
    ASSERT_EQ(kv::kBands.size(), std::size(codes));
    for (std::size_t i = 0; i < kv::kBands.size(); ++i) {
        EXPECT_EQ(kv::kBands[i].Code, codes[i]) << "position " << i;
        EXPECT_EQ(kv::BandCodeOf(kv::BandTextOf(codes[i])), codes[i]);
    }
}

TEST(Bands, TextAndCodeLookups)
{
    struct Case { int code; const char* text; };
    const Case cases[] = {
        {0, "400 - 470 MHz"}, {1, "420 - 490 MHz"}, {7, "430 - 470 MHz"}, {8, "136 - 174 MHz"},
        {14, "144 - 148 MHz"}, {16, "350 - 390 MHz"}, {32, "450 - 520 MHz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kv::BandTextOf(c.code), c.text);
        EXPECT_EQ(kv::BandCodeOf(c.text), c.code);
    }
    // Codes not in the table give empty text.
    for (int unlisted : {15, 17, 31, 33, -1, 255}) EXPECT_EQ(kv::BandTextOf(unlisted), "") << unlisted;
    // Text matching is exact, so a trailing space or missing spaces fail; a miss gives 0, the same
    // code as 400 - 470 MHz.
    for (const char* unlisted : {"146 - 148 MHz", "", "136 - 174 MHz ", "136-174 MHz"})
        EXPECT_EQ(kv::BandCodeOf(unlisted), 0) << unlisted;
}

TEST(Bands, LimitsAndGroups)
{
    struct Case { const char* text; double low, high; };
    const Case cases[] = {
        {"400 - 470 MHz", 400, 470}, {"136 - 174 MHz", 136, 174}, {"440 - 512 MHz", 440, 512},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        const auto r = kv::BandLimits(c.text);
        EXPECT_EQ(r.Low, c.low) << c.text;
        EXPECT_EQ(r.High, c.high) << c.text;
    }
    struct Group { int code, group; };
    // For these samples: codes 0 and 7 are in group 0, 8 and 14 in group 1, 16 in group 2 and 32
    // in group 4.
    for (const Group g : {Group{0, 0}, Group{7, 0}, Group{8, 1}, Group{14, 1}, Group{16, 2}, Group{32, 4}})
        EXPECT_EQ(kv::BandGroupOf(g.code), g.group) << g.code;
}

TEST(Models, CodesAndDisplayNames)
{
    // Both directions strip their input; unknown texts pass through stripped.
    struct Case { std::string in, out; };
    // The s suffix keeps the embedded NUL in the string; text after the NUL is dropped, so
    // KV-720\0M converts as KV-720.
    const Case codeOf[] = {
        {"KV-720", "RV450M"}, {"KV-720M", "RV450"}, {"KV-720M  ", "RV450"},
        {"KV-720\0M"s, "RV450M"}, {"XYZ1  ", "XYZ1"}, {"RV450", "RV450"}, {"", ""},
    };
    for (const auto& c : codeOf) EXPECT_EQ(kv::ModelCodeOf(c.in), c.out) << c.in;
    const Case nameOf[] = {
        {"RV450M", "KV-720"}, {"RV450", "KV-720M"}, {"RV450M ", "KV-720"},
        {"RV450\0 "s, "KV-720M"}, {"XYZ1  ", "XYZ1"}, {"KV-720", "KV-720"}, {"", ""},
    };
    for (const auto& c : nameOf) EXPECT_EQ(kv::ModelNameOf(c.in), c.out) << c.in;
}

TEST(Models, StoreModelPadsCodeAndStoresBandCode)
{
    struct Case { const char* model; const char* band; std::string stored; int bandCode; };
    // The stored code is padded with spaces to seven characters; a band text not in the table
    // stores code 0.
    const Case cases[] = {
        {"RV450M", "136 - 174 MHz", "RV450M ", 8},
        {"RV450", "450 - 520 MHz", "RV450  ", 32},
        {"RV450M", "146 - 148 MHz", "RV450M ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        kv::ModelState m;
        m.ModelCode = c.model;
        m.BandText = c.band;
        kv::RadioDataRec doc;
        // Starting at 99 shows the band code is overwritten, even with 0.
        doc.Model.BandCode = 99;
        kv::StoreModel(m, doc);
        EXPECT_EQ(doc.Model.ModelCode.Str(), c.stored);
        EXPECT_EQ(doc.Model.BandCode, c.bandCode);
    }
}

TEST(Models, ApplyModelTakesStrippedCodeBandAndLimits)
{
    kv::ModelInfoRec rec;
    rec.ModelCode = "RV450\0 "s;  // as read from a radio: NUL after a short code
    rec.BandCode = 8;
    kv::ModelState m;
    kv::RadioInfoRec info;
    // ApplyModel strips the code and looks the band up by code, setting its text and limits.
    kv::ApplyModel(rec, m, &info);
    EXPECT_EQ(m.ModelCode, "RV450");
    EXPECT_EQ(m.BandText, "136 - 174 MHz");
    EXPECT_EQ(m.BandLow, 136);
    EXPECT_EQ(m.BandHigh, 174);
    EXPECT_EQ(info.ModelCode, "RV450");
    EXPECT_EQ(info.BandCode, 8);

    // StoreModel after ApplyModel gives the same model and band back.
    kv::RadioDataRec doc;
    kv::StoreModel(m, doc);
    EXPECT_EQ(doc.Model.ModelCode.Str(), "RV450  ");
    EXPECT_EQ(doc.Model.BandCode, 8);
}

TEST(Models, ApplyModelWithUnlistedBandAndNoInfo)
{
    kv::ModelInfoRec rec;
    rec.ModelCode = "RV450M ";
    // 15 is not a band code, so the text stays empty and the limits 0; a null RadioInfoRec is
    // accepted.
    rec.BandCode = 15;
    kv::ModelState m;
    kv::ApplyModel(rec, m, nullptr);
    EXPECT_EQ(m.ModelCode, "RV450M");
    EXPECT_EQ(m.BandText, "");
    EXPECT_EQ(m.BandLow, 0);
    EXPECT_EQ(m.BandHigh, 0);
}

TEST(Models, SetBandLimitsFollowsBandText)
{
    kv::ModelState m;
    m.BandText = "350 - 390 MHz";
    // The limits are read from BandText alone.
    kv::SetBandLimits(m);
    EXPECT_EQ(m.BandLow, 350);
    EXPECT_EQ(m.BandHigh, 390);
}

}  // namespace
