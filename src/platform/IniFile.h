#pragma once
// Initialisation-style files ("profile strings"): [sections] of key=value
// lines. Section and key names compare case-insensitively; a value comes back
// without leading and trailing blanks and cut to maxChars characters (UTF-8
// characters, never a broken one); a missing file, section or key gives the
// default. Writing changes or adds one key and keeps the rest of the file.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace kv {

class FileSystem;

constexpr std::size_t kLangTextMaxChars = 254;   // a 255-character buffer with its NUL
constexpr std::size_t kSetupTextMaxChars = 511;

std::string ReadProfileText(const FileSystem& fs, const std::string& path, std::string_view section,
                            std::string_view key, std::string_view defaultText = {},
                            std::size_t maxChars = kSetupTextMaxChars);

// Every key of the sections of that name with the value ReadProfileText
// gives for it, the keys in lower case (for lookups by many keys at once).
std::map<std::string, std::string> ReadProfileSection(const FileSystem& fs, const std::string& path,
                                                      std::string_view section,
                                                      std::size_t maxChars = kSetupTextMaxChars);
// The same over file content already read, so a file is read and parsed once
// for many sections.
std::map<std::string, std::string> ProfileSectionOf(std::string_view content, std::string_view section,
                                                    std::size_t maxChars = kSetupTextMaxChars);

// The two readers on the real file system (language texts, port names).
std::string ReadProfileText(const std::string& path, std::string_view section, std::string_view key,
                            std::string_view defaultText = {}, std::size_t maxChars = kSetupTextMaxChars);
std::map<std::string, std::string> ReadProfileSection(const std::string& path, std::string_view section,
                                                      std::size_t maxChars = kSetupTextMaxChars);

// Through FileSystem::WriteReplacing. False when the file cannot be read or
// written; the old file then stays as it was.
bool WriteProfileText(FileSystem& fs, const std::string& path, std::string_view section, std::string_view key,
                      std::string_view text);

}  // namespace kv
