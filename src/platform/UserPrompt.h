#pragma once
// Every message box, question and file dialog of the core goes through this
// interface. The GUI shows real dialogs; the command line prints and answers
// from its options; tests record the ids shown and answer from a script.
#include <optional>
#include <string>

namespace kv {

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptAnswer { Ok, Cancel, Yes, No, Retry };

struct PromptMessage {
    int textId = 0;      // language text id of the message; 0 for a fixed text
    std::string text;    // the text as shown (already looked up)
    std::string title;   // empty: the application title
    PromptButtons buttons = PromptButtons::Ok;
    PromptIcon icon = PromptIcon::None;
};

struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::string filter;       // "Data File (*.dat)|*.dat"
    std::string initialPath;
};

class UserPrompt {
public:
    virtual ~UserPrompt() = default;
    virtual PromptAnswer Show(const PromptMessage& message) = 0;
    // Gives the chosen path, or nothing when the dialog was cancelled.
    virtual std::optional<std::string> AskFile(const FileDialogRequest& request) = 0;
};

}  // namespace kv
