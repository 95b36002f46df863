// Fleet writes against several simulated radios, each on its own fake port,
// with all timers on one manual clock: sessions interleave in one loop, a
// faulty cable ends only its own radio, each radio gets its own variant, and
// station mode writes each connected radio once.
#include <gtest/gtest.h>

#include <algorithm>

#include "document/Bands.h"
#include "document/Codecs.h"
#include "link/RadioImage.h"
#include "session/FleetWriter.h"
#include "session/SafeTransfer.h"
#include "unit/LinkTestSupport.h"

using kv::Bytes;

namespace {

// Every timer of the fleet runs on this clock; the loop moves it on to the
// next due timer only when no port has anything to deliver.
struct ManualClock {
    // A timer adds itself to the clock on construction and removes itself on destruction, so
    // NextDue only ever sees live timers.
    struct Timer : kv::OneShotTimer {
        explicit Timer(ManualClock& c) : clock(c) { clock.timers.push_back(this); }
        ~Timer() override { std::erase(clock.timers, this); }
        // The due time is relative to the clock's current time. The sequence number orders timers
        // started for the same millisecond.
        void Start(int ms) override { active = true; due = clock.now + ms; order = ++clock.sequence; }
        void Stop() override { active = false; }
        bool IsActive() const override { return active; }
        // active is cleared before Fire, so the timer reads as inactive while Fire runs, and a
        // Start from there stays in effect.
        void Expire() { active = false; Fire(); }
        ManualClock& clock;
        bool active = false;
        long due = 0;
        long order = 0;
    };
    long now = 0;
    long sequence = 0;
    std::vector<Timer*> timers;

    // Picks the earliest due active timer, and on a tie the one started first. For example, with
    // two timers due at 500 that have orders 3 and 5, order 3 wins. With no active timer it
    // returns null.
    Timer* NextDue()
    {
        Timer* next = nullptr;
        for (Timer* t : timers)
            if (t->active && (!next || t->due < next->due || (t->due == next->due && t->order < next->order))) next = t;
        return next;
    }
};

// Describes what is at one port index: a radio (null for none), whether opening succeeds, and an
// optional edit of the radio's replies.
struct Cable {
    using Tamper = std::function<void(const Bytes&, std::vector<Bytes>&)>;
    // The defaults let a brace list such as {&radio} mean a plain working cable.
    Cable(kv::SimulatedRadio* r = nullptr, bool open = true, Tamper t = {}) : radio(r), openable(open), tamper(std::move(t)) {}
    kv::SimulatedRadio* radio;
    bool openable;
    Tamper tamper;
};

class Platform : public kv::FleetPlatform {
public:
    explicit Platform(std::vector<Cable> c) : cables(std::move(c)) {}
    std::unique_ptr<kv::SerialPort> MakePort(std::size_t index) override
    {
        auto port = std::make_unique<kvtest::FakeSerialPort>();
        const int number = static_cast<int>(index) + 1;
        port->lines[number].radio = cables[index].radio;
        port->lines[number].openable = cables[index].openable;
        // The lambda logs every frame sent before letting the cable's tamper edit the replies. It
        // holds this, so the Platform must outlive the port; Fleet declares writer after platform,
        // so the writer is destroyed first.
        port->tamper = [this, index](const Bytes& frame, std::vector<Bytes>& replies) {
            wire.push_back({index, frame});
            if (cables[index].tamper) cables[index].tamper(frame, replies);
        };
        // A raw pointer is kept for Deliver and Plug, while the returned unique_ptr goes to the
        // caller.
        ports.push_back(port.get());
        return port;
    }
    std::unique_ptr<kv::OneShotTimer> MakeTimer() override { return std::make_unique<ManualClock::Timer>(clock); }
    // Time comes from the manual clock, so durations are exact: 8250 ms gives 8.25.
    double Seconds() const override { return static_cast<double>(clock.now) / 1000.0; }
    // A fixed text keeps the Finished field of every record reproducible.
    std::string LocalDateTime() const override { return "2026-12-13 08:00:00"; }

    // Connects another radio to cable index (nullptr: unplugged).
    void Plug(std::size_t index, kv::SimulatedRadio* radio) { ports[index]->lines[static_cast<int>(index) + 1].radio = radio; }

    std::vector<Cable> cables;
    std::vector<kvtest::FakeSerialPort*> ports;
    ManualClock clock;
    std::vector<std::pair<std::size_t, Bytes>> wire;  // every frame sent, by cable, in order
};

class Listener : public kv::FleetListener {
public:
    // Messages are kept with the radio number, and finished radios are kept in the order they
    // ended. finished counts Finished calls, which the tests expect exactly once.
    void Message(std::size_t, int number, const std::string& text) override { messages.push_back({number, text}); }
    void RadioFinished(std::size_t, const kv::FleetRecord& r) override { finishedOrder.push_back(r.Number); }
    void Finished() override { ++finished; }
    std::vector<std::pair<int, std::string>> messages;
    std::vector<int> finishedOrder;
    int finished = 0;
};

struct Fleet {
    Fleet()
    {
        // Model and band 1 are set before the default document is built, so the plan fits radios
        // made by Radio(), whose band code defaults to 1.
        ctx = kvtest::StartInstallation(dir, prompt, views, {"V200/Init"});
        ctx->Doc.Model.ModelCode = kv::kModelRV450M;
        ctx->Doc.Model.BandText = kv::BandTextOf(1);
        kv::SetBandLimits(ctx->Doc.Model);
        ctx->BuildDefaultDocument(true);
    }

    void Start(std::vector<Cable> cables, kv::FleetOptions options = {})
    {
        // Ports are named port1, port2…, and these names come back as each record's Port.
        platform = std::make_unique<Platform>(std::move(cables));
        std::vector<std::string> names;
        for (std::size_t i = 0; i < platform->cables.size(); ++i) names.push_back("port" + std::to_string(i + 1));
        writer = std::make_unique<kv::FleetWriter>(*ctx, names, options, *platform, listener);
        // Start only begins the sessions; nothing moves until the loop steps.
        writer->Start();
    }

    // One event at a time: a timer due now, else a reply piece on the next port that has one, else
    // the clock moves on to the next timer.
    bool StepOnce()
    {
        // A timer already due fires before any further reply is handled.
        if (ManualClock::Timer* t = platform->clock.NextDue(); t && t->due <= platform->clock.now) {
            t->Expire();
            return true;
        }
        for (std::size_t n = 0; n < platform->ports.size(); ++n) {
            // Ports are tried round-robin from the one after the last that delivered, so one busy
            // port cannot starve the others. For example, with three ports, after port 1 delivers
            // turn becomes 2 and the order tried is 2, 0, 1.
            const std::size_t i = (turn + n) % platform->ports.size();
            if (platform->ports[i]->Deliver()) {
                turn = i + 1;
                return true;
            }
        }
        // Time jumps only when every port is idle, so a timeout fires only when no reply is
        // waiting.
        ManualClock::Timer* t = platform->clock.NextDue();
        if (!t) return false;
        // max keeps the clock from ever moving backwards.
        platform->clock.now = std::max(platform->clock.now, t->due);
        t->Expire();
        return true;
    }
    void RunUntil(const std::function<bool()>& done, int maxSteps = 2000000)
    {
        // The loop stops when done() holds, when StepOnce finds nothing left to do, or after
        // maxSteps steps.
        for (int i = 0; i < maxSteps && !done() && StepOnce(); ++i) {}
    }
    void Run() { RunUntil([this] { return !writer->Running(); }); }
    void RunFor(long ms)
    {
        // The end time is fixed once from the clock at the call.
        const long until = platform->clock.now + ms;
        RunUntil([&] { return platform->clock.now >= until; });
    }

    // Failure reasons are compared against the first line of the language text.
    std::string FirstLine(int id) const
    {
        const std::string t = kv::LangText(ctx->Lang, id);
        return t.substr(0, t.find('\n'));
    }
    kvtest::TempDir dir;
    kvtest::ScriptedPrompt prompt;
    kv::ViewNotifier views;
    std::unique_ptr<kv::AppContext> ctx;
    std::unique_ptr<Platform> platform;
    Listener listener;
    std::unique_ptr<kv::FleetWriter> writer;
    std::size_t turn = 0;
};

// A default simulated radio with the given band code.
kv::SimRadioConfig Radio(std::uint8_t band = 1)
{
    kv::SimRadioConfig c;
    c.BandCode = band;
    return c;
}

void SetSerial(kv::SimulatedRadio& radio, const std::string& serial)
{
    // Fills 16 bytes with the serial and pads them with zeros; a longer serial is cut to 16. The
    // first test expects these bytes back as each record's Serial.
    for (int i = 0; i < 16; ++i) radio.Memory()[0x1430 + i] = i < static_cast<int>(serial.size()) ? serial[i] : 0;
}

int Writes(const kv::SimulatedRadio& radio, const std::string& request)
{
    // Counts the exact request strings the radio logged; "W 0000" appears once per full write.
    return static_cast<int>(std::count(radio.Requests().begin(), radio.Requests().end(), request));
}

// The part of the image the document decides (the identity bytes are the radio's own).
Bytes PlanBytes(const kv::SimMemory& m) { return Bytes(m.begin(), m.begin() + 0x12E0); }

TEST(FleetWriter, WritesEveryRadioAtOnceInOneLoop)
{
    Fleet f;
    std::vector<std::unique_ptr<kv::SimulatedRadio>> radios;
    std::vector<Cable> cables;
    for (int i = 0; i < 3; ++i) {
        radios.push_back(std::make_unique<kv::SimulatedRadio>(Radio()));
        // Distinct serials let each record be matched to its radio.
        SetSerial(*radios.back(), "SN-" + std::to_string(i + 1));
        cables.push_back({radios.back().get()});
    }
    // A copy of the plan, to show afterwards that writing did not change the document.
    const kv::RadioDataRec planBefore = f.ctx->Doc.RadioData;
    f.Start(cables);
    f.Run();

    ASSERT_EQ(f.listener.finished, 1);
    ASSERT_EQ(f.writer->Records().size(), 3u);
    kv::DocumentState state = f.ctx->Doc;
    // The expected image is built the same way from a copy of the document.
    kv::RadioImage expected{};
    kv::PrepareImage(expected);
    kv::DocumentToImage(state, expected);
    for (const auto& r : f.writer->Records()) {
        SCOPED_TRACE(r.Number);
        EXPECT_EQ(r.Outcome, kv::FleetOutcome::Written);
        EXPECT_EQ(r.Serial, "SN-" + std::to_string(r.Number));
        EXPECT_EQ(r.Port, "port" + std::to_string(r.Number));
        EXPECT_EQ(r.Model, kv::ModelNameOf(kv::kModelRV450M));
        EXPECT_EQ(r.Band, kv::BandTextOf(1));
        EXPECT_EQ(r.Firmware, "0595");
        // Record numbers are 1-based cable positions, so they index the radios.
        const auto& radio = *radios[static_cast<std::size_t>(r.Number - 1)];
        EXPECT_EQ(PlanBytes(radio.Memory()), Bytes(expected.begin(), expected.begin() + 0x12E0));
        EXPECT_EQ(Writes(radio, "W 0000"), 1);
    }
    EXPECT_TRUE(f.ctx->Doc.RadioData == planBefore) << "the plan itself never changes";

    // The sessions ran side by side: every cable's first block went out before any cable's last.
    const auto isBlock = [](const Bytes& frame, int address) {
        // A data block frame is 22 bytes long: 'W' followed by a two-byte big-endian address. For
        // example, 'W', 0x12, 0xF0 gives 0x12F0.
        return frame.size() == 22 && frame[0] == 'W' && ((frame[1] << 8) | frame[2]) == address;
    };
    // lastFirst is the latest index of any block at address 0, and firstLast is the earliest index
    // of any block at 0x12F0. lastFirst < firstLast means every session had started before any of
    // them finished.
    std::size_t lastFirst = 0, firstLast = f.platform->wire.size();
    for (std::size_t i = 0; i < f.platform->wire.size(); ++i) {
        if (isBlock(f.platform->wire[i].second, 0x0000)) lastFirst = std::max(lastFirst, i);
        if (isBlock(f.platform->wire[i].second, 0x12F0)) firstLast = std::min(firstLast, i);
    }
    EXPECT_LT(lastFirst, firstLast);
}

TEST(FleetWriter, AFaultEndsOnlyItsOwnRadioWithItsReason)
{
    Fleet f;
    kv::SimRadioConfig silent = Radio();
    silent.Silent = true;
    kv::SimRadioConfig unplugs = Radio();
    // This radio drops off after 60 blocks, which the test expects to be reported as a port error.
    unplugs.UnplugAfterBlocks = 60;
    kv::SimRadioConfig locked = Radio();
    locked.Password = "1234";
    kv::SimulatedRadio good1(Radio()), mute(silent), noisy(Radio()), otherBand(Radio(8)), gone(unplugs),
        guarded(locked), good2(Radio());
    // Every data frame this radio sends has a wrong checksum.
    const auto corrupt = [](const Bytes&, std::vector<Bytes>& replies) {
        // Only 22-byte replies get byte 20 flipped; the test expects this to be reported as no
        // answer.
        for (auto& r : replies)
            if (r.size() == 22) r[20] ^= 0x5A;
    };
    kv::FleetOptions options;
    // The fleet sends 9999 while guarded expects 1234, so that radio refuses.
    options.Password = "9999";
    // Cable 7 has no radio and cannot be opened.
    f.Start({{&good1}, {&mute}, {&noisy, true, corrupt}, {&otherBand}, {&gone}, {&guarded}, {nullptr, false}, {&good2}},
            options);
    f.Run();

    ASSERT_EQ(f.listener.finished, 1);
    std::map<int, kv::FleetRecord> byNumber;
    // Records are keyed by number because the order in which radios finish is not fixed.
    for (const auto& r : f.writer->Records()) byNumber[r.Number] = r;
    ASSERT_EQ(byNumber.size(), 8u);
    const struct {
        int number;
        std::string reason;  // empty: written
    } expected[] = {
        {1, ""},
        {2, f.FirstLine(kv::kMsgNoAnswer)},
        {3, f.FirstLine(kv::kMsgNoAnswer)},
        {4, f.FirstLine(kv::kMsgBandIncompatible)},
        {5, f.FirstLine(kv::kMsgPortError)},
        {6, kv::kPasswordFailureText},
        {7, f.FirstLine(kv::kMsgPortError)},
        {8, ""},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.number);
        const auto& r = byNumber[e.number];
        EXPECT_EQ(r.Outcome, e.reason.empty() ? kv::FleetOutcome::Written : kv::FleetOutcome::Failed);
        EXPECT_EQ(r.Reason, e.reason);
    }
    // Six failures: cables 2 to 7.
    EXPECT_EQ(f.writer->Failures(), 6u);
    EXPECT_EQ(PlanBytes(good1.Memory()), PlanBytes(good2.Memory()));
    // Neither the radio on the other band nor the one that refused the password was written.
    EXPECT_EQ(Writes(otherBand, "W 0000"), 0);
    EXPECT_EQ(Writes(guarded, "W 0000"), 0);
    EXPECT_EQ(byNumber[4].Band, kv::BandTextOf(8));
    // The refusals were shown as the other commands show them, naming the radio.
    EXPECT_TRUE(std::any_of(f.listener.messages.begin(), f.listener.messages.end(),
                            [](const auto& m) { return m.first == 6 && m.second == kv::kPasswordFailureText; }));
}

TEST(FleetWriter, EachRadioGetsItsOwnIdCodeAndMessageLine)
{
    Fleet f;
    auto& doc = f.ctx->Doc.RadioData;
    ASSERT_GE(doc.ChCount, 3);
    // Two widths, 3 and 10 digits, let the test check wrapping for each.
    doc.Channels[0].IdLen = 3;
    doc.Channels[1].IdLen = 10;
    kv::FleetOptions options;
    std::string error;
    options.Variation.Id = kv::ParseFleetId("998,1", error);
    options.Variation.Message = kv::ParseFleetMessageLine("2:UNIT {nn}/{nnn}/{n}", error);
    ASSERT_TRUE(options.Variation.Id && options.Variation.Message) << error;
    kv::SimulatedRadio r1(Radio()), r2(Radio()), r3(Radio());
    f.Start({{&r1}, {&r2}, {&r3}}, options);
    f.Run();

    const struct {
        kv::SimulatedRadio* radio;
        std::string short3, long10, line;
    } expected[] = {
        {&r1, "998", "0000000998", "UNIT 01/001/1"},
        {&r2, "999", "0000000999", "UNIT 02/002/2"},
        {&r3, "000", "0000001000", "UNIT 03/003/3"},  // three digits wrap past 999
    };
    // Each radio's image is read back into a copy of the document. Line[0] must be the same as in
    // the plan.
    for (const auto& e : expected) {
        SCOPED_TRACE(e.line);
        kv::DocumentState back = f.ctx->Doc;
        kv::RadioImage image{};
        std::copy(e.radio->Memory().begin(), e.radio->Memory().begin() + kv::kRadioImageSize, image.begin());
        kv::CapabilityFlags flags{};
        kv::ImageToDocument(image, back, flags, f.views);
        EXPECT_EQ(kv::StripText(back.RadioData.Channels[0].IdCode.Str()), e.short3);
        EXPECT_EQ(kv::StripText(back.RadioData.Channels[1].IdCode.Str()), e.long10);
        EXPECT_EQ(kv::StripText(back.RadioData.EmbMsg.Line[1].Str()), e.line);
        EXPECT_EQ(kv::StripText(back.RadioData.EmbMsg.Line[0].Str()), kv::StripText(f.ctx->Doc.RadioData.EmbMsg.Line[0].Str()));
    }
    const auto& rec = f.writer->Records();
    const auto third = std::find_if(rec.begin(), rec.end(), [](const auto& r) { return r.Number == 3; });
    ASSERT_NE(third, rec.end());
    // The third radio's variant records the message line and both ID widths.
    EXPECT_EQ(third->Variant.MessageLine, "UNIT 03/003/3");
    EXPECT_NE(third->Variant.IdCode.find("000"), std::string::npos);
    EXPECT_NE(third->Variant.IdCode.find("0000001000"), std::string::npos);
}

TEST(FleetWriter, VariationRules)
{
    std::string error;
    const struct {
        std::string text;
        bool ok;
        long long start, step;
    } ids[] = {
        {"100", true, 100, 1}, {"0000000005,10", true, 5, 10}, {"50,-20", true, 50, -20},
        {"", false, 0, 0},     {"12a", false, 0, 0},           {"12345678901", false, 0, 0}, {"5,x", false, 0, 0},
    };
    // Each valid text must give the expected start and step, and each invalid one must give
    // nothing.
    for (const auto& c : ids) {
        SCOPED_TRACE(c.text);
        const auto v = kv::ParseFleetId(c.text, error);
        ASSERT_EQ(v.has_value(), c.ok);
        if (v) {
            EXPECT_EQ(std::make_pair(v->Start, v->Step), std::make_pair(c.start, c.step));
        }
    }
    // Counting down below zero wraps within the width as the batch editor does.
    EXPECT_EQ(kv::FleetIdCode({50, -20}, 4, 3), "990");
    // 9999999999 + 2×9999999999 = 29999999997, and keeping ten digits gives 9999999997.
    EXPECT_EQ(kv::FleetIdCode({9999999999LL, 9999999999LL}, 3, 10), "9999999997");
    for (const char* bad : {"0:X", "5:X", "X", "a:b"}) EXPECT_FALSE(kv::ParseFleetMessageLine(bad, error)) << bad;
    // Only the first colon splits the text, so later colons stay in it.
    EXPECT_EQ(kv::ParseFleetMessageLine("4:A:B", error)->Text, "A:B");
    // {n}, {nn} and {nnn} pad 7 to one, two and three digits; {nnnn} and {x} are left as they are.
    EXPECT_EQ(kv::FleetMessageText("{n}{nn}{nnn}{nnnn}{x}", 7), "707007{nnnn}{x}");
    // A number wider than its placeholder is printed in full, not cut.
    EXPECT_EQ(kv::FleetMessageText("No {nn}", 123), "No 123");
}

TEST(FleetWriter, CsvLineQuotesWhatNeedsIt)
{
    kv::FleetRecord r;
    r.Number = 3;
    r.Port = "/dev/ttyUSB0";
    r.Finished = "2026-12-13 08:00:00";
    r.Variant.MessageLine = "A,\"B\"";
    r.Outcome = kv::FleetOutcome::Failed;
    r.Reason = "The radio does not answer.";
    r.Seconds = 8.25;
    // A field containing a comma or quote is quoted, with its inner quotes doubled. Empty fields
    // stay empty, and the duration is printed with one decimal.
    EXPECT_EQ(kv::FleetCsvLine(r),
              "3,2026-12-13 08:00:00,/dev/ttyUSB0,,,,,,\"A,\"\"B\"\"\",failed,The radio does not answer.,8.2");
}

TEST(FleetWriter, StationWritesEachConnectedRadioOnceAndStopsAfterTheRunningSession)
{
    Fleet f;
    kv::SimulatedRadio first(Radio()), second(Radio());
    SetSerial(first, "A-1");
    SetSerial(second, "B-2");
    kv::FleetOptions options;
    options.Station = true;
    // Station mode with one cable and nothing plugged in.
    f.Start({{nullptr}}, options);

    f.RunFor(5000);  // nobody on the cable yet
    EXPECT_TRUE(f.writer->Records().empty());
    f.platform->Plug(0, &first);
    f.RunUntil([&] { return f.writer->Records().size() == 1; });
    f.RunFor(10000);  // still connected: looked at again and again, never written again
    EXPECT_EQ(Writes(first, "W 0000"), 1);
    // Repeated "R 1400" reads show the connected radio keeps being polled without another write.
    EXPECT_GT(std::count(first.Requests().begin(), first.Requests().end(), "R 1400"), 3);

    f.platform->Plug(0, nullptr);
    f.RunFor(5000);
    f.platform->Plug(0, &second);
    // Ctrl+C while the second radio is being written: it is finished first.
    f.RunUntil([&] { return Writes(second, "W 0100") == 1; });
    // Stop during a write does not end at once; the writer stays running until that session
    // finishes.
    f.writer->Stop();
    EXPECT_TRUE(f.writer->Running());
    f.Run();
    EXPECT_EQ(f.listener.finished, 1);
    ASSERT_EQ(f.writer->Records().size(), 2u);
    EXPECT_EQ(f.writer->Records()[0].Serial, "A-1");
    EXPECT_EQ(f.writer->Records()[1].Number, 2);
    EXPECT_EQ(f.writer->Records()[1].Serial, "B-2");
    EXPECT_EQ(f.writer->Records()[1].Outcome, kv::FleetOutcome::Written);
    // Both radios received the same plan.
    EXPECT_EQ(PlanBytes(first.Memory()), PlanBytes(second.Memory()));
    // No message while the cable waited for a radio.
    EXPECT_TRUE(f.listener.messages.empty());
}

}  // namespace

TEST(FleetWriter, VerifyReadsEachRadioBackAndNamesWhatOneLost)
{
    Fleet f;
    kv::SimRadioConfig lossy = Radio();
    lossy.DropWriteBlocks = {0x0020, 0x1200};  // channel 3, the optional features
    kv::SimRadioConfig leaves = Radio();
    leaves.UnplugAfterBlocks = 400;  // after the write, halfway through the read-back
    kv::SimulatedRadio good1(Radio()), dropper(lossy), good2(Radio()), gone(leaves);
    kv::FleetOptions options;
    options.Verify = true;
    f.Start({{&good1}, {&dropper}, {&good2}, {&gone}}, options);
    f.Run();

    ASSERT_EQ(f.listener.finished, 1);
    std::map<int, kv::FleetRecord> byNumber;
    for (const auto& r : f.writer->Records()) byNumber[r.Number] = r;
    ASSERT_EQ(byNumber.size(), 4u);
    for (int n : {1, 3}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(byNumber[n].Outcome, kv::FleetOutcome::Verified);
        EXPECT_EQ(byNumber[n].Reason, "");
        EXPECT_NE(kv::FleetCsvLine(byNumber[n]).find(",verified,,"), std::string::npos);
    }
    const kv::FleetRecord& bad = byNumber[2];
    EXPECT_EQ(bad.Outcome, kv::FleetOutcome::Failed);
    // rfind at position 0 tests whether the reason starts with the text.
    EXPECT_EQ(bad.Reason.rfind(f.FirstLine(kv::kMsgVerifyDiffers), 0), 0u) << bad.Reason;
    EXPECT_NE(bad.Reason.find("Channel 3, Optional features"), std::string::npos) << bad.Reason;
    EXPECT_EQ(bad.Reason.find('\n'), std::string::npos) << "one CSV-friendly line";
    EXPECT_EQ(bad.Model, kv::ModelNameOf(kv::kModelRV450M));
    // A radio that could not be read back is not verified, and the reason says what broke off first.
    const kv::FleetRecord& unread = byNumber[4];
    EXPECT_EQ(unread.Outcome, kv::FleetOutcome::Failed);
    EXPECT_EQ(Writes(gone, "W 12F0"), 1);
    EXPECT_EQ(unread.Reason.rfind(f.FirstLine(kv::kMsgPortError), 0), 0u) << unread.Reason;
    EXPECT_NE(unread.Reason.find(f.FirstLine(kv::kMsgVerifyNotRead)), std::string::npos) << unread.Reason;
    // Only the dropper and the unplugged radio failed.
    EXPECT_EQ(f.writer->Failures(), 2u);
    // Each radio was read back in full after its one write.
    for (const kv::SimulatedRadio* radio : {&good1, &dropper, &good2}) {
        EXPECT_EQ(Writes(*radio, "W 0000"), 1);
        const auto& req = radio->Requests();
        // Searches backwards for the last "W 12F0"; an "R 12F0" after it shows the read-back
        // reached that block.
        const auto lastWrite = std::find(req.rbegin(), req.rend(), "W 12F0");
        ASSERT_NE(lastWrite, req.rend());
        EXPECT_NE(std::find(req.rbegin(), lastWrite, "R 12F0"), lastWrite);
    }
    EXPECT_TRUE(std::any_of(f.listener.messages.begin(), f.listener.messages.end(), [](const auto& m) {
        return m.first == 2 && m.second.find("Channel 3") != std::string::npos;
    }));
}
