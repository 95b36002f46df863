// The backup folder: where it is, how backups are named, listed newest first
// and pruned to the number kept, and what a backup that cannot be written gives.
#include <gtest/gtest.h>

#include <filesystem>

#include "document/Bands.h"
#include "session/Backups.h"
#include "unit/TestSupport.h"

namespace {

// Refuses every write: a full disk or a folder without write access, which
// cannot be made from permissions while the tests run as root.
class RefusingFileSystem : public kv::FileSystem {
public:
    bool WriteReplacing(const std::string&, const kv::Bytes&) override { return false; }
};

kv::RadioDataRec Record(const std::string& model, int band, std::initializer_list<int> channels)
{
    kv::RadioDataRec rec;
    rec.Model.ModelCode = model;
    rec.Model.BandCode = static_cast<kv::Integer>(band);
    for (const int n : channels) rec.Channels[static_cast<std::size_t>(rec.ChCount++)].ChNum = static_cast<kv::Integer>(n);
    return rec;
}

kv::LocalDateTime At(int minute, int second = 0) { return kv::LocalDateTime{2026, 12, 13, 6, minute, second}; }

std::vector<std::string> Dates(const std::vector<kv::BackupEntry>& entries)
{
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.DateTime);
    return out;
}

TEST(Backups, FolderFollowsXdgDataHomeThenHome)
{
    EXPECT_EQ(kv::BackupFolderFor("/data", "/home/u"), "/data/kvcps/backups");
    EXPECT_EQ(kv::BackupFolderFor(nullptr, "/home/u"), "/home/u/.local/share/kvcps/backups");
    EXPECT_EQ(kv::BackupFolderFor("", "/home/u"), "/home/u/.local/share/kvcps/backups");
    EXPECT_EQ(kv::BackupFolderFor("relative", "/home/u"), "/home/u/.local/share/kvcps/backups");
    EXPECT_EQ(kv::BackupFolderFor(nullptr, nullptr), "");
}

TEST(Backups, NameTellsTimeModelBandAndKind)
{
    EXPECT_EQ(kv::BackupFileName(kv::BackupKind::Read, "RV450M", 1, kv::LocalDateTime{2026, 1, 2, 3, 4, 5}),
              "2026-01-02_030405_KV-720_420-490MHz_read.dat");
    EXPECT_EQ(kv::BackupFileName(kv::BackupKind::Write, "RV450", 99, At(7, 8)), "2026-12-13_060708_KV-720M_band99_write.dat");
    // A damaged model code cannot reach outside the folder or break a shell.
    EXPECT_EQ(kv::BackupFileName(kv::BackupKind::Write, "../x y", 8, At(7, 8)), "2026-12-13_060708_..-xy_136-174MHz_write.dat");
}

TEST(Backups, SavedBackupsAreListedNewestFirstWithWhatTheyHold)
{
    kvtest::TempDir dir;
    const std::string folder = dir.File("data/kvcps/backups");  // made on the first save
    kv::BackupStore store(kv::RealFileSystem(), folder, 100);

    const auto first = store.Save(kv::BackupKind::Read, Record("RV450M", 1, {1, 2, 3, 129}), At(1));
    ASSERT_TRUE(first.Ok);
    ASSERT_TRUE(store.Save(kv::BackupKind::Write, Record("RV450", 2, {5}), At(2)).Ok);
    // Two in the same second keep both.
    const auto again = store.Save(kv::BackupKind::Write, Record("RV450", 2, {5, 6}), At(2));
    ASSERT_TRUE(again.Ok);
    dir.Write("data/kvcps/backups/notes.txt", "mine");
    dir.Write("data/kvcps/backups/2026-12-13_060000_KV-720_x_read.dat", "short");  // not a record

    const auto list = store.List();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Path, again.Path);
    EXPECT_EQ(list[0].Channels, 2);
    EXPECT_EQ(list[1].Kind, kv::BackupKind::Write);
    EXPECT_EQ(list[1].ModelCode, "RV450");
    EXPECT_EQ(list[1].BandCode, 2);
    EXPECT_EQ(list[2].Path, first.Path);
    EXPECT_EQ(list[2].DateTime, "2026-12-13 06:01:00");
    EXPECT_EQ(list[2].Kind, kv::BackupKind::Read);
    EXPECT_EQ(list[2].Channels, 3);  // the VFO entry is no channel
    // What was saved is the record, byte for byte.
    const auto bytes = kv::RealFileSystem().Read(first.Path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, kv::PackRecord(Record("RV450M", 1, {1, 2, 3, 129})));
}

TEST(Backups, OnlyTheNewestAreKeptAndOtherFilesStay)
{
    kvtest::TempDir dir;
    dir.Write("notes.txt", "mine");
    kv::BackupStore store(kv::RealFileSystem(), dir.Path(), 3);
    // Saved out of order: pruning goes by the time in the name.
    for (const int minute : {5, 1, 4, 2, 3}) ASSERT_TRUE(store.Save(kv::BackupKind::Read, Record("RV450M", 1, {}), At(minute)).Ok);

    EXPECT_EQ(Dates(store.List()), (std::vector<std::string>{"2026-12-13 06:05:00", "2026-12-13 06:04:00", "2026-12-13 06:03:00"}));
    EXPECT_EQ(dir.Read("notes.txt"), "mine");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 4u);
}

TEST(Backups, AFailedBackupNamesTheFileAndLeavesNothing)
{
    kvtest::TempDir dir;
    RefusingFileSystem refusing;
    kv::BackupStore unwritable(refusing, dir.Path(), 100);
    const auto r = unwritable.Save(kv::BackupKind::Write, Record("RV450M", 1, {}), At(1));
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Path, dir.File("2026-12-13_060100_KV-720_420-490MHz_write.dat"));
    EXPECT_TRUE(unwritable.List().empty());

    // A folder that cannot be made: a file stands where it would go.
    dir.Write("blocked", "x");
    kv::BackupStore blocked(kv::RealFileSystem(), dir.File("blocked/backups"), 100);
    EXPECT_FALSE(blocked.Save(kv::BackupKind::Read, Record("RV450M", 1, {}), At(1)).Ok);
}

TEST(Backups, NumberKeptComesFromMysetup)
{
    const struct {
        const char* file;
        int keep;
    } cases[] = {
        {nullptr, 100},
        {"[Backups]\nKeep=5\n", 5},
        {"[Backups]\nKeep=0\n", 0},
        {"[Backups]\nKeep=many\n", 100},
        {"[Backups]\nKeep=-3\n", 100},
    };
    for (const auto& c : cases) {
        kvtest::TempDir dir;
        if (c.file) dir.Write("mysetup.ini", c.file);
        EXPECT_EQ(kv::BackupsKept(dir.File("mysetup.ini")), c.keep) << (c.file ? c.file : "no file");
    }
    kv::BackupStore off(kv::RealFileSystem(), "/tmp", 0);
    EXPECT_FALSE(off.Enabled());
    // No folder known (no home): a backup that fails, not one silently skipped.
    kv::BackupStore nowhere(kv::RealFileSystem(), "", 100);
    EXPECT_TRUE(nowhere.Enabled());
    EXPECT_FALSE(nowhere.Save(kv::BackupKind::Read, Record("RV450M", 1, {}), At(1)).Ok);
}

}  // namespace
