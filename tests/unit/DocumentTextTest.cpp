/*
 * Checks the plain-text report that DocumentToText builds from a RadioDataRec: the model line, the
 * channel table and the FM preset list. LineStartingWith picks report lines by prefix, so the test
 * can compare column positions between the header and the channel rows.
 */
#include "document/DocumentText.h"

#include <gtest/gtest.h>

#include <sstream>

#include "unit/TestSupport.h"

namespace {

// Returns the first line with the given prefix. A missing line records a failure and returns an
// empty string, so the later finds fail too.
std::string LineStartingWith(const std::string& report, const std::string& start)
{
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0) return line;
    ADD_FAILURE() << "no line starts with '" << start << "' in\n" << report;
    return {};
}

TEST(DocumentText, ReportShowsChannelsInAlignedColumnsAndFmPresets)
{
    kv::RadioDataRec doc;
    doc.Model.ModelCode = "RV450M";
    doc.Model.BandCode = 0;
    doc.ChCount = 2;
    auto& ch = doc.Channels[0];
    ch.ChNum = 12;
    ch.RxFreq = "43012500";
    ch.ShiftDir = 2;
    ch.Offset = "0500000";
    ch.RxTone = 1;
    ch.ChName = "ALPHA";
    ch.IdCode = std::string("000\0", 4);
    auto& vfo = doc.Channels[1];
    vfo.ChNum = 129;
    vfo.RxFreq = "44000000";
    vfo.ShiftDir = 0;
    // With ShiftDir 0 the offset must be ignored, so Tx equals Rx.
    vfo.Offset = "0500000";  // stale magnitude, no direction
    vfo.RxTone = 51;
    vfo.TxTone = 167;
    doc.Channels[2].ChNum = 3;  // beyond ChCount: not a channel
    doc.Channels[2].ChName = "GHOST";
    doc.FMChannels[4].Empty = 0;
    doc.FMChannels[4].Freq = "09050000";
    doc.FMChannels[5].Freq = "10000000";  // marked empty

    kvtest::TestServices services;
    const std::string report = kv::DocumentToText(services.Services(), kv::ModelState{}, doc);

    EXPECT_NE(report.find("RV450M (KV-720)"), std::string::npos) << report;
    const std::string header = LineStartingWith(report, "  No.");
    const std::string first = LineStartingWith(report, "  12 ");
    const std::string second = LineStartingWith(report, "  VFO ");
    // For channel 12, ShiftDir 2 with offset "0500000" gives shift +5.00000 and Tx 435.12500
    // (430.12500 + 5). RxTone 1 shows as 67.0. The ID code is cut at its NUL.
    for (const char* text : {"430.12500", "435.12500", "+5.00000", "67.0", "Off", "\"ALPHA\"", "\"000\""})
        EXPECT_NE(first.find(text), std::string::npos) << text << " in " << first;
    // Entry 129 is labelled VFO, and its tone values 51 and 167 are expected as the texts listed.
    for (const char* text : {"440.00000", "017N", "017I", "none"})
        EXPECT_NE(second.find(text), std::string::npos) << text << " in " << second;
    EXPECT_NE(second.find("440.00000", second.find("440.00000") + 1), std::string::npos)
        << "Tx equals Rx without a shift";
    // Values must start in the same column as their header, and in the same column across rows.
    EXPECT_EQ(first.find("430.12500"), header.find("Rx MHz"));
    EXPECT_EQ(second.find("440.00000"), header.find("Rx MHz"));
    EXPECT_EQ(first.find("67.0"), second.find("017N"));
    EXPECT_EQ(report.find("GHOST"), std::string::npos);
    // Building the report must not raise any prompt.
    EXPECT_TRUE(services.prompt.ids.empty());

    // Only the filled preset, index 4 (number 5), is listed, with "09050000" shown as 90.500.
    // Index 5 is marked empty, so 100.000 must not appear.
    EXPECT_EQ(LineStartingWith(report, "  5 "), "  5    90.500");
    EXPECT_EQ(report.find("100.000"), std::string::npos);
}

}  // namespace
