// The shipped language files must hold every text the program looks up, in
// the section the lookup searches, in a form the reader returns whole. The
// files are read with a parser of their own here, so a fault in the program's
// reader cannot hide a fault in the files.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "settings/Language.h"

namespace {

// An inclusive range of text ids: both first and last are required.
struct IdRange {
    int first;
    int last;
};

// Every id the program shows a text for.
constexpr IdRange kRequiredIds[] = {
    {9001, 9010},   {9012, 9012},   {9014, 9014},   {9016, 9019},   {9021, 9021},   {9023, 9023},
    {9025, 9032},   {9060, 9065},   {10000, 10006}, {10100, 10101}, {10200, 10204}, {10206, 10208},
    {10212, 10212}, {10300, 10303}, {10400, 10403}, {10500, 10503}, {10600, 10602}, {10700, 10702},
    {10800, 10808}, {11000, 11007}, {11010, 11016}, {12000, 12004}, {12006, 12009}, {12013, 12013},
    {13000, 13002}, {14001, 14023}, {14100, 14100}, {15000, 15022}, {15030, 15035}, {15037, 15046},
    {15050, 15051}, {15100, 15100}, {16000, 16037}, {16039, 16078}, {16080, 16080}, {16084, 16085},
    {16200, 16201}, {16300, 16301}, {17000, 17002}, {18000, 18000}, {18002, 18019}, {18030, 18030},
    {18040, 18048}, {20000, 20000}, {21000, 21016}, {22000, 22002}, {23000, 23003}, {23100, 23101},
    {24000, 24005}, {25000, 25011}, {26000, 26008}, {26010, 26030}, {26040, 26046}, {26050, 26060},
    {26099, 26099}, {10020, 10021}, {10820, 10820}, {27400, 27425},
    {9140, 9144},   {9150, 9161},   {9165, 9165},   {9170, 9180},   {10030, 10031}, {10320, 10320},
};

// Menu captions are the required ids from 10000 to 10808 inclusive; only these must contain
// Chinese and carry an accelerator.
constexpr IdRange kMenuCaptions{10000, 10808};
// The longest text the program's reader returns whole. LangText cuts a longer value to 254
// characters, so a longer text in a file would show up cut.
constexpr std::size_t kMaxTextChars = 254;

std::vector<int> RequiredIds()
{
    std::vector<int> ids;
    for (const IdRange& r : kRequiredIds)
        for (int id = r.first; id <= r.last; ++id) ids.push_back(id);
    return ids;
}

// Number of characters of a UTF-8 text; nothing when the bytes are not UTF-8.
std::optional<std::size_t> Utf8Chars(const std::string& s)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
        // 11110xxx four. A continuation byte or anything higher used as a lead gives 0 and fails
        // the text. For E4 B8 AD, the lead E4 has top nibble E, so the character is three bytes.
        const std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // A sequence that runs past the end fails, and so does any following byte that is not of
        // the form 10xxxxxx.
        if (len == 0 || i + len > s.size()) return std::nullopt;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return std::nullopt;
        i += len;
        ++chars;
    }
    return chars;
}

// Only lead bytes are tested, and the loop stops where fewer than three bytes remain, so a lead
// byte in either of the last two positions does not count.
bool HasCjk(const std::string& s)
{
    // U+4E00..U+9FFF is written as three bytes with a lead byte of E4..E9.
    for (std::size_t i = 0; i + 2 < s.size(); ++i) {
        const auto lead = static_cast<unsigned char>(s[i]);
        if (lead >= 0xE4 && lead <= 0xE9) return true;
    }
    return false;
}

// One language file as this test's own parser sees it, together with every problem found while
// parsing it.
struct LangFile {
    std::map<std::string, std::map<std::string, std::string>> sections;  // section -> key -> raw value
    std::vector<std::string> problems;

    // Looks the id up in the section LangSection assigns to it, under its decimal key as written,
    // and returns nullptr when the section or the key is absent.
    const std::string* Find(int id) const
    {
        const auto s = sections.find(kv::LangSection(id));
        if (s == sections.end()) return nullptr;
        const auto k = s->second.find(std::to_string(id));
        return k == s->second.end() ? nullptr : &k->second;
    }
};

// Sections as written and key=value lines; values are kept exactly as written
// after the '=', so blanks in front of a text stay visible to the checks.
LangFile ParseLangText(const std::string& content)
{
    LangFile file;
    // A byte order mark is a problem in a shipped file, even though the profile reader skips one.
    if (content.rfind("\xEF\xBB\xBF", 0) == 0) file.problems.push_back("file starts with a byte order mark");
    std::istringstream in(content);
    std::string line;
    std::string section;
    bool inSection = false;
    // number counts every line, skipped ones included, so a message gives the line as an editor
    // shows it.
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == ';') continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (line[start] == '[') {
            // The section name is everything between '[' and the first ']', with nothing trimmed,
            // so [ Msg ] would not match Msg.
            const auto close = line.find(']');
            if (close == std::string::npos) {
                file.problems.push_back(where + "unclosed section header");
                continue;
            }
            section = line.substr(start + 1, close - start - 1);
            inSection = true;
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos || !inSection) {
            file.problems.push_back(where + "not a key=value line inside a section");
            continue;
        }
        // The key runs from the first non-blank character up to the '=' with nothing trimmed. A
        // blank before '=' therefore makes a key that FormFaults rejects as not a text id.
        const std::string key = line.substr(start, eq - start);
        // emplace keeps the first value of a repeated key and the repeat is reported, in line with
        // a reader where the first occurrence wins.
        if (!file.sections[section].emplace(key, line.substr(eq + 1)).second)
            file.problems.push_back(where + "key " + key + " repeated in [" + section + "]");
    }
    return file;
}

LangFile LoadLangFile(const std::string& name)
{
    const std::string path = std::string(KVCPS_SOURCE_DIR) + "/data/language/" + name;
    std::ifstream in(path, std::ios::binary);
    // An unreadable file gives an empty LangFile with one problem. Every id lookup then fails, and
    // the form checks report the path.
    if (!in) {
        LangFile missing;
        missing.problems.push_back("cannot read " + path);
        return missing;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return ParseLangText(bytes.str());
}

// Everything in one file that the reader would lose, cut or look up elsewhere.
std::vector<std::string> FormFaults(const LangFile& file)
{
    // Parse problems come first, then value faults in map order: sections sorted by name and keys
    // sorted as strings, so 10000 comes before 9001.
    std::vector<std::string> faults = file.problems;
    for (const auto& [section, entries] : file.sections) {
        for (const auto& [key, value] : entries) {
            const std::string where = "[" + section + "] " + key + ": ";
            // A text id is all digits, with no leading zero and at most six digits. A leading zero
            // would never match the key Find builds with std::to_string, and six digits keep
            // std::stoi within int range.
            const bool decimalId = !key.empty() && key.find_first_not_of("0123456789") == std::string::npos &&
                                   key.front() != '0' && key.size() <= 6;
            if (!decimalId)
                faults.push_back(where + "key is not a text id");
            else if (kv::LangSection(std::stoi(key)) != section)
                faults.push_back(where + "belongs in [" + kv::LangSection(std::stoi(key)) + "]");
            const auto chars = Utf8Chars(value);
            if (!chars)
                faults.push_back(where + "not UTF-8");
            else if (*chars > kMaxTextChars)
                faults.push_back(where + std::to_string(*chars) + " characters");
            // The reader strips leading blanks, as LangText does for 9000, so a text that starts
            // with one would not come back as written.
            if (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                faults.push_back(where + "starts with a blank");
        }
    }
    return faults;
}

std::string Join(const std::vector<std::string>& items)
{
    std::string out;
    for (const auto& item : items) out += "\n  " + item;
    return out;
}

TEST(LanguageFileChecks, CatchFaultsTheReaderWouldHide)
{
    // Each line holds one kind of fault. 10002 has 252 x and two CJK characters, exactly 254
    // characters in 258 bytes, so it passes; 10001 has 255 characters and fails.
    const LangFile file = ParseLangText(
        "; comment\n"
        "[Msg]\n"
        "9001= leading blank\n"
        "9002=ok\r\n"
        "9002=again\n"
        "10000=&File\n"
        "stray line\n"
        "[Menu]\n"
        "10001=" + std::string(kMaxTextChars + 1, 'x') + "\n"
        "10002=" + std::string(kMaxTextChars - 2, 'x') + "\xE4\xB8\xAD\xE6\x96\x87\n"
        "10003=\xFF\n");
    const std::vector<std::string> expected = {
        "line 5: key 9002 repeated in [Msg]",
        "line 7: not a key=value line inside a section",
        "[Menu] 10001: 255 characters",
        "[Menu] 10003: not UTF-8",
        "[Msg] 10000: belongs in [Menu]",
        "[Msg] 9001: starts with a blank",
    };
    EXPECT_EQ(FormFaults(file), expected);
    // The repeated 9002 keeps its first value, and the CR of its CRLF line is gone.
    EXPECT_EQ(file.sections.at("Msg").at("9002"), "ok");
}

class LanguageFile : public testing::TestWithParam<const char*> {};

TEST_P(LanguageFile, HoldsEveryTextInTheSectionOfItsId)
{
    const LangFile file = LoadLangFile(GetParam());
    std::vector<std::string> missing;
    for (const int id : RequiredIds()) {
        const std::string* value = file.Find(id);
        // A value of only blanks counts as missing, because the reader would return it empty.
        if (value == nullptr || value->find_first_not_of(" \t") == std::string::npos)
            missing.push_back(std::to_string(id) + " in [" + kv::LangSection(id) + "]");
    }
    EXPECT_TRUE(missing.empty()) << "no text for" << Join(missing);
}

TEST_P(LanguageFile, KeepsEveryTextWholeForTheReader)
{
    const std::vector<std::string> faults = FormFaults(LoadLangFile(GetParam()));
    EXPECT_TRUE(faults.empty()) << Join(faults);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, LanguageFile, testing::Values("english.ini", "chinese.ini"),
                         [](const auto& info) { return std::string(info.param).substr(0, 7); });

TEST(LanguageFiles, ChineseTextsAreTranslatedNotCopied)
{
    const LangFile english = LoadLangFile("english.ini");
    const LangFile chinese = LoadLangFile("chinese.ini");
    const std::vector<int> ids = RequiredIds();
    std::size_t differing = 0;
    std::vector<std::string> untranslatedMenus;
    for (const int id : ids) {
        const std::string* en = english.Find(id);
        const std::string* zh = chinese.Find(id);
        // An id that is missing from either file is not counted as differing.
        if (en != nullptr && zh != nullptr && *en != *zh) ++differing;
        if (id >= kMenuCaptions.first && id <= kMenuCaptions.last && (zh == nullptr || !HasCjk(*zh)))
            untranslatedMenus.push_back(std::to_string(id));
    }
    // At least nine in ten of the required texts must differ; with 1000 ids that is 900.
    EXPECT_GE(differing * 10, ids.size() * 9) << differing << " of " << ids.size() << " texts differ";
    EXPECT_TRUE(untranslatedMenus.empty()) << "menu captions without Chinese:" << Join(untranslatedMenus);
}

TEST(LanguageFiles, MenuCaptionsCarryAnAccelerator)
{
    std::vector<std::string> faults;
    for (const char* name : {"english.ini", "chinese.ini"}) {
        const LangFile file = LoadLangFile(name);
        for (const int id : RequiredIds()) {
            if (id < kMenuCaptions.first || id > kMenuCaptions.last) continue;
            const std::string* caption = file.Find(id);
            const auto amp = caption == nullptr ? std::string::npos : caption->find('&');
            // amp is npos when the caption is missing, so the first test ends the chain before
            // caption is dereferenced. A caption fails with no '&', with '&' as its last
            // character, or with a second '&'.
            if (amp == std::string::npos || amp + 1 >= caption->size() || caption->find('&', amp + 1) != std::string::npos)
                faults.push_back(std::string(name) + " " + std::to_string(id));
        }
    }
    EXPECT_TRUE(faults.empty()) << "menu captions without exactly one '&':" << Join(faults);
}

}  // namespace
