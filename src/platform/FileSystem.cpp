#include "platform/FileSystem.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

// std::filesystem has no way to flush a file to the disk or to create a file
// exclusively, so the replacement steps use the POSIX calls directly.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace fs = std::filesystem;

int FileOps::Create(const std::string& path, const NewFile& how, int& fd)
{
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, how.mode);
    if (fd < 0) return errno;
    // Best effort: only root may give a file away, and a file root saves for a
    // user should stay the user's.
    if ((how.owner >= 0 || how.group >= 0) &&
        ::fchown(fd, static_cast<uid_t>(how.owner), static_cast<gid_t>(how.group)) != 0) {
    }
    if (how.exact && ::fchmod(fd, static_cast<mode_t>(how.mode)) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        fd = -1;
        return error;
    }
    return 0;
}

long FileOps::Write(int fd, const std::uint8_t* data, std::size_t size)
{
    const ssize_t n = ::write(fd, data, size);
    return n < 0 ? -errno : static_cast<long>(n);
}

int FileOps::Sync(int fd)
{
    if (::fsync(fd) == 0) return 0;
    // A file system that cannot sync at all still holds the bytes written.
    return errno == EINVAL || errno == ENOTSUP ? 0 : errno;
}
int FileOps::Close(int fd) { return ::close(fd) == 0 ? 0 : errno; }
int FileOps::Rename(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}
int FileOps::Remove(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

void FileOps::SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

namespace {

FileOps& SystemFileOps()
{
    static FileOps ops;  // stateless
    return ops;
}

// The target may be replaced: a regular file the user may write, or no file yet.
// Root passes every permission test, so a file without any write bit counts
// as read-only for root too: the user marked it so on purpose.
bool MayReplace(const std::string& target, FileOps::NewFile& how)
{
    struct stat st{};
    if (::stat(target.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISREG(st.st_mode)) return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    if (::access(target.c_str(), W_OK) != 0) return false;
    how.mode = st.st_mode & 07777;
    how.exact = true;
    how.owner = st.st_uid;
    how.group = st.st_gid;
    return true;
}

bool ReplaceFile(FileOps& ops, const std::string& path, const Bytes& bytes)
{
    const std::string target = ResolveLinks(path);
    FileOps::NewFile how;
    if (!MayReplace(target, how)) return false;

    std::string folder = ParentFolder(target);
    if (folder.empty()) folder = ".";
    std::random_device rd;
    std::string temp;
    int fd = -1;
    int error = EEXIST;
    for (int attempt = 0; attempt < 8 && error == EEXIST; ++attempt) {
        temp = JoinPath(folder, "." + FileNameOf(target) + ".kvtmp" + std::to_string(rd() % 1000000));
        error = ops.Create(temp, how, fd);
    }
    if (error != 0) return false;

    const auto abandon = [&](bool open) {
        if (open) ops.Close(fd);
        ops.Remove(temp);
        return false;
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long n = ops.Write(fd, bytes.data() + done, bytes.size() - done);
        if (n == -EINTR) continue;
        if (n <= 0) return abandon(true);  // an error, or no progress: the disk is full
        done += static_cast<std::size_t>(n);
    }
    if (ops.Sync(fd) != 0) return abandon(true);
    if (ops.Close(fd) != 0) return abandon(false);
    if (ops.Rename(temp, target) != 0) return abandon(false);
    ops.SyncFolder(folder);
    return true;
}

}  // namespace

FileSystem::FileSystem() : ops_(&SystemFileOps()) {}

bool FileSystem::Exists(const std::string& path) const
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::optional<Bytes> FileSystem::Read(const std::string& path, std::size_t maxBytes) const
{
    std::error_code ec;
    if (fs::is_directory(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Bytes data;
    char buffer[8192];
    while (data.size() < maxBytes) {
        const std::size_t want = std::min<std::size_t>(sizeof buffer, maxBytes - data.size());
        in.read(buffer, static_cast<std::streamsize>(want));
        const auto got = static_cast<std::size_t>(in.gcount());
        data.insert(data.end(), buffer, buffer + got);
        if (got < want) break;
    }
    if (in.bad()) return std::nullopt;
    return data;
}

bool FileSystem::WriteReplacing(const std::string& path, const Bytes& bytes)
{
    return ReplaceFile(*ops_, path, bytes);
}

FileSystem& RealFileSystem()
{
    static FileSystem fs;  // stateless
    return fs;
}

std::string ResolveLinks(const std::string& path)
{
    fs::path p = path;
    std::error_code ec;
    for (int depth = 0; depth < 40 && fs::is_symlink(p, ec); ++depth) {
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p.string();
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string ParentFolder(const std::string& path)
{
    const auto pos = path.find_last_of('/');
    if (pos == std::string::npos) return "";
    if (pos == 0) return "/";
    return path.substr(0, pos);
}

std::string FileNameOf(const std::string& path)
{
    const auto pos = path.find_last_of('/');
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

}  // namespace kv
