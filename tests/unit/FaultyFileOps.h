#pragma once
// The real file replacement with one step made to fail, for the files whose
// name ends with a given text: every write of the program goes through
// FileSystem::WriteReplacing, so this reaches them all.
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "platform/FileSystem.h"

namespace kvtest {

enum class FileFault { None, CannotCreate, ReadOnlyFolder, ShortWrite, NoSpace, SyncError, CloseError, RenameRefused };

struct FileFaultCase {
    const char* name;
    FileFault fault;
};

inline constexpr FileFaultCase kEveryFileFault[] = {
    {"cannot create", FileFault::CannotCreate}, {"read-only folder", FileFault::ReadOnlyFolder},
    {"short write", FileFault::ShortWrite},     {"no space", FileFault::NoSpace},
    {"sync error", FileFault::SyncError},       {"close error", FileFault::CloseError},
    {"rename refused", FileFault::RenameRefused},
};

class FaultyFileOps : public kv::FileOps {
public:
    FileFault fault = FileFault::None;
    std::string ending;  // empty: every file
    int faultsHit = 0;

    int Create(const std::string& path, const NewFile& how, int& fd) override
    {
        if (Hits(path, FileFault::CannotCreate)) return EACCES;
        if (Hits(path, FileFault::ReadOnlyFolder)) return EROFS;
        const int error = FileOps::Create(path, how, fd);
        if (error == 0 && Matches(TargetOf(path))) faulty_.insert(fd);
        return error;
    }
    long Write(int fd, const std::uint8_t* data, std::size_t size) override
    {
        if (faulty_.count(fd) && fault == FileFault::NoSpace) return Hit(-ENOSPC);
        if (faulty_.count(fd) && fault == FileFault::ShortWrite) {
            // Half of the bytes go out, then the device takes no more.
            if (shortDone_.insert(fd).second) return FileOps::Write(fd, data, size / 2);
            return Hit(0);
        }
        return FileOps::Write(fd, data, size);
    }
    int Sync(int fd) override
    {
        if (faulty_.count(fd) && fault == FileFault::SyncError) return Hit(EIO);
        return FileOps::Sync(fd);
    }
    int Close(int fd) override
    {
        const bool fail = faulty_.count(fd) && fault == FileFault::CloseError;
        faulty_.erase(fd);
        shortDone_.erase(fd);
        const int error = FileOps::Close(fd);
        return fail ? Hit(EIO) : error;
    }
    int Rename(const std::string& from, const std::string& to) override
    {
        if (Hits(to, FileFault::RenameRefused)) return EPERM;
        return FileOps::Rename(from, to);
    }

private:
    // The target a temporary file stands for: ".<name>.kvtmp<n>" in its folder.
    static std::string TargetOf(const std::string& temp)
    {
        const std::string name = kv::FileNameOf(temp);
        const auto at = name.rfind(".kvtmp");
        return at == std::string::npos || name.empty() ? temp : name.substr(1, at - 1);
    }
    bool Matches(const std::string& path) const
    {
        return ending.empty() ||
               (path.size() >= ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0);
    }
    bool Hits(const std::string& path, FileFault f)
    {
        if (fault != f || !Matches(f == FileFault::RenameRefused ? path : TargetOf(path))) return false;
        ++faultsHit;
        return true;
    }
    template <class T>
    T Hit(T result)
    {
        ++faultsHit;
        return result;
    }

    std::set<int> faulty_;
    std::set<int> shortDone_;
};

// The names in a folder (temporary files left behind show up here).
inline std::set<std::string> FileNamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

}  // namespace kvtest
