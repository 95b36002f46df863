#pragma once
// The file operations the core needs, behind one seam so tests can make any of
// them fail (a read-only folder cannot be simulated by permissions when the
// tests run as root).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

using Bytes = std::vector<std::uint8_t>;

// The operating-system calls of a file replacement, one per step, so tests can
// make each step fail in turn. Each gives 0 or an errno value; Write gives the
// number of bytes written or minus an errno value.
class FileOps {
public:
    virtual ~FileOps() = default;
    struct NewFile {
        unsigned mode = 0666;   // permission bits, exactly (no umask) when exact is set
        bool exact = false;
        long owner = -1;        // kept where the user may set it; -1 leaves it
        long group = -1;
    };
    // Creates a new file, never opening an existing one.
    virtual int Create(const std::string& path, const NewFile& how, int& fd);
    virtual long Write(int fd, const std::uint8_t* data, std::size_t size);
    virtual int Sync(int fd);
    virtual int Close(int fd);
    virtual int Rename(const std::string& from, const std::string& to);
    virtual int Remove(const std::string& path);
    // Makes a rename in the folder durable; a failure here is not reported.
    virtual void SyncFolder(const std::string& folder);
};

class FileSystem {
public:
    FileSystem();
    explicit FileSystem(FileOps& ops) : ops_(&ops) {}
    virtual ~FileSystem() = default;

    virtual bool Exists(const std::string& path) const;
    // The first maxBytes bytes of the file (all of a shorter file), or nothing
    // when the file cannot be opened or read.
    virtual std::optional<Bytes> Read(const std::string& path, std::size_t maxBytes = SIZE_MAX) const;
    // The one way the program writes a file. The new bytes go to a temporary
    // file in the same folder, are flushed to the disk and renamed over the
    // old file, so a failure at any step leaves the old file byte for byte as
    // it was and no temporary file behind. A target the user may not write
    // (or one marked read-only, even for root) is refused, as is anything but
    // a regular file; a symbolic link is written through to its target and
    // stays a link. The old file's permissions are kept.
    virtual bool WriteReplacing(const std::string& path, const Bytes& bytes);

private:
    FileOps* ops_;
};

// The process-wide real file system (stateless).
FileSystem& RealFileSystem();

// The final target of a path through any chain of symbolic links (the path
// itself when it is no link); the target need not exist.
std::string ResolveLinks(const std::string& path);

// Path helpers ('/' separated).
std::string JoinPath(const std::string& folder, const std::string& name);
std::string ParentFolder(const std::string& path);
std::string FileNameOf(const std::string& path);

}  // namespace kv
