/*
 * Implements the link bench: a fake serial port that passes each written frame to the simulated
 * radio on the open line and queues its reply pieces, a UI that records the engine's calls, and an
 * event loop driven by hand. Deliver moves one queued piece into the receive buffer and raises
 * OnComm once the threshold is reached. RunUntil alternates delivery with expiring the manual
 * timer, and after each timeout ReleaseLate queues the replies radios held back. LoadRadioPlan
 * encodes a document and copies it into a simulated radio's memory.
 */
#include "unit/LinkTestSupport.h"

#include <algorithm>

#include "document/Codecs.h"
#include "link/MemoryMap.h"
#include "link/RadioImage.h"

namespace kvtest {

bool FakeSerialPort::Open(const kv::SerialSettings& s)
{
    // Ports are keys of the lines map, so an unknown port number fails to open just like a line
    // marked unopenable.
    const auto it = lines.find(s.Port);
    if (it == lines.end() || !it->second.openable) return false;
    open = true;
    settings = s;
    opened.push_back(s);
    return true;
}

bool FakeSerialPort::Write(const kv::Bytes& bytes)
{
    if (!open) return false;
    written.push_back(bytes);
    const Line& line = lines[settings.Port];
    if (!line.radio) return true;
    // On the wrong line settings the radio hears noise and stays quiet.
    if (line.needs && *line.needs != std::make_pair(settings.Handshaking, settings.StopBits)) return true;
    std::vector<kv::Bytes> replies = line.radio->Receive(bytes);
    // The tamper hook sees the reply pieces before they are queued, so whatever it changes is
    // exactly what Deliver later hands over.
    if (tamper) tamper(bytes, replies);
    for (auto& piece : replies) incoming.push_back(std::move(piece));
    return true;
}

std::vector<int> FakeSerialPort::ListSerialPorts() const
{
    std::vector<int> ports;
    for (const auto& [number, line] : lines)
        if (line.listed) ports.push_back(number);
    return ports;
}

bool FakeSerialPort::Deliver()
{
    // With nothing queued, the only possible event is losing the port. That happens only while
    // open and only when the open line's radio reports itself unplugged. It returns true so
    // RunUntil counts it as an event rather than moving on to the timer.
    if (incoming.empty()) {
        const auto it = lines.find(settings.Port);
        if (!open || it == lines.end() || !it->second.radio || !it->second.radio->Unplugged()) return false;
        open = false;
        buffered.clear();
        if (listener_) listener_->OnPortLost();
        return true;
    }
    buffered.insert(buffered.end(), incoming.front().begin(), incoming.front().end());
    incoming.pop_front();
    // Below the threshold the bytes only accumulate; OnComm waits for a later piece that lifts the
    // buffer to the threshold.
    if (open && listener_ && static_cast<int>(buffered.size()) >= threshold) listener_->OnComm();
    return true;
}

void FakeSerialPort::ReleaseLate()
{
    for (auto& [number, line] : lines) {
        if (!line.radio) continue;
        std::vector<kv::Bytes> late = line.radio->TakeLateReplies();
        // Late replies go ahead of any queued pieces. Radios on lines that are not open still hand
        // theirs over, and those replies are dropped.
        if (open && number == settings.Port) incoming.insert(incoming.begin(), late.begin(), late.end());
    }
}

void RecordingLinkUi::AskPassword(std::string& password)
{
    ++passwordAsked;
    if (passwords.empty()) return;
    const auto answer = passwords.front();
    passwords.pop_front();
    // Cancel (nullopt) and an exhausted answer list both leave the caller's password unchanged;
    // only a given answer is stripped and stored.
    if (answer) password = kv::StripText(*answer);
}

LinkBench::LinkBench()
{
    // The context must exist before the engine, which is constructed with a reference to it.
    ctx = StartInstallation(dir, prompt, views);
    engine = std::make_unique<kv::LinkEngine>(*ctx, port, timer, ui);
}

void LinkBench::Run(int maxSteps)
{
    RunUntil([] { return false; }, maxSteps);
}

void LinkBench::RunUntil(const std::function<bool()>& done, int maxSteps)
{
    // Each step does one thing: it delivers a pending piece or a port loss, or else it expires the
    // running timer.
    for (int step = 0; step < maxSteps && engine->Active() && !done(); ++step) {
        if (port.Deliver()) continue;
        if (!timer.active) break;  // nothing pending and nothing awaited
        ++timeouts;
        timer.Expire();
        port.ReleaseLate();
    }
}

void LoadRadioPlan(kv::AppContext& ctx, kv::SimulatedRadio& radio)
{
    // The plan is built as the true variant and copied, then the context is rebuilt with false, so
    // its own document stays new.
    ctx.BuildDefaultDocument(true);
    kv::DocumentState plan = ctx.Doc;
    ctx.BuildDefaultDocument(false);
    plan.RadioData.Channels[0].ChName = "RADIO";
    kv::RadioImage image;
    kv::PrepareImage(image);
    kv::DocumentToImage(plan, image);
    // The radio keeps its own model, band and firmware.
    std::copy(image.begin(), image.begin() + kv::memory_map::kModelCode, radio.Memory().begin());
}

}  // namespace kvtest
