#pragma once
// The channel edit habits: how Paste and Delete behave, whether the transmit
// column shows the offset. They persist in Habit.ini beside the program: five 16-bit
// little-endian flags, 10 bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"

namespace kv {

constexpr std::string_view kHabitFileName = "Habit.ini";
constexpr std::size_t kHabitFileSize = 10;

// 0 off, -1 on.
struct HabitRec {
    std::int16_t NoPromptPaste = 0;
    std::int16_t PasteInserts = 0;
    std::int16_t NoPromptDelete = 0;
    std::int16_t DeleteCloses = 0;
    std::int16_t UseOffset = 0;

    bool operator==(const HabitRec&) const = default;
};

// Any non-zero flag counts as on.
constexpr bool IsOn(std::int16_t flag) { return flag != 0; }

// A missing, short or unreadable file gives all flags off. Flags read as
// non-zero are kept as -1.
void LoadHabits(const FileSystem& fs, const std::string& appFolder, HabitRec& habits);
// Write failures are ignored: the habits then last for this run only.
void SaveHabits(FileSystem& fs, const std::string& appFolder, const HabitRec& habits);

}  // namespace kv
