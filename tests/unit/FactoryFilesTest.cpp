/*
 * Tests the factory test-data files: the marker file that switches test mode on, and the
 * sixteen-byte companion file kept beside a data file. Each case works in a fresh temporary
 * directory through the real file system.
 */
#include "factory/TestData.h"

#include <gtest/gtest.h>

#include "unit/TestSupport.h"

namespace {

TEST(FactoryMarker, OnlyTheExactMarkerSwitchesTheModeOn)
{
    const std::string marker(kv::kTestMarkerText);
    struct Case {
        const char* name;
        std::optional<std::string> file;
        bool testMode;
    };
    // Only the first 128 bytes count. Trailing NULs or blanks within them still match, while a
    // line break, different letter case or a short prefix does not.
    const Case cases[] = {
        {"exact", marker, true},
        {"trailing NUL", marker + std::string(3, '\0'), true},
        {"line break", marker + "\r\n", false},
        {"LF", marker + "\n", false},
        {"other case", "ra093_3468_tabdvqt_quedyruxqbjv", false},
        {"prefix only", marker.substr(0, 30), false},
        {"beyond 128 bytes ignored", marker + std::string(97, ' ') + "junk", true},
        {"missing", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::TempDir dir;
        if (c.file) dir.Write("TestData.ini", *c.file);
        kv::FactoryState factory;
        // TestMode starts opposite to the expected result and both arrays start nonzero, so the
        // call must set the mode and clear both arrays whatever the file holds.
        factory.TestMode = !c.testMode;
        factory.TestData.fill(5);
        factory.TestDataTmp.fill(5);
        kv::InitFactoryTestMode(kv::RealFileSystem(), dir.Path(), factory);
        EXPECT_EQ(factory.TestMode, c.testMode);
        EXPECT_EQ(factory.TestData, (std::array<std::uint8_t, 16>{}));
        EXPECT_EQ(factory.TestDataTmp, (std::array<std::uint8_t, 16>{}));
    }
}

TEST(FactoryCompanion, PathReplacesTheLastFourCharacters)
{
    // The last four characters, whatever they are, become ".ted".
    EXPECT_EQ(kv::CompanionPath("/data/a.dat"), "/data/a.ted");
    EXPECT_EQ(kv::CompanionPath("/data/radio.v2.DAT"), "/data/radio.v2.ted");
}

TEST(FactoryCompanion, SavesAndLoadsSixteenBytes)
{
    kvtest::TempDir dir;
    kv::FactoryState saved;
    for (std::size_t i = 0; i < 16; ++i) saved.TestDataTmp[i] = static_cast<std::uint8_t>(0xF0 + i);
    // The companion file receives TestDataTmp as sixteen raw bytes, 0xF0 to 0xFF.
    ASSERT_TRUE(kv::SaveCompanion(kv::RealFileSystem(), dir.File("x.dat"), saved));
    const std::string bytes = dir.Read("x.ted");
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]), 0xF0);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[15]), 0xFF);

    kv::FactoryState loaded;
    kv::LoadCompanion(kv::RealFileSystem(), dir.File("x.dat"), loaded);
    EXPECT_EQ(loaded.TestDataTmp, saved.TestDataTmp);
    // Loading fills only TestDataTmp; TestData keeps its zero default.
    EXPECT_EQ(loaded.TestData, (std::array<std::uint8_t, 16>{}));
}

TEST(FactoryCompanion, ShortOrMissingFileChangesOnlyWhatItHas)
{
    kvtest::TempDir dir;
    dir.Write("short.ted", "\x01\x02\x03");
    kv::FactoryState factory;
    factory.TestDataTmp.fill(9);
    kv::LoadCompanion(kv::RealFileSystem(), dir.File("short.dat"), factory);
    // A three-byte file overwrites only the first three bytes. A missing file, loaded next,
    // changes nothing.
    EXPECT_EQ(factory.TestDataTmp, (std::array<std::uint8_t, 16>{1, 2, 3, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}));

    kv::LoadCompanion(kv::RealFileSystem(), dir.File("none.dat"), factory);
    EXPECT_EQ(factory.TestDataTmp[0], 1);
    EXPECT_EQ(factory.TestDataTmp[3], 9);
}

}  // namespace
