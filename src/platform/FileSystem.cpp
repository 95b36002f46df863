#include "platform/FileSystem.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace kv {

bool FileSystem::Exists(const std::string& path) const
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::optional<Bytes> FileSystem::Read(const std::string& path, std::size_t maxBytes) const
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return std::nullopt;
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
    std::error_code ec;
    const std::string folder = ParentFolder(path);
    std::random_device rd;
    const std::string temp = JoinPath(folder.empty() ? "." : folder,
                                      "." + FileNameOf(path) + ".tmp" + std::to_string(rd() % 1000000));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

FileSystem& RealFileSystem()
{
    static FileSystem fs;  // stateless
    return fs;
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
