#include "platform/IniFile.h"

#include <optional>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/PlainText.h"

namespace kv {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// A carriage return counts as a blank: a lone one at the end of a file would otherwise
// belong to a value until a later write turned it into part of a line end.
bool IsIniBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsIniBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsIniBlank(s.back())) s.remove_suffix(1);
    return s;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) { return SameTextNoCase(a, b); }

// Cut after maxChars UTF-8 characters; continuation bytes stay with their lead byte.
std::string CutChars(std::string_view s, std::size_t maxChars)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto byte = static_cast<unsigned char>(s[i]);
        if ((byte & 0xC0) != 0x80) {
            if (chars == maxChars) return std::string(s.substr(0, i));
            ++chars;
        }
    }
    return std::string(s);
}

// One line of the file; the terminator is kept so untouched lines are written back byte for byte.
struct Line {
    std::string text;
    std::string end;  // "\r\n", "\n" or "" for a last line without one
};

struct Parsed {
    bool bom = false;
    std::vector<Line> lines;
};

Parsed Split(std::string_view content)
{
    Parsed p;
    if (content.substr(0, kBom.size()) == kBom) {
        p.bom = true;
        content.remove_prefix(kBom.size());
    }
    while (!content.empty()) {
        const auto nl = content.find('\n');
        Line line;
        if (nl == std::string_view::npos) {
            line.text = std::string(content);
            content = {};
        } else {
            std::string_view body = content.substr(0, nl);
            if (!body.empty() && body.back() == '\r') {
                body.remove_suffix(1);
                line.end = "\r\n";
            } else {
                line.end = "\n";
            }
            line.text = std::string(body);
            content.remove_prefix(nl + 1);
        }
        p.lines.push_back(std::move(line));
    }
    return p;
}

// The section name of a "[name]" line.
std::optional<std::string_view> SectionName(std::string_view line)
{
    line = Trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// The key name of a "key=value" line; nothing for comments and other lines.
std::optional<std::string_view> KeyName(std::string_view line)
{
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';') return std::nullopt;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view key = Trim(line.substr(0, eq));
    if (key.empty()) return std::nullopt;
    return key;
}

// Index of the first line holding key in a section of that name.
std::optional<std::size_t> FindKey(const std::vector<Line>& lines, std::string_view section, std::string_view key)
{
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i].text)) {
            inSection = SameName(*name, section);
            continue;
        }
        if (!inSection) continue;
        if (const auto k = KeyName(lines[i].text); k && SameName(*k, key)) return i;
    }
    return std::nullopt;
}

// The value of a "key=value" line as callers get it: a C-style text without blanks around it.
std::string ValueOf(std::string_view line, std::size_t maxChars)
{
    std::string_view value = line.substr(line.find('=') + 1);
    value = value.substr(0, value.find('\0'));
    // Trimmed again after the cut: a value never ends in a blank, so writing it back changes nothing.
    return std::string(Trim(CutChars(Trim(value), maxChars)));
}

std::optional<Parsed> ReadParsed(const FileSystem& fs, const std::string& path)
{
    const auto bytes = fs.Read(path);
    if (!bytes) return std::nullopt;
    return Split(std::string(bytes->begin(), bytes->end()));
}

std::map<std::string, std::string> SectionOf(const Parsed& parsed, std::string_view section, std::size_t maxChars)
{
    std::map<std::string, std::string> values;
    bool inSection = false;
    for (const Line& line : parsed.lines) {
        if (const auto name = SectionName(line.text)) {
            inSection = SameName(*name, section);
            continue;
        }
        if (!inSection) continue;
        if (const auto k = KeyName(line.text)) {
            std::string key(*k);
            for (char& c : key) c = Lower(c);
            values.emplace(std::move(key), ValueOf(line.text, maxChars));  // the first occurrence wins
        }
    }
    return values;
}

}  // namespace

std::string ReadProfileText(const FileSystem& fs, const std::string& path, std::string_view section,
                            std::string_view key, std::string_view defaultText, std::size_t maxChars)
{
    const auto parsed = ReadParsed(fs, path);
    const auto at = parsed ? FindKey(parsed->lines, section, key) : std::nullopt;
    if (!at) return CutChars(defaultText, maxChars);
    return ValueOf(parsed->lines[*at].text, maxChars);
}

std::map<std::string, std::string> ReadProfileSection(const FileSystem& fs, const std::string& path,
                                                      std::string_view section, std::size_t maxChars)
{
    const auto parsed = ReadParsed(fs, path);
    if (!parsed) return {};
    return SectionOf(*parsed, section, maxChars);
}

std::map<std::string, std::string> ProfileSectionOf(std::string_view content, std::string_view section,
                                                    std::size_t maxChars)
{
    return SectionOf(Split(content), section, maxChars);
}

std::string ReadProfileText(const std::string& path, std::string_view section, std::string_view key,
                            std::string_view defaultText, std::size_t maxChars)
{
    return ReadProfileText(RealFileSystem(), path, section, key, defaultText, maxChars);
}

std::map<std::string, std::string> ReadProfileSection(const std::string& path, std::string_view section,
                                                      std::size_t maxChars)
{
    return ReadProfileSection(RealFileSystem(), path, section, maxChars);
}

bool WriteProfileText(FileSystem& fs, const std::string& path, std::string_view section, std::string_view key,
                      std::string_view text)
{
    std::string content;
    if (fs.Exists(path)) {
        const auto bytes = fs.Read(path);
        if (!bytes) return false;
        content.assign(bytes->begin(), bytes->end());
    }
    Parsed parsed = Split(content);
    auto& lines = parsed.lines;

    std::string eol = "\n";
    for (const Line& l : lines)
        if (!l.end.empty()) {
            eol = l.end;
            break;
        }

    if (const auto at = FindKey(lines, section, key)) {
        // Keep the key's spelling and the blanks around '=' as they were.
        std::string& line = lines[*at].text;
        std::size_t valueStart = line.find('=') + 1;
        while (valueStart < line.size() && IsIniBlank(line[valueStart])) ++valueStart;
        line = line.substr(0, valueStart) + std::string(text);
    } else {
        const std::string newLine = std::string(key) + "=" + std::string(text);
        // After the last non-blank line of the first section of that name, so
        // a blank line separating it from the next section stays in place.
        std::optional<std::size_t> insertAt;
        bool inSection = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (const auto name = SectionName(lines[i].text)) {
                if (inSection) break;
                inSection = SameName(*name, section);
                if (inSection) insertAt = i + 1;
                continue;
            }
            if (inSection && !Trim(lines[i].text).empty()) insertAt = i + 1;
        }
        if (!insertAt) {
            if (!lines.empty() && lines.back().end.empty()) lines.back().end = eol;
            lines.push_back({"[" + std::string(section) + "]", eol});
            insertAt = lines.size();
        }
        if (*insertAt > 0 && lines[*insertAt - 1].end.empty()) lines[*insertAt - 1].end = eol;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insertAt), Line{newLine, eol});
    }

    std::string out = parsed.bom ? std::string(kBom) : std::string();
    for (const Line& l : lines) out += l.text + l.end;
    return fs.WriteReplacing(path, Bytes(out.begin(), out.end()));
}

}  // namespace kv
