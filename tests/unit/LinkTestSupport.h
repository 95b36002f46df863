#pragma once
// The link engine's test bench: a serial port wired to simulated radios in
// process, a timer the test expires by hand, and a recording LinkUi. Run()
// delivers replies and expires the timer until the session ends, so every
// retry and timeout is exercised without waiting.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "link/LinkEngine.h"
#include "link/SimulatedRadio.h"
#include "session/StartUp.h"
#include "unit/TestSupport.h"

namespace kvtest {

class ManualTimer : public kv::OneShotTimer {
public:
    void Start(int milliseconds) override { active = true; lastMs = milliseconds; ++starts; }
    void Stop() override { active = false; }
    bool IsActive() const override { return active; }
    void Expire() { active = false; Fire(); }
    bool active = false;
    int lastMs = 0;
    int starts = 0;
};

class FakeSerialPort : public kv::SerialPort {
public:
    struct Line {
        kv::SimulatedRadio* radio = nullptr;  // nobody answers when null
        bool openable = true;
        bool listed = true;                        // false: missing from the device map, yet openable
        std::optional<std::pair<int, int>> needs;  // (handshaking, stop bits) the radio answers on
    };

    bool Open(const kv::SerialSettings& s) override;
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }
    void SetReceiveThreshold(int bytes) override { threshold = bytes; }
    // Drops what was received; replies still on their way arrive all the same.
    void ClearBuffers() override { buffered.clear(); }
    bool Write(const kv::Bytes& bytes) override;
    kv::Bytes ReadAll() override { kv::Bytes b; b.swap(buffered); return b; }
    std::vector<int> ListSerialPorts() const override;
    kv::PortFault OpenFault() const override { return openFault; }

    // Delivers the next reply piece; false when nothing is pending. When the
    // radio on the open line has gone and its last replies are delivered, the
    // port goes too (the cable leaves with the radio): OnPortLost.
    bool Deliver();
    // The response timer fired: replies the radio held back for this arrive
    // now, before anything the host sends in reaction.
    void ReleaseLate();

    // Sees the radio's replies to each frame it heard, as the pieces to be
    // delivered, before they are queued; a test may drop, alter or add some.
    std::function<void(const kv::Bytes& frame, std::vector<kv::Bytes>& replies)> tamper;

    std::map<int, Line> lines;
    bool open = false;
    kv::SerialSettings settings;
    int threshold = 1;
    std::deque<kv::Bytes> incoming;
    kv::Bytes buffered;
    std::vector<kv::SerialSettings> opened;   // every successful open
    std::vector<kv::Bytes> written;           // every frame written
    kv::PortFault openFault = kv::PortFault::Unknown;   // what a failed open reports
};

class RecordingLinkUi : public kv::LinkUi {
public:
    void OpenProgress(kv::LinkEngine& engine) override { ++progressOpened; progressOpen = true; engine.StartTransfer(); }
    void CloseProgress() override { progressOpen = false; }
    void SetProgress(int percent) override
    {
        progress.push_back(percent);
        if (onProgress) onProgress(percent);
    }
    std::string ProgressCaption() const override { return caption; }
    void SetProgressCaption(const std::string& c) override { caption = c; captions.push_back(c); }
    void AskPassword(std::string& password) override;
    void ReadSucceeded() override { ++readSucceeded; }
    void RadioInfoReady() override { ++infoReady; }
    void LinkSettingsSaved(int port) override { savedPorts.push_back(port); }
    void SessionEnded(bool success) override { results.push_back(success); }

    int progressOpened = 0;
    bool progressOpen = false;
    std::vector<int> progress;
    std::function<void(int)> onProgress;
    std::string caption = "Reading";
    std::vector<std::string> captions;
    std::deque<std::optional<std::string>> passwords;  // answers of the dialog; nullopt = Cancel
    int passwordAsked = 0;
    int readSucceeded = 0;
    int infoReady = 0;
    std::vector<int> savedPorts;
    std::vector<bool> results;
};

// A context as start-up builds it, in a temporary installation.
class LinkBench {
public:
    LinkBench();
    // Runs the event loop until the session ends (or maxSteps events).
    void Run(int maxSteps = 100000);
    // The same, but stops as soon as done() holds before an event.
    void RunUntil(const std::function<bool()>& done, int maxSteps = 100000);
    kv::AppContext& Ctx() { return *ctx; }

    TempDir dir;
    ScriptedPrompt prompt;
    kv::ViewNotifier views;
    FakeSerialPort port;
    ManualTimer timer;
    RecordingLinkUi ui;
    std::unique_ptr<kv::AppContext> ctx;
    std::unique_ptr<kv::LinkEngine> engine;
    int timeouts = 0;
};

// Puts the model's Init plan, its first channel named "RADIO", into the radio's
// memory below its identity block; the context keeps a new document.
void LoadRadioPlan(kv::AppContext& ctx, kv::SimulatedRadio& radio);

}  // namespace kvtest
