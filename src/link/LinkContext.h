#pragma once
// The part of the run a link engine reaches: the document it reads into or
// writes from, the link state that outlives a session, the settings it reads,
// the port settings a port search keeps, and the services around it. It only
// refers to state owned elsewhere (AppContext builds one), so what the owner
// changes while an engine lives - a window taking over the view hooks, a new
// hand-over question - is what the engine sees.
#include <functional>
#include <string>

#include "document/Document.h"
#include "link/LinkState.h"
#include "platform/FileSystem.h"
#include "platform/ProcessControl.h"
#include "settings/Services.h"
#include "settings/SettingsFiles.h"
#include "settings/SettingsLocation.h"
#include "settings/VersionTable.h"

namespace kv {

struct LinkContext {
    UserPrompt* const& Prompt;
    ViewNotifier* const& Views;
    FileSystem* const& Files;
    ProcessControl* const& Process;   // null: no hand-over to another program version
    const std::function<bool(const std::string& keepFile)>& BeforeHandOver;
    const AppPaths& Paths;
    const Language& Lang;
    const VersionTable& Versions;
    SetupSettings& Setup;
    const SettingsWrites& Writes;
    CapabilityFlags& Capabilities;
    DocumentState& Doc;   // the working document and its transfer copy
    LinkSession& Link;

    CoreServices Services() const { return CoreServices{*Prompt, *Views, Lang}; }
    bool ReadyToHandOver() const { return !BeforeHandOver || BeforeHandOver({}); }
};

}  // namespace kv
