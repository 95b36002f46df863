#pragma once
// Display texts by numeric id from the current language file.
#include <string>

namespace kv {

class FileSystem;

constexpr int kEnglish = 1;
constexpr int kChinese = 2;

struct Language {
    std::string AppFolder;                   // language files live in <AppFolder>/language/
    int Number = kEnglish;                   // 1 English, 2 Chinese (other values kept as read)
    std::string FileName = "english.ini";
};

// The section a text id is looked up in ("Msg" for 9000..9999, ...).
std::string LangSection(int id);
// The text for id in the current language file; empty when the file, section
// or key is missing. Read afresh on every call.
std::string LangText(const Language& language, int id);
// The same through fs (tests and the fuzz targets keep the file in memory).
std::string LangText(const FileSystem& fs, const Language& language, int id);
std::string LanguageFilePath(const Language& language);

}  // namespace kv
