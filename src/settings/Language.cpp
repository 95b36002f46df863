/*
 * Maps a text id to its ini section by fixed id ranges and reads the text from the selected
 * language file, turning escaped line breaks into real ones.
 */
#include "settings/Language.h"

#include <array>
#include <string_view>

#include "platform/FileSystem.h"
#include "platform/IniFile.h"

namespace kv {

namespace {

struct SectionRange {
    int last;  // highest id of the range
    std::string_view name;
};

// Kept in ascending order of last: the first range whose last is at least id wins, so 9500 gives
// Msg and any id up to 8999, negatives included, gives OTHER.
constexpr std::array<SectionRange, 19> kSections{{
    {8999, "OTHER"},        {9999, "Msg"},          {10999, "Menu"},      {11999, "ToolBar"},
    {12999, "Main"},        {13999, "Model"},       {14999, "ChannelInfo"}, {15999, "ChannelEdit"},
    {16999, "Option"},      {17999, "Radio"},       {18999, "DTMF"},      {19999, "TestFre"},
    {20999, "EMG"},         {21999, "Local"},       {22999, "Port"},      {23999, "Lang"},
    {24999, "About"},       {25999, "CHEdit"},      {26999, "CHBatch"},
}};

}  // namespace

std::string LangSection(int id)
{
    for (const auto& s : kSections)
        if (id <= s.last) return std::string(s.name);
    return "Others";
}

std::string LanguageFilePath(const Language& language)
{
    return JoinPath(JoinPath(language.AppFolder, "language"), language.FileName);
}

std::string LangText(const Language& language, int id) { return LangText(RealFileSystem(), language, id); }

std::string LangText(const FileSystem& fs, const Language& language, int id)
{
    const std::string raw =
        ReadProfileText(fs, LanguageFilePath(language), LangSection(id), std::to_string(id), {}, kLangTextMaxChars);
    const auto start = raw.find_first_not_of(" \t");
    // A value that is empty or only blanks and tabs gives an empty text.
    if (start == std::string::npos) return {};
    // The language files write a line break inside a text as the two characters "\n".
    std::string text;
    text.reserve(raw.size() - start);
    for (std::size_t i = start; i < raw.size(); ++i) {
        // For raw "A\nB" this yields A, a line break, B; a backslash at the end or before another
        // character is copied as is.
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
            text += '\n';
            ++i;
        } else {
            text += raw[i];
        }
    }
    return text;
}

}  // namespace kv
