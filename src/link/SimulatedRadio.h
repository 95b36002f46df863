#pragma once
// The radio's side of the programming link: a KV-720 answering the block
// protocol from its own memory, with faults that a test can switch on. The
// link tests talk to it in-process; kvradiosim serves it on a pseudo-terminal.
// It is written from the radio's point of view and shares no frame code with
// the link engine, so the two check each other.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace kv {

constexpr int kSimMemorySize = 0x2000;  // radio addresses 0x0000..0x1FFF
using SimMemory = std::array<std::uint8_t, kSimMemorySize>;

struct SimRadioConfig {
    std::string ModelCode = "RV450M";  // at most 7 characters
    std::uint8_t BandCode = 1;
    std::string Firmware = "0595";     // at most 4 characters
    std::uint8_t Capabilities = 0;
    std::string Password;              // at most 4 characters; empty: none

    // Faults.
    bool Silent = false;                // no reply ever reaches the host
    int DropFirstReplies = 0;           // the first N replies are lost
    std::set<int> BadChecksumBlocks;    // the first read of each of these blocks answers a wrong checksum
    std::set<int> RepeatBlocks;         // the first write of each is answered 0A and not stored
    std::set<int> DropWriteBlocks;      // the first write of each is acknowledged but silently not stored
    int SplitPieces = 1;                // every reply arrives in this many pieces
    int UnplugAfterBlocks = -1;         // the radio goes away once this many blocks were served; -1 never
};

// What the radio saw and did, for logs.
struct SimEvent {
    enum Kind { Request, Reply, Dropped, Violation, Unplug };
    Kind kind;
    std::string text;
};

class SimulatedRadio {
public:
    explicit SimulatedRadio(SimRadioConfig config = {});

    // Feeds bytes from the host: any fragment of a request, or several
    // requests at once. Returns the replies in order, each split into the
    // pieces to deliver as separate receive events.
    std::vector<Bytes> Receive(const Bytes& fromHost);

    // The identification reply is built from the memory, so a write that
    // changes 0x12F0..0x12FC changes what the radio reports next time.
    SimMemory& Memory() { return memory_; }
    const SimMemory& Memory() const { return memory_; }
    void SetModel(const std::string& code);          // 0x12F0..0x12F6, 00-filled
    void SetBand(std::uint8_t code);                 // 0x12F7
    void SetFirmware(const std::string& code);       // 0x12F8..0x12FB, 00-filled
    void SetCapabilities(std::uint8_t flags);        // 0x12FC
    void SetPassword(const std::string& password);   // 0x142C..0x142F, FF-filled

    bool ProgramMode() const { return programMode_; }
    bool Unplugged() const { return unplugged_; }
    // Block reads answered and block writes stored (lost replies included).
    int BlocksServed() const { return blocksServed_; }
    // Every well-formed request in order: "PROGRAM", "02", "R 0120", "W 0120", "END".
    const std::vector<std::string>& Requests() const { return requests_; }
    std::string LastRequestText() const { return requests_.empty() ? std::string() : requests_.back(); }
    // Requests that broke the protocol; none of them was answered.
    const std::vector<std::string>& Violations() const { return violations_; }

    void SetLogger(std::function<void(const SimEvent&)> logger) { logger_ = std::move(logger); }

    // A readable form of a reply for logs: "RV 06", "P RV450M 01 0595 00 00 06", "W 0120 <data> 21 06".
    static std::string DescribeReply(const Bytes& reply);

private:
    enum class Framing { NeedMore, Bad, Complete };
    Framing FrameLength(std::size_t& length, std::string& problem) const;
    // The reply to one complete request, or nothing.
    std::optional<Bytes> Handle(const Bytes& request);
    std::optional<Bytes> ReadBlock(int address);
    std::optional<Bytes> WriteBlock(const Bytes& request, int address);
    bool TakeBlockTurn();
    void Deliver(Bytes reply, std::vector<Bytes>& out);
    void Violation(const std::string& text);
    void Log(SimEvent::Kind kind, const std::string& text);

    SimRadioConfig config_;
    SimMemory memory_{};
    Bytes pending_;
    bool programMode_ = false;
    bool unplugged_ = false;
    bool unplugAfterReply_ = false;
    int blocksServed_ = 0;
    int repliesMade_ = 0;
    std::set<int> badChecksumsLeft_;
    std::set<int> repeatsLeft_;
    std::set<int> dropsLeft_;
    std::vector<std::string> requests_;
    std::vector<std::string> violations_;
    std::function<void(const SimEvent&)> logger_;
};

}  // namespace kv
