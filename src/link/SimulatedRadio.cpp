/*
 * Plays the radio's end of the programming link against an in-memory copy of its memory. Receive
 * collects host bytes in pending_, FrameLength works out how long the next request is, and Handle
 * records the request and passes it to ReadBlock or WriteBlock. Deliver then cuts each reply into
 * one or more chunks for the host. PROGRAM must come first to enter program mode before
 * identification, reads or writes are answered, and END leaves that mode. Configured faults (bad
 * checksums, repeat requests, dropped writes, dropped or split replies, unplugging after a block
 * count) are used up per address or per count, and each protocol breach is stored and logged as a
 * violation.
 */
#include "link/SimulatedRadio.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace kv {

namespace {

// Every read and write moves exactly one block of this size, and the length byte of a request must
// equal it.
constexpr int kBlock = 16;
// The identification reply copies 0x12F0 through 0x12FC inclusive: 7 model bytes, the band byte, 4
// firmware bytes and the capability byte.
constexpr int kModelAt = 0x12F0;
constexpr int kBandAt = 0x12F7;
constexpr int kFirmwareAt = 0x12F8;
constexpr int kCapabilitiesAt = 0x12FC;
constexpr int kProgrammableEnd = 0x1300;
constexpr int kInfoBegin = 0x1400;
constexpr int kInfoEnd = 0x1600;
constexpr int kPasswordAt = 0x142C;
constexpr int kTestDataAt = 0x1FF0;
constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kRepeat = 0x0A;
constexpr std::uint8_t kIdent = 0x02;
constexpr std::string_view kProgram = "PROGRAM";
constexpr std::string_view kEnd = "END";
constexpr std::size_t kReadLength = 4;
// W, address high, address low, length, 16 data bytes, checksum and 06 make 22 bytes; a read reply
// has the same shape.
constexpr std::size_t kWriteLength = 4 + kBlock + 2;

std::string Hex2(unsigned v)
{
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

std::string Hex4(int v)
{
    char buf[5];
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(v) & 0xFFFF);
    return buf;
}

std::string HexBytes(Bytes::const_iterator from, Bytes::const_iterator to)
{
    std::string s;
    // For example, bytes 52 12 F0 give "52 12 F0", with no trailing space.
    for (auto it = from; it != to; ++it) s += (s.empty() ? "" : " ") + Hex2(*it);
    return s;
}

// Sum of address, length and data bytes: everything between the command
// letter and the checksum itself.
std::uint8_t Checksum(const std::uint8_t* from, std::size_t count)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += from[i];
    // Only the low 8 bits are kept, so a sum of 0x1F3 gives F3.
    return static_cast<std::uint8_t>(sum & 0xFF);
}

// Fills exactly width bytes: a shorter text is padded with fill, and a longer one is cut at width.
void PutText(SimMemory& memory, int at, std::size_t width, const std::string& text, std::uint8_t fill)
{
    for (std::size_t i = 0; i < width; ++i)
        memory[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : fill;
}

// What a radio from the factory carries in its information area, so that an
// information read has something to show. Each text is 00-terminated when
// shorter than its field; the rest of the area stays FF.
void FillInformationArea(SimMemory& memory)
{
    const struct {
        int at;
        std::size_t width;
        const char* text;
    } fields[] = {
        {0x1400, 4, "0595"},              // sales area
        {0x1410, 8, "06-1-E-1"},          // production batch
        {0x1420, 4, "001A"},              // customer code
        {0x1430, 16, "RV450M-0012345"},   // serial number
        {0x1440, 16, "2023-06-15"},       // manufactured
        {0x1450, 16, "2024-02-20"},       // repaired
        {0x1460, 96, "Speaker replaced"}, // repair reason
        {0x15C0, 16, "D0042"},            // dealer
        {0x15D0, 16, "2023-07-01"},       // stock-in
        {0x15E0, 16, "2023-08-12"},       // sold
        {0x15F0, 16, "Li Wei"},           // handler
    };
    for (const auto& f : fields) {
        const std::string text = f.text;
        std::copy(text.begin(), text.end(), memory.begin() + f.at);
        // A text that fills its whole field gets no terminator.
        if (text.size() < f.width) memory[f.at + text.size()] = 0x00;
    }
}

}  // namespace

SimulatedRadio::SimulatedRadio(SimRadioConfig config)
    : config_(std::move(config)),
      badChecksumsLeft_(config_.BadChecksumBlocks),
      repeatsLeft_(config_.RepeatBlocks),
      dropsLeft_(config_.DropWriteBlocks)
{
    // The order matters: everything becomes FF, then the information area and the zeroed test
    // block are written, and the configured identity and password overwrite their own fields last.
    memory_.fill(0xFF);
    FillInformationArea(memory_);
    std::fill(memory_.begin() + kTestDataAt, memory_.begin() + kTestDataAt + kBlock, 0x00);
    SetModel(config_.ModelCode);
    SetBand(config_.BandCode);
    SetFirmware(config_.Firmware);
    SetCapabilities(config_.Capabilities);
    SetPassword(config_.Password);
}

void SimulatedRadio::SetModel(const std::string& code) { PutText(memory_, kModelAt, 7, code, 0x00); }
void SimulatedRadio::SetBand(std::uint8_t code) { memory_[kBandAt] = code; }
void SimulatedRadio::SetFirmware(const std::string& code) { PutText(memory_, kFirmwareAt, 4, code, 0x00); }
void SimulatedRadio::SetCapabilities(std::uint8_t flags) { memory_[kCapabilitiesAt] = flags; }
void SimulatedRadio::SetPassword(const std::string& password) { PutText(memory_, kPasswordAt, 4, password, 0xFF); }

std::vector<Bytes> SimulatedRadio::Receive(const Bytes& fromHost)
{
    std::vector<Bytes> out;
    // Once unplugged, host bytes are thrown away and nothing is ever answered again.
    if (unplugged_) return out;
    pending_.insert(pending_.end(), fromHost.begin(), fromHost.end());
    // Several requests arriving in one call are answered in order, and a partial request stays
    // held for the next call.
    while (!pending_.empty() && !unplugged_) {
        std::size_t length = 0;
        std::string problem;
        const Framing framing = FrameLength(length, problem);
        if (framing == Framing::NeedMore) break;
        if (framing == Framing::Bad) {
            // Nothing tells where the next request starts: forget what is held
            // and wait for the host to try again.
            Violation(problem);
            pending_.clear();
            break;
        }
        const Bytes request(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(length));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(length));
        if (auto reply = Handle(request)) Deliver(std::move(*reply), out);
        // The reply that used up the last allowed block has already been delivered, so the host
        // still gets it before the radio goes.
        if (unplugAfterReply_) {
            unplugged_ = true;
            Log(SimEvent::Unplug, "unplugged after " + std::to_string(blocksServed_) + " blocks");
        }
    }
    if (unplugged_) pending_.clear();
    return out;
}

SimulatedRadio::Framing SimulatedRadio::FrameLength(std::size_t& length, std::string& problem) const
{
    const auto literal = [&](std::string_view text) {
        const std::size_t n = std::min(pending_.size(), text.size());
        // Only the bytes received so far are compared, so "PRO" waits for more while "PRX" is
        // rejected at once.
        if (!std::equal(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n), text.begin())) {
            problem = "unknown request " + HexBytes(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
            return Framing::Bad;
        }
        length = text.size();
        return n < text.size() ? Framing::NeedMore : Framing::Complete;
    };
    switch (pending_[0]) {
    case 'P': return literal(kProgram);
    case 'E': return literal(kEnd);
    case kIdent: length = 1; return Framing::Complete;
    case 'R':
    case 'W':
        if (pending_.size() < kReadLength) return Framing::NeedMore;
        // pending_[3] is the length byte, so a read or write of any size other than 0x10 is
        // rejected before the rest of the frame arrives.
        if (pending_[3] != kBlock) {
            problem = std::string(1, static_cast<char>(pending_[0])) + " " + Hex4(pending_[1] << 8 | pending_[2]) +
                      ": length " + Hex2(pending_[3]) + " instead of 10";
            return Framing::Bad;
        }
        // A read is complete at 4 bytes, and a write needs the full 22-byte frame before it is
        // handled.
        length = pending_[0] == 'R' ? kReadLength : kWriteLength;
        return pending_.size() < length ? Framing::NeedMore : Framing::Complete;
    default:
        problem = "unknown byte " + Hex2(pending_[0]);
        return Framing::Bad;
    }
}

std::optional<Bytes> SimulatedRadio::Handle(const Bytes& request)
{
    std::string text;
    switch (request[0]) {
    case 'P': text = "PROGRAM"; break;
    case 'E': text = "END"; break;
    case kIdent: text = "02"; break;
    default: text = std::string(1, static_cast<char>(request[0])) + " " + Hex4(request[1] << 8 | request[2]); break;
    }
    // Requests are recorded even when they are rejected afterwards.
    requests_.push_back(text);
    Log(SimEvent::Request, text);

    if (request[0] == 'P') {
        programMode_ = true;
        // PROGRAM is accepted at any time, including while already in program mode.
        return Bytes{'R', 'V', kAck};
    }
    if (!programMode_) {
        Violation(text + ": outside program mode");
        return std::nullopt;
    }
    switch (request[0]) {
    case 'E':
        programMode_ = false;
        return Bytes{kAck};
    case kIdent: {
        Bytes reply{'P'};
        // The 13 memory bytes plus P, 00 and 06 give the 16-byte reply that DescribeReply
        // recognises.
        reply.insert(reply.end(), memory_.begin() + kModelAt, memory_.begin() + kCapabilitiesAt + 1);
        reply.push_back(0x00);
        reply.push_back(kAck);
        return reply;
    }
    }
    const int address = request[1] << 8 | request[2];
    // An address such as 0x1234 is refused; 0x1230 is accepted.
    if (address % kBlock != 0) {
        Violation(text + ": not the start of a block");
        return std::nullopt;
    }
    return request[0] == 'R' ? ReadBlock(address) : WriteBlock(request, address);
}

std::optional<Bytes> SimulatedRadio::ReadBlock(int address)
{
    // Only the upper bound is checked, so the information area and the test data can be read.
    if (address >= kSimMemorySize) {
        Violation("R " + Hex4(address) + ": outside the memory");
        return std::nullopt;
    }
    if (!TakeBlockTurn()) return std::nullopt;
    Bytes reply{'W', static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address & 0xFF), kBlock};
    reply.insert(reply.end(), memory_.begin() + address, memory_.begin() + address + kBlock);
    // The checksum covers the address, length and data, which are the 19 bytes after the W.
    std::uint8_t sum = Checksum(reply.data() + 1, 3 + kBlock);
    // erase returns how many entries it removed, so each configured address gets a corrupted
    // checksum on its first read only.
    if (badChecksumsLeft_.erase(address) > 0) sum = static_cast<std::uint8_t>(sum + 1);
    reply.push_back(sum);
    reply.push_back(kAck);
    return reply;
}

std::optional<Bytes> SimulatedRadio::WriteBlock(const Bytes& request, int address)
{
    const std::string text = "W " + Hex4(address);
    // The programming software writes the programmable memory and the factory
    // test data, nothing else; anything more is a fault of the host.
    if (address >= kInfoBegin && address < kInfoEnd) {
        Violation(text + ": write into the information area");
        return std::nullopt;
    }
    // For example, 0x1300..0x13FF and every block from 0x1600 up are refused, except 0x1FF0.
    if (address >= kProgrammableEnd && address != kTestDataAt) {
        Violation(text + ": write outside the programmable memory");
        return std::nullopt;
    }
    const std::uint8_t expected = Checksum(request.data() + 1, 3 + kBlock);
    if (request[4 + kBlock] != expected) {
        Violation(text + ": checksum " + Hex2(request[4 + kBlock]) + " instead of " + Hex2(expected));
        return std::nullopt;
    }
    if (request[5 + kBlock] != kAck) {
        Violation(text + ": frame ends with " + Hex2(request[5 + kBlock]) + " instead of 06");
        return std::nullopt;
    }
    // A repeat request neither counts as a served block nor stores data, and the next send of the
    // same block goes through normally.
    if (repeatsLeft_.erase(address) > 0) return Bytes{kRepeat};
    if (!TakeBlockTurn()) return std::nullopt;
    // A dropped write is acknowledged and counted as served, but memory keeps its old bytes.
    if (dropsLeft_.erase(address) > 0) return Bytes{kAck};
    std::copy(request.begin() + 4, request.begin() + 4 + kBlock, memory_.begin() + address);
    return Bytes{kAck};
}

// Counts a block about to be served; false when the radio has already gone.
bool SimulatedRadio::TakeBlockTurn()
{
    // A negative limit turns unplugging off.
    const int limit = config_.UnplugAfterBlocks;
    // With a limit of 3, serving the third block sets the flag, and a fourth request is refused
    // without a reply.
    if (limit >= 0 && blocksServed_ >= limit) {
        unplugAfterReply_ = true;
        return false;
    }
    ++blocksServed_;
    if (limit >= 0 && blocksServed_ >= limit) unplugAfterReply_ = true;
    return true;
}

void SimulatedRadio::Deliver(Bytes reply, std::vector<Bytes>& out)
{
    ++repliesMade_;
    // Replies are counted even when they are dropped, so DropFirstReplies counts from the very
    // first reply, and Silent drops every reply.
    if (config_.Silent || repliesMade_ <= config_.DropFirstReplies) {
        Log(SimEvent::Dropped, DescribeReply(reply));
        return;
    }
    Log(SimEvent::Reply, DescribeReply(reply));
    // SplitPieces of zero or less counts as 1, and the count is capped at the reply size so that
    // no chunk is empty; for example, a 22-byte reply in 5 pieces gives chunks of 5, 5, 4, 4 and 4
    // bytes.
    const std::size_t pieces = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(config_.SplitPieces, 1)), 1, reply.size());
    std::size_t from = 0;
    for (std::size_t i = 0; i < pieces; ++i) {
        // Earlier pieces take the remainder, so every piece has at least one byte.
        const std::size_t size = reply.size() / pieces + (i < reply.size() % pieces ? 1 : 0);
        out.emplace_back(reply.begin() + static_cast<std::ptrdiff_t>(from), reply.begin() + static_cast<std::ptrdiff_t>(from + size));
        from += size;
    }
}

void SimulatedRadio::Violation(const std::string& text)
{
    // Callers return no reply after recording a violation, so the host sees silence.
    violations_.push_back(text);
    Log(SimEvent::Violation, text);
}

void SimulatedRadio::Log(SimEvent::Kind kind, const std::string& text)
{
    // Without a logger, events are simply not reported.
    if (logger_) logger_(SimEvent{kind, text});
}

std::string SimulatedRadio::DescribeReply(const Bytes& reply)
{
    if (reply == Bytes{'R', 'V', kAck}) return "RV 06";
    // The shape of the identification reply: P, model, band, firmware, capability, 00, 06.
    if (reply.size() == 16 && reply[0] == 'P') {
        const auto text = [&](std::size_t from, std::size_t width) {
            std::string s;
            // Each text field stops at its first 00 byte.
            for (std::size_t i = from; i < from + width && reply[i] != 0x00; ++i) s += static_cast<char>(reply[i]);
            return s;
        };
        return "P " + text(1, 7) + " " + Hex2(reply[8]) + " " + text(9, 4) + " " + Hex2(reply[13]) + " " +
               Hex2(reply[14]) + " " + Hex2(reply[15]);
    }
    // Read replies are the same length as a write frame and start with W, so they are shown as
    // address, data, checksum and end byte.
    if (reply.size() == kWriteLength && reply[0] == 'W') {
        std::string data;
        for (int i = 0; i < kBlock; ++i) data += Hex2(reply[4 + i]);
        return "W " + Hex4(reply[1] << 8 | reply[2]) + " " + data + " " + Hex2(reply[20]) + " " + Hex2(reply[21]);
    }
    return HexBytes(reply.begin(), reply.end());
}

}  // namespace kv
