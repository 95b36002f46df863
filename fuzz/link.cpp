// Bytes as a script of the radio's behaviour during a whole link session: the
// first byte chooses the session (read, write, radio information) and its
// setting; each later byte says what becomes of the radio's answer to the
// next request (as it is, lost, late, doubled, garbled, cut short, in pieces,
// never heard) and answers the questions asked. The session runs on a manual
// timer and an in-memory line, as the unit tests drive it. It must end within
// a bounded number of events; a failed read leaves the document alone, a
// successful one gives a document that saves and opens again, and a write
// that reports success has put every block into the radio.
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>

#include "FuzzSupport.h"
#include "document/Codecs.h"
#include "link/LinkEngine.h"
#include "link/SimulatedRadio.h"
#include "session/AppContext.h"

namespace {

constexpr int kMaxEvents = 400000;

class Script {
public:
    Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // The next byte; a script that has run out lets everything pass.
    std::uint8_t Next() { return pos_ < size_ ? data_[pos_++] : 0; }
    bool Empty() const { return pos_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

class ManualTimer : public kv::OneShotTimer {
public:
    void Start(int) override { active = true; }
    void Stop() override { active = false; }
    bool IsActive() const override { return active; }
    void Expire() { active = false; Fire(); }
    bool active = false;
};

// The line to the radio: the simulated radio makes the true answer, the
// script decides what reaches the host.
class ScriptedLine : public kv::SerialPort {
public:
    ScriptedLine(Script& script, kv::SimulatedRadio& radio) : script_(script), radio_(radio) {}

    bool Open(const kv::SerialSettings&) override { return open = true; }
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }
    void SetReceiveThreshold(int bytes) override { threshold = bytes; }
    void ClearBuffers() override { buffered.clear(); }  // bytes on their way still arrive
    kv::Bytes ReadAll() override { kv::Bytes b; b.swap(buffered); return b; }
    std::vector<int> ListSerialPorts() const override { return {1}; }

    bool Write(const kv::Bytes& frame) override
    {
        if (!open) return false;
        const std::uint8_t op = script_.Next();
        if (op % 16 == 9) return true;  // the radio never hears it
        std::vector<kv::Bytes> replies = radio_.Receive(frame);
        kv::Bytes all;
        for (const auto& r : replies) all.insert(all.end(), r.begin(), r.end());
        if (all.empty()) return true;
        switch (op % 16) {
        case 4: return true;                                   // lost on the way
        case 5: late_.push_back(all); return true;             // after the host's timer fired
        case 6: all.insert(all.end(), all.begin(), all.end()); break;  // doubled, back to back
        case 7: all = Garbage(); break;
        case 8: all[script_.Next() % all.size()] ^= static_cast<std::uint8_t>(1 + script_.Next() % 255); break;
        case 10: all.resize(script_.Next() % all.size()); break;  // cut short
        case 11: {
            kv::Bytes noise = Garbage();
            all.insert(all.begin(), noise.begin(), noise.end());
            break;
        }
        default: break;
        }
        // Pieces: one, or as many as the script says (op 12).
        std::size_t pieces = op % 16 == 12 ? 1 + script_.Next() % 6 : 1;
        pieces = std::min<std::size_t>(pieces, std::max<std::size_t>(all.size(), 1));
        std::size_t from = 0;
        for (std::size_t i = 0; i < pieces; ++i) {
            const std::size_t n = all.size() / pieces + (i < all.size() % pieces ? 1 : 0);
            incoming.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(from),
                                  all.begin() + static_cast<std::ptrdiff_t>(from + n));
            from += n;
        }
        return true;
    }

    // One receive event; false when nothing is on its way.
    bool Deliver()
    {
        if (incoming.empty()) return false;
        buffered.insert(buffered.end(), incoming.front().begin(), incoming.front().end());
        incoming.pop_front();
        if (open && listener_ && static_cast<int>(buffered.size()) >= threshold) listener_->OnComm();
        return true;
    }

    // The host's timer fired: late answers arrive now.
    void ReleaseLate()
    {
        for (auto it = late_.rbegin(); it != late_.rend(); ++it) incoming.push_front(*it);
        late_.clear();
    }

    bool open = false;
    int threshold = 1;
    std::deque<kv::Bytes> incoming;
    kv::Bytes buffered;

private:
    // Noise never starts a data frame: a radio that forges whole frames cannot be caught.
    kv::Bytes Garbage()
    {
        kv::Bytes g(1 + script_.Next() % 8);
        for (auto& b : g) {
            b = script_.Next();
            if (b == 'W') b = 'V';
        }
        return g;
    }

    Script& script_;
    kv::SimulatedRadio& radio_;
    std::vector<kv::Bytes> late_;
};

class FuzzUi : public kv::LinkUi {
public:
    explicit FuzzUi(Script& script) : script_(script) {}
    void OpenProgress(kv::LinkEngine& engine) override { engine.StartTransfer(); }
    void CloseProgress() override {}
    void SetProgress(int) override {}
    std::string ProgressCaption() const override { return caption_; }
    void SetProgressCaption(const std::string& c) override { caption_ = c; }
    void AskPassword(std::string& password) override
    {
        if (script_.Next() % 2) password = "1234";
    }
    void ReadSucceeded() override { ++readSucceeded; }
    void RadioInfoReady() override {}
    void SessionEnded(bool success) override { results.push_back(success); }

    int readSucceeded = 0;
    std::vector<bool> results;

private:
    Script& script_;
    std::string caption_;
};

// Questions are answered from the script; at most two of them start a session over.
class FuzzPrompt : public kv::UserPrompt {
public:
    explicit FuzzPrompt(Script& script) : script_(script) {}
    kv::PromptAnswer Show(const kv::PromptMessage& m) override
    {
        ids.push_back(m.textId);
        if (m.textId == kv::kMsgConfirmRead || m.textId == kv::kMsgConfirmWrite) return kv::PromptAnswer::Ok;
        const bool yes = script_.Next() % 2 == 1 && (m.textId != kv::kMsgNoAnswer || ++retries_ <= 2);
        switch (m.buttons) {
        case kv::PromptButtons::Ok: return kv::PromptAnswer::Ok;
        case kv::PromptButtons::OkCancel: return yes ? kv::PromptAnswer::Ok : kv::PromptAnswer::Cancel;
        case kv::PromptButtons::RetryCancel: return yes ? kv::PromptAnswer::Retry : kv::PromptAnswer::Cancel;
        default: return kv::PromptAnswer::No;  // no hand-over to another version
        }
    }
    std::optional<std::string> AskFile(const kv::FileDialogRequest&) override { return std::nullopt; }
    std::vector<int> ids;

private:
    Script& script_;
    int retries_ = 0;
};

// The installation folder the port search saves its settings in; removed at exit.
struct Scratch {
    Scratch()
    {
        folder = "/tmp/kvcps-fuzz-link-" + std::to_string(getpid());
        std::filesystem::create_directories(folder + "/language");
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
};

const std::string& RootFolder()
{
    static const Scratch scratch;
    return scratch.folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Script script(data, size);
    const std::uint8_t setup = script.Next();
    const int session = setup % 3;
    const bool testMode = (setup >> 2) & 1;
    const bool password = (setup >> 3) & 1;

    kv::SimRadioConfig config;
    if (password) config.Password = "1234";
    kv::SimulatedRadio radio(config);
    for (int a = 0; a < 0x12F0; ++a) radio.Memory()[a] = static_cast<std::uint8_t>(a * 7 + a / 256);
    const kv::SimMemory radioBefore = radio.Memory();

    FuzzPrompt prompt(script);
    kv::ViewNotifier views;
    kvfuzz::MemoryFileSystem fs;
    kv::AppContext ctx;
    ctx.Prompt = &prompt;
    ctx.Views = &views;
    ctx.Files = &fs;
    ctx.Paths.AppFolder = RootFolder() + "/V200";
    ctx.Paths.RootFolder = RootFolder();
    ctx.Paths.ProgramName = "kvcps";
    ctx.Paths.SettingsRoot = RootFolder();
    ctx.Paths.SettingsFolder = RootFolder() + "/V200";
    ctx.Lang = kv::Language{"/nonexistent-kvcps-fuzz", kv::kEnglish, "english.ini"};
    ctx.Versions = kv::ShippedVersionTable();
    ctx.Setup.comPort = 1;
    ctx.Doc.Factory.TestMode = testMode;
    ctx.Doc.RadioData.Channels[0].ChNum = 1;
    ctx.Doc.RadioData.Channels[0].RxFreq = "43512500";
    ctx.Doc.RadioData.Channels[1].ChNum = kv::kVfoChannel;
    ctx.Doc.RadioData.Channels[1].RxFreq = "44000000";
    ctx.Doc.RadioData.ChCount = 2;
    kv::StoreModel(ctx.Doc.Model, ctx.Doc.RadioData);
    const kv::RadioDataRec docBefore = ctx.Doc.RadioData;

    ScriptedLine line(script, radio);
    ManualTimer timer;
    FuzzUi ui(script);
    kv::LinkEngine engine(ctx, line, timer, ui);

    switch (session) {
    case 0: engine.ReadFromRadio(); break;
    case 1: engine.WriteToRadio(); break;
    default: engine.ReadRadioInfo(); break;
    }
    int events = 0;
    while (engine.Active()) {
        KVFUZZ_CHECK(++events <= kMaxEvents);  // the session must end
        if (line.Deliver()) continue;
        KVFUZZ_CHECK(timer.active);  // nothing on its way and nothing awaited: it would wait forever
        timer.Expire();
        line.ReleaseLate();
    }
    KVFUZZ_CHECK(ui.results.size() == 1);
    const bool success = ui.results[0];

    if (session == 0) {
        if (!success) {
            KVFUZZ_CHECK(ui.readSucceeded == 0);
            KVFUZZ_CHECK(ctx.Doc.RadioData == docBefore);
            return 0;
        }
        KVFUZZ_CHECK(ui.readSucceeded == 1);
        const auto& image = engine.Image();
        KVFUZZ_CHECK(std::equal(image.begin(), image.begin() + 0x12F0, radio.Memory().begin()));
        engine.CompleteRead();
        KVFUZZ_CHECK(!kv::FindUnsoundField(ctx.Doc.RadioData));
        kv::DataFileEnv env = ctx.FileEnv();
        KVFUZZ_CHECK(kv::SaveDataFile(env, ctx.Doc, "/data/read.dat"));
        kv::DocumentState loaded;
        KVFUZZ_CHECK(kv::OpenDataFile(env, loaded, "/data/read.dat"));
    } else if (session == 1 && success) {
        const auto& image = engine.Image();
        KVFUZZ_CHECK(std::equal(image.begin(), image.begin() + 0x12F0, radio.Memory().begin()));
    } else if (session == 1) {
        // Nothing is claimed of a failed write, but the radio holds only what was sent.
        for (int a = 0x1300; a < kv::kSimMemorySize; ++a)
            if (a < 0x1FF0) KVFUZZ_CHECK(radio.Memory()[a] == radioBefore[a]);
    }
    return 0;
}
