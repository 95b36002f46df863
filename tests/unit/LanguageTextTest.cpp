/*
 * Checks how a text id picks its section by range, and how LangText reads a text from the language
 * file named in a Language record, reading the file again on each call.
 */
#include "settings/Language.h"

#include <gtest/gtest.h>

#include "unit/TestSupport.h"

namespace {

TEST(LangSection, RangeBoundaries)
{
    // Each pair is an id and the section it must fall in; 8999 and 9000, and 26999 and 27000, sit
    // on either side of a boundary.
    const std::pair<int, const char*> cases[] = {
        {0, "OTHER"},       {8999, "OTHER"},     {9000, "Msg"},         {9999, "Msg"},
        {10000, "Menu"},    {11999, "ToolBar"},  {12000, "Main"},       {13000, "Model"},
        {14000, "ChannelInfo"}, {15999, "ChannelEdit"}, {16000, "Option"}, {17000, "Radio"},
        {18000, "DTMF"},    {19000, "TestFre"},  {20000, "EMG"},        {21000, "Local"},
        {22000, "Port"},    {23000, "Lang"},     {24000, "About"},      {25000, "CHEdit"},
        {26999, "CHBatch"}, {27000, "Others"},   {99999, "Others"},
    };
    for (const auto& [id, section] : cases) EXPECT_EQ(kv::LangSection(id), section) << id;
}

class LangTextTest : public testing::Test {
protected:
    void SetUp() override
    {
        language.AppFolder = dir.Path();
        language.FileName = "english.ini";
        // 9000 appears in both OTHER and Msg, and 9002 is 260 characters long.
        dir.Write("language/english.ini",
                  "[OTHER]\r\n8999=other text\r\n9000=wrong section\r\n"
                  "[Msg]\r\n9000=   leading blanks\r\n9001=Line one\\nLine two\r\n9002=" +
                      std::string(260, 'x') + "\r\n"
                  "[CHBatch]\r\n26999=batch\r\n"
                  "[Others]\r\n27000=others\r\n");
    }
    kvtest::TempDir dir;
    kv::Language language;
};

TEST_F(LangTextTest, LooksUpByIdInItsSection)
{
    EXPECT_EQ(kv::LanguageFilePath(language), dir.Path() + "/language/english.ini");
    EXPECT_EQ(kv::LangText(language, 8999), "other text");
    // Only the Msg value is found, and its leading blanks are gone.
    EXPECT_EQ(kv::LangText(language, 9000), "leading blanks");
    EXPECT_EQ(kv::LangText(language, 26999), "batch");
    EXPECT_EQ(kv::LangText(language, 27000), "others");
    // The backslash and n written in the file come back as a line break.
    EXPECT_EQ(kv::LangText(language, 9001), "Line one\nLine two");
    // The 260-character text comes back cut to 254.
    EXPECT_EQ(kv::LangText(language, 9002), std::string(254, 'x'));
    EXPECT_EQ(kv::LangText(language, 9003), "");
}

TEST_F(LangTextTest, ReadsAfreshAndGivesEmptyWithoutTheFile)
{
    dir.Write("language/english.ini", "[Msg]\n9000=changed\n");
    EXPECT_EQ(kv::LangText(language, 9000), "changed");
    language.FileName = "chinese.ini";
    EXPECT_EQ(kv::LangText(language, 9000), "");
}

}  // namespace
