#pragma once
// The run-wide state of one run of the program, owned in one place and handed
// to windows and operations explicitly.
#include <functional>
#include <memory>
#include <string>

#include "document/ChannelRows.h"
#include "document/DataFile.h"
#include "document/Document.h"
#include "link/LinkContext.h"
#include "link/LinkState.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/ProcessControl.h"
#include "settings/Habits.h"
#include "settings/Language.h"
#include "settings/Services.h"
#include "settings/SettingsFiles.h"
#include "settings/SettingsLocation.h"
#include "settings/VersionTable.h"

namespace kv {

struct AppContext {
    // Supplied by the program that runs the core (GUI, command line, tests).
    UserPrompt* Prompt = nullptr;
    ViewNotifier* Views = nullptr;
    FileSystem* Files = nullptr;
    const Clock* Calendar = nullptr;
    ProcessControl* Process = nullptr;
    std::function<void()> ClosePort;
    // Set by the GUI: before a hand-over to another program version, the
    // closing flow's question about a modified document (never saving it over
    // keepFile, the file handed over) and the settings a normal exit writes.
    // False keeps the program running. Unset (command line): nothing to do.
    std::function<bool(const std::string& keepFile)> BeforeHandOver;

    AppPaths Paths;
    Language Lang;
    SetupSettings Setup;
    SettingsWrites Writes = SettingsWrites::Write;
    VersionTable Versions;
    CapabilityFlags Capabilities{};
    BatchItemFlags BatchItems{};
    HabitRec Habits;
    ChannelClipboard Clipboard;
    DocumentState Doc;
    LinkSession Link;
    std::string HelpFile;
    std::string AppTitle;
    bool OsIsNt60 = false;              // never on this platform
    char SavedDecimalSeparator = '.';   // numbers always use '.'; nothing to restore

    CoreServices Services() const { return CoreServices{*Prompt, *Views, Lang}; }
    DataFileEnv FileEnv() const
    {
        return DataFileEnv{Services(), *Files,     Versions,      Paths.RootFolder,
                           Paths.ProgramName, Process, ClosePort, BeforeHandOver};
    }
    // A link engine is given only the parts it reaches.
    operator LinkContext()
    {
        return LinkContext{Prompt,   Views, Files,  Process,      BeforeHandOver, Paths, Lang,
                           Versions, Setup, Writes, Capabilities, Doc,            Link};
    }
    // A new document for the current model and band (keepAll: the Init command).
    void BuildDefaultDocument(bool keepAll);
};

}  // namespace kv
