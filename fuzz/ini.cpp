// Bytes as an initialisation file (settings, language, Version.ini): sections
// read key by key and whole, the settings and texts looked up, every value
// written back and a new key added; afterwards every value reads as before.
// The file lives in the in-memory file system, so nothing touches the disk.
#include <set>

#include "FuzzSupport.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "settings/Language.h"
#include "settings/SettingsFiles.h"

namespace {

// The names of "[name]" lines, as a reader of the file would look them up.
std::vector<std::string> SectionNames(std::string_view text)
{
    std::set<std::string> seen;
    std::vector<std::string> names;
    std::size_t from = 0;
    while (from < text.size() && names.size() < 6) {
        const std::size_t nl = std::min(text.find('\n', from), text.size());
        std::string_view line = text.substr(from, nl - from);
        // Blanks as the reader trims them: a carriage return counts as one.
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
        while (!line.empty() && blank(line.front())) line.remove_prefix(1);
        if (!line.empty() && line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close != std::string_view::npos) {
                std::string name(line.substr(1, close - 1));
                while (!name.empty() && blank(name.front())) name.erase(0, 1);
                while (!name.empty() && blank(name.back())) name.pop_back();
                std::string lower = name;
                for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
                if (seen.insert(lower).second) names.push_back(name);
            }
        }
        from = nl + 1;
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::MemoryFileSystem fs;
    const kv::Language language{"/app", kv::kEnglish, "english.ini"};
    const std::string path = kv::LanguageFilePath(language);
    fs.files[path] = kv::Bytes(data, data + size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> sections = SectionNames(text);
    sections.push_back("language");

    // Every value of a section reads the same whole and key by key.
    std::map<std::string, std::map<std::string, std::string>> before;
    for (const auto& s : sections) {
        before[s] = kv::ReadProfileSection(fs, path, s);
        for (const auto& [key, value] : before[s]) KVFUZZ_CHECK(kv::ReadProfileText(fs, path, s, key) == value);
    }

    // The readers built on it: settings and language texts.
    kv::SetupSettings setup;
    kv::ReadSetupSettings(fs, path, setup);
    for (int id : {9002, 12000, 14013}) kv::LangText(fs, language, id);

    // Writing every value back changes none, and a new key reads back as written.
    for (const auto& [s, values] : before) {
        int written = 0;
        for (const auto& [key, value] : values) {
            if (++written > 8) break;
            KVFUZZ_CHECK(kv::WriteProfileText(fs, path, s, key, value));
        }
    }
    const std::string section = sections.front();
    KVFUZZ_CHECK(kv::WriteProfileText(fs, path, section, "KvFuzzKey", "a value"));
    KVFUZZ_CHECK(kv::ReadProfileText(fs, path, section, "kvfuzzkey") == "a value");
    for (auto& [s, values] : before) {
        auto now = kv::ReadProfileSection(fs, path, s);
        now.erase("kvfuzzkey");
        values.erase("kvfuzzkey");
        KVFUZZ_CHECK(now == values);
    }
    return 0;
}
