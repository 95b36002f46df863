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

class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual bool Exists(const std::string& path) const;
    // The first maxBytes bytes of the file (all of a shorter file), or nothing
    // when the file cannot be opened or read.
    virtual std::optional<Bytes> Read(const std::string& path, std::size_t maxBytes = SIZE_MAX) const;
    // Replaces the whole file: written to a temporary file in the same folder
    // and renamed over the old one, so a failure leaves the old file intact.
    virtual bool WriteReplacing(const std::string& path, const Bytes& bytes);
};

// The process-wide real file system (stateless).
FileSystem& RealFileSystem();

// Path helpers ('/' separated).
std::string JoinPath(const std::string& folder, const std::string& name);
std::string ParentFolder(const std::string& path);
std::string FileNameOf(const std::string& path);

}  // namespace kv
