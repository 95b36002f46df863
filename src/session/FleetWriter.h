#pragma once
// One channel plan written into many radios: one write session per cable, all
// in the one event loop (each with its own LinkEngine, port and timers), each
// radio optionally given its own ID code and message line, and a record line
// per radio. A fault on one cable ends that radio only.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/ChannelStore.h"
#include "document/Document.h"
#include "platform/OneShotTimer.h"
#include "platform/SerialPort.h"
#include "session/AppContext.h"

namespace kv {

// --id START[,STEP]: radio k gets START + (k - 1) x STEP.
struct FleetIdVariation {
    long long Start = 0;
    long long Step = 1;
};

// --message-line L:TEXT, with {n}, {nn}, {nnn} standing for k.
struct FleetMessageVariation {
    int Line = 1;  // 1..4
    std::string Text;
};

struct FleetVariation {
    std::optional<FleetIdVariation> Id;
    std::optional<FleetMessageVariation> Message;
};

// Both give nothing and set error to the reason when the text is not valid.
std::optional<FleetIdVariation> ParseFleetId(const std::string& text, std::string& error);
std::optional<FleetMessageVariation> ParseFleetMessageLine(const std::string& text, std::string& error);

// The ID code of radio k in a channel of width digits, wrapped within the
// width as the batch editor wraps.
std::string FleetIdCode(const FleetIdVariation& id, int k, int width);
// The message text of radio k: {n}, {nn}, {nnn} become k zero-padded to 1, 2, 3 digits.
std::string FleetMessageText(const std::string& pattern, int k);

// What a radio's variant changed, as recorded.
struct FleetVariant {
    std::string IdCode;       // the codes written, distinct ones joined by "/"
    std::string MessageLine;  // the line as stored
};
// Applies radio k's variation to doc through the store rules of a typed value.
FleetVariant ApplyFleetVariation(RadioDataRec& doc, const ChannelEnv& env, const FleetVariation& variation, int k);

struct FleetOptions {
    std::optional<std::string> Password;  // answers the password dialog once per radio
    bool AcceptBandDiffers = false;       // the answer to the band question (9014)
    bool Station = false;                 // one radio after another on each port
    FleetVariation Variation;
    int PollMs = 1000;                    // station mode: pause between two looks at a port
    bool Verify = false;                  // read each radio back after its write and compare
};

enum class FleetOutcome { Written, Verified, Failed };

// One line of the fleet record.
struct FleetRecord {
    int Number = 0;
    std::string Port;
    std::string Finished;  // local date-time
    std::string Model;
    std::string Band;
    std::string Firmware;
    std::string Serial;
    FleetVariant Variant;
    FleetOutcome Outcome = FleetOutcome::Failed;
    std::string Reason;    // why it failed
    double Seconds = 0;
};

std::string FleetCsvHeader();
// One CSV line (no line end); fields with commas, quotes or line breaks are quoted.
std::string FleetCsvLine(const FleetRecord& record);
std::string FleetOutcomeText(FleetOutcome outcome);

// What the fleet needs of the platform: a port and timers per cable, and time.
class FleetPlatform {
public:
    virtual ~FleetPlatform() = default;
    // The port of cable index (0-based, in the order given); its settings name port number index + 1.
    virtual std::unique_ptr<SerialPort> MakePort(std::size_t index) = 0;
    virtual std::unique_ptr<OneShotTimer> MakeTimer() = 0;
    // Monotonic seconds since the platform was made, and the local time as records show it;
    // tests replace both.
    virtual double Seconds() const;
    virtual std::string LocalDateTime() const;

private:
    std::chrono::steady_clock::time_point made_ = std::chrono::steady_clock::now();
};

enum class FleetSlotState {
    Idle,        // not started, or stopped
    Waiting,     // station mode: no radio on the cable
    Writing,     // a radio's session runs
    Connected,   // station mode: written (or failed), waiting for it to be unplugged
    Done,        // its radio is finished
};

class FleetListener {
public:
    virtual ~FleetListener() = default;
    virtual void SlotChanged(std::size_t slot, FleetSlotState state, int number) { (void)slot; (void)state; (void)number; }
    virtual void Progress(std::size_t slot, int number, int percent) { (void)slot; (void)number; (void)percent; }
    // A message the session showed (the radio's answer is given by the options).
    virtual void Message(std::size_t slot, int number, const std::string& text) { (void)slot; (void)number; (void)text; }
    virtual void RadioFinished(std::size_t slot, const FleetRecord& record) { (void)slot; (void)record; }
    virtual void Finished() {}
};

class FleetWriter {
public:
    // base holds the plan as its working document and the run's settings;
    // portNames are shown and recorded, one per cable.
    FleetWriter(const AppContext& base, std::vector<std::string> portNames, FleetOptions options,
                FleetPlatform& platform, FleetListener& listener);
    ~FleetWriter();
    FleetWriter(const FleetWriter&) = delete;
    FleetWriter& operator=(const FleetWriter&) = delete;

    void Start();
    // No radio is started any more; running sessions finish, then Finished().
    void Stop();
    bool Running() const { return started_ && !finished_; }
    bool Stopping() const { return stopping_; }
    const std::vector<FleetRecord>& Records() const { return records_; }
    std::size_t Failures() const;

private:
    class Slot;
    friend class Slot;
    int NextNumber() { return nextNumber_++; }
    void Record(std::size_t slot, const FleetRecord& record);
    void CheckFinished();

    FleetOptions options_;
    FleetPlatform& platform_;
    FleetListener& listener_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<FleetRecord> records_;
    int nextNumber_ = 1;
    bool started_ = false;
    bool stopping_ = false;
    bool finished_ = false;
};

}  // namespace kv
