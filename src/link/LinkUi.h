#pragma once
// What the link engine needs of the windows around a session: the progress
// window, the password dialog and the steps after a successful read. Messages
// go through the UserPrompt of the context.
#include <string>

namespace kv {

class LinkEngine;

class LinkUi {
public:
    virtual ~LinkUi() = default;
    // Opens the progress window for a read or write. Opening it starts the
    // transfer: the implementation calls engine.StartTransfer() (a GUI from
    // its modal window's load, a console directly).
    virtual void OpenProgress(LinkEngine& engine) = 0;
    virtual void CloseProgress() = 0;
    virtual void SetProgress(int percent) = 0;
    virtual std::string ProgressCaption() const = 0;
    virtual void SetProgressCaption(const std::string& caption) = 0;
    // The password dialog; leaves password unchanged on Cancel.
    virtual void AskPassword(std::string& password) = 0;
    // A read succeeded: close the document windows and complete the read
    // (LinkEngine::CompleteRead) a little later.
    virtual void ReadSucceeded() = 0;
    // A radio-information read succeeded: show the record.
    virtual void RadioInfoReady() = 0;
    virtual void LinkSettingsSaved(int port) { (void)port; }
    virtual void SessionEnded(bool success) { (void)success; }
};

}  // namespace kv
