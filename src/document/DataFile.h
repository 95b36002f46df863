#pragma once
// Data files (".dat"): one packed document of 10860 bytes. Every transfer
// goes through the transfer copy; the working document changes only through
// TakeFromTmp, so a refused file leaves the document as it was.
#include <functional>
#include <string>

#include "document/Document.h"
#include "platform/FileSystem.h"
#include "platform/ProcessControl.h"
#include "settings/Services.h"
#include "settings/VersionTable.h"

namespace kv {

inline constexpr std::string_view kOwnVersion = "V200";
constexpr int kMsgFileError = 9002;
constexpr int kMsgBadFileTag = 9065;

// What the file operations need besides the document.
struct DataFileEnv {
    CoreServices services;
    FileSystem& fs;
    const VersionTable& versions;
    std::string rootFolder;        // for the hand-over to another program version
    std::string programName;
    ProcessControl* process = nullptr;
    std::function<void()> closePort;  // the link's port, closed before a hand-over
    // Before a hand-over: asks about a modified document without saving it
    // over keepFile (the file being handed over) and writes the settings a
    // normal exit writes; false keeps the program running.
    std::function<bool(const std::string& keepFile)> beforeHandOver;
};

// A valid version tag: after StripText exactly 4 characters, "V" and a number.
bool IsValidVersionTag(const std::string& tag);

// The first field that makes a record unusable as a document: ChCount outside
// 0..129, a ChNum outside 1..129 or a ChNum used twice. Nothing when sound.
std::optional<std::string> FindUnsoundField(const RadioDataRec& rec);

// Writes the packed record over path (FileSystem::WriteReplacing), keeping
// any bytes after the record in an existing longer file. False on any
// failure, with the old file intact.
bool WriteRecordFile(FileSystem& fs, const std::string& path, const RadioDataRec& rec);

// Accepts or refuses the file by its tag (9065, or the version question with
// the hand-over on Yes).
bool CheckFileTag(DataFileEnv& env, DocumentState& doc, const std::string& path);
// The Open command's load. True when the document now holds the file.
bool OpenDataFile(DataFileEnv& env, DocumentState& doc, const std::string& path);
// Save and Save As. The old file is replaced only once the new bytes are
// safely written; on failure (9002) the document still counts as modified.
// In factory test mode the companion file is written first: a failure then
// leaves both old files, and a failure of the data file after it is reported.
bool SaveDataFile(DataFileEnv& env, DocumentState& doc, const std::string& path);
// Initialisation files: no tag check, silent on errors.
void LoadInitFile(DataFileEnv& env, DocumentState& doc, const std::string& path, bool keepAll);
// A fallback initialisation file: its settings, none of its channels.
void LoadTemplateFile(DataFileEnv& env, DocumentState& doc, const std::string& path);

}  // namespace kv
