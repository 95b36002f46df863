/*
 * Checks that habit flags survive a save and load through Habit.ini, that the file holds five
 * two-byte little-endian flags, and that loading turns any non-zero flag into on and falls back to
 * all off when the file is absent or too short.
 */
#include "settings/Habits.h"

#include <gtest/gtest.h>

#include "unit/TestSupport.h"

namespace {

TEST(Habits, SavedAsFiveLittleEndianFlags)
{
    kvtest::TempDir dir;
    kv::HabitRec habits;
    habits.NoPromptDelete = -1;
    habits.DeleteCloses = -1;
    kv::SaveHabits(kv::RealFileSystem(), dir.Path(), habits);
    // Ten bytes, two per flag: the two flags set to -1 are written as FF FF and the others as 00
    // 00.
    EXPECT_EQ(dir.Read("Habit.ini"), std::string("\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x00", 10));

    kv::HabitRec back;
    kv::LoadHabits(kv::RealFileSystem(), dir.Path(), back);
    EXPECT_EQ(back, habits);
}

TEST(Habits, LoadTakesAnyNonZeroAsOnAndFallsBackToOff)
{
    struct Case {
        const char* name;
        std::optional<std::string> file;
        kv::HabitRec expected;
    };
    const Case cases[] = {
        {"flags stored as 1 and 0x0100", std::string("\x01\x00\x00\x00\x00\x01\x00\x00\xFF\xFF", 10),
         {-1, 0, -1, 0, -1}},
        {"missing file", std::nullopt, {}},
        {"short file", std::string(9, '\xFF'), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::TempDir dir;
        if (c.file) dir.Write("Habit.ini", *c.file);
        // Every field starts at -1, so an expected all-off record proves that the load reset each
        // of them.
        kv::HabitRec habits{-1, -1, -1, -1, -1};
        kv::LoadHabits(kv::RealFileSystem(), dir.Path(), habits);
        EXPECT_EQ(habits, c.expected);
    }
    EXPECT_TRUE(kv::IsOn(1));
    EXPECT_TRUE(kv::IsOn(-1));
    EXPECT_FALSE(kv::IsOn(0));
}

}  // namespace
