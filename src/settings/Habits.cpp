#include "settings/Habits.h"

#include <array>

#include "document/Bytes.h"

namespace kv {

namespace {

// The flags in file order.
template <class Rec>
auto Flags(Rec& h)
{
    return std::array{&h.NoPromptPaste, &h.PasteInserts, &h.NoPromptDelete, &h.DeleteCloses, &h.UseOffset};
}

}  // namespace

void LoadHabits(const FileSystem& fs, const std::string& appFolder, HabitRec& habits, ChannelClipboard& clipboard)
{
    clipboard = ChannelClipboard{};
    habits = HabitRec{};
    const auto bytes = fs.Read(JoinPath(appFolder, std::string(kHabitFileName)), kHabitFileSize);
    if (!bytes || bytes->size() < kHabitFileSize) return;
    ByteReader in(bytes->data(), bytes->size());
    for (std::int16_t* flag : Flags(habits)) {
        std::int16_t value = 0;
        in("", value);
        *flag = value != 0 ? -1 : 0;
    }
}

void SaveHabits(FileSystem& fs, const std::string& appFolder, const HabitRec& habits)
{
    Bytes bytes;
    ByteWriter out(bytes);
    for (const std::int16_t* flag : Flags(habits)) out("", *flag);
    fs.WriteReplacing(JoinPath(appFolder, std::string(kHabitFileName)), bytes);
}

}  // namespace kv
