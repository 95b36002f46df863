#pragma once
// Automatic copies of what went to and came from a radio: every good read and
// every write is kept as a data file in a per-user folder, so a wrong write or
// a lost plan can be undone. The newest copies are kept, the older removed.
#include <optional>
#include <string>
#include <vector>

#include "document/RadioData.h"
#include "platform/FileSystem.h"
#include "session/AppContext.h"

namespace kv {

constexpr int kDefaultBackupsKept = 100;

enum class BackupKind { Read, Write };

struct LocalDateTime {
    int Year = 2000, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
};
LocalDateTime CurrentLocalDateTime();
std::string DateTimeText(const LocalDateTime& t);   // "2026-12-13 06:15:30"

// $XDG_DATA_HOME/kvcps/backups (when that is an absolute path), otherwise
// $HOME/.local/share/kvcps/backups; empty when neither is known.
std::string BackupFolderFor(const char* xdgDataHome, const char* home);
std::string DefaultBackupFolder();   // from this process's environment

// How many backups are kept: key Keep of section [Backups] in mysetup.ini,
// kDefaultBackupsKept when missing or not a number; 0 turns backups off.
int BackupsKept(const std::string& mysetupPath);

// "2026-12-13_061530_KV-720_420-490MHz_read.dat": sorts by time, and tells
// model, band and kind at a glance.
std::string BackupFileName(BackupKind kind, const std::string& modelCode, int bandCode, const LocalDateTime& when);

struct BackupEntry {
    std::string Path;
    std::string DateTime;   // "2026-12-13 06:15:30", from the file name
    BackupKind Kind = BackupKind::Read;
    std::string ModelCode;  // from the record
    int BandCode = 0;
    int Channels = 0;       // memory channels in use (the VFO not counted)
};

struct BackupResult {
    bool Ok = false;
    std::string Path;     // the file written (Ok), or the one that could not be
};

class BackupStore {
public:
    BackupStore(FileSystem& fs, std::string folder, int keep);

    const std::string& Folder() const { return folder_; }
    bool Enabled() const { return keep_ > 0; }
    // Writes the record as a new backup (creating the folder), then removes
    // the oldest backups beyond the number kept.
    BackupResult Save(BackupKind kind, const RadioDataRec& rec, const LocalDateTime& when);
    // The backups in the folder, newest first. Files that are not backups of
    // this program, or not readable records, are left out.
    std::vector<BackupEntry> List() const;

private:
    void Prune();

    FileSystem& fs_;
    std::string folder_;
    int keep_;
};

// The user's backups: the folder from the environment, the number kept from
// the settings of the run.
BackupStore UserBackups(const AppContext& ctx);

}  // namespace kv
