/*
 * Reads and writes the five edit habit flags as a 10-byte little-endian record. Both directions
 * walk the same pointer array, so field order and byte order always match.
 */
#include "settings/Habits.h"

#include <array>

namespace kv {

namespace {

// The flags in file order.
template <class Rec>
auto Flags(Rec& h)
{
    // The order here fixes each flag's byte offset: flag k occupies bytes 2k and 2k+1.
    return std::array{&h.NoPromptPaste, &h.PasteInserts, &h.NoPromptDelete, &h.DeleteCloses, &h.UseOffset};
}

}  // namespace

void LoadHabits(const FileSystem& fs, const std::string& appFolder, HabitRec& habits)
{
    habits = HabitRec{};
    const auto bytes = fs.Read(JoinPath(appFolder, std::string(kHabitFileName)), kHabitFileSize);
    if (!bytes || bytes->size() < kHabitFileSize) return;
    std::size_t at = 0;
    for (std::int16_t* flag : Flags(habits)) {
        const bool on = (*bytes)[at] != 0 || (*bytes)[at + 1] != 0;
        *flag = on ? -1 : 0;
        at += 2;
    }
}

void SaveHabits(FileSystem& fs, const std::string& appFolder, const HabitRec& habits)
{
    Bytes bytes;
    for (const std::int16_t* flag : Flags(habits)) {
        // -1 becomes 0xFFFF and is written FF FF; 0 is written 00 00.
        const auto u = static_cast<std::uint16_t>(*flag);
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    fs.WriteReplacing(JoinPath(appFolder, std::string(kHabitFileName)), bytes);
}

}  // namespace kv
