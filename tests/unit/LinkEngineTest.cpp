// The link session engine against the simulated radio: whole sessions on the
// line, the retry and failure paths, the password and compatibility checks,
// the automatic port search and factory test mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "document/Bands.h"
#include "document/Codecs.h"
#include "platform/IniFile.h"
#include "unit/LinkTestSupport.h"

using kv::Bytes;
using kv::PromptAnswer;

namespace {

using Requests = std::vector<std::string>;

// Address of the last 16-byte block of a read or write; Blocks(c, 0, kLastBlock) therefore lists
// 0x12F0 / 16 + 1 = 304 requests.
constexpr int kLastBlock = 0x12F0;

// Four upper-case hex digits, as the radio logs addresses: 288 gives 0120.
std::string Hex4(int value)
{
    char buf[5];
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(value));
    return buf;
}

// The requests of a block transfer as the radio logs them: "R 0000", "R 0010", ...
Requests Blocks(char command, int first, int last)
{
    Requests r;
    // Both ends are included and the step is one 16-byte block, so Blocks('R', 0x0020, 0x0040)
    // gives R 0020, R 0030 and R 0040.
    for (int a = first; a <= last; a += 16) r.push_back(std::string(1, command) + " " + Hex4(a));
    return r;
}

Requests Times(const Requests& part, int n)
{
    Requests r;
    for (int i = 0; i < n; ++i) r.insert(r.end(), part.begin(), part.end());
    return r;
}

Requests Cat(std::initializer_list<Requests> parts)
{
    Requests r;
    for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}

// The program-mode request and the identification request that open every session.
const Requests kHandshake{"PROGRAM", "02"};
// A read or a write then asks for the password block at 0x1420 before any data block.
const Requests kUpToPassword{"PROGRAM", "02", "R 1420"};
const Requests kEnd{"END"};
const Requests kSyncProbe{"R 12F0"};

// Both ends are included: Percents(0, 100) is the 101 values that a full progress run must report,
// each once.
std::vector<int> Percents(int from, int to)
{
    std::vector<int> v(static_cast<std::size_t>(to - from + 1));
    std::iota(v.begin(), v.end(), from);
    return v;
}

template <typename T>
std::vector<T> Concat(std::vector<T> a, const std::vector<T>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

enum class Session { Read, Write, Info };

// A bench with one radio on port 1 (the configured port), and rules that
// change the radio's replies to chosen requests.
struct Rig {
    // Port 1 hears this Rig's radio, and every reply the port delivers goes through Tamper first,
    // so a rule added later applies from the next request on.
    explicit Rig(kv::SimRadioConfig config = {}) : radio(std::move(config))
    {
        bench.port.lines[1].radio = &radio;
        bench.port.tamper = [this](const Bytes&, std::vector<Bytes>& replies) { Tamper(replies); };
    }

    kv::AppContext& Ctx() { return bench.Ctx(); }
    kv::LinkEngine& Engine() { return *bench.engine; }

    // The replies to occurrences skip .. skip+times-1 of a request (times < 0: all from skip on).
    void OnRequest(const std::string& request, std::function<void(std::vector<Bytes>&)> change, int times = 1,
                   int skip = 0)
    {
        // skip and times count occurrences of the exact request text from zero; skip 1 with times
        // 2 changes the second and third occurrences.
        rules.push_back(Rule{request, skip, times, std::move(change)});
    }
    void Mute(const std::string& request, int times = -1, int skip = 0)
    {
        // Clearing the replies leaves the request unanswered, so the engine waits it out. By
        // default every occurrence from skip on is muted.
        OnRequest(request, [](std::vector<Bytes>& r) { r.clear(); }, times, skip);
    }

    // Starts a session and runs it to its end; answers go to the messages in order.
    void Run(Session session, std::vector<PromptAnswer> answers = {})
    {
        // An information read shows no confirmation, so only reads and writes get the leading Ok.
        if (session != Session::Info) answers.insert(answers.begin(), PromptAnswer::Ok);  // the confirmation
        // Any answers left over from an earlier Run are replaced.
        bench.prompt.answers.assign(answers.begin(), answers.end());
        Start(session);
        bench.Run();
    }
    void Start(Session session)
    {
        switch (session) {
        case Session::Read: Engine().ReadFromRadio(); break;
        case Session::Write: Engine().WriteToRadio(); break;
        case Session::Info: Engine().ReadRadioInfo(); break;
        }
    }

    // A finished session leaves nothing behind: exactly one result, both link states back at 0,
    // the port closed, the progress window shut and the timer stopped.
    void ExpectEnded(bool success)
    {
        EXPECT_EQ(bench.ui.results, std::vector<bool>{success});
        EXPECT_FALSE(Engine().Active());
        EXPECT_EQ(Ctx().Link.ReadState, 0);
        EXPECT_EQ(Ctx().Link.WriteState, 0);
        EXPECT_FALSE(bench.port.open);
        EXPECT_FALSE(bench.ui.progressOpen);
        EXPECT_FALSE(bench.timer.active);
    }

    bool ImageMatchesRadio()
    {
        const auto& image = Engine().Image();
        // Compares the engine's image, over its own length, with the radio memory from address 0.
        return std::equal(image.begin(), image.end(), radio.Memory().begin());
    }

    void SetDocument(const std::string& model, int band)
    {
        Ctx().Doc.Model.ModelCode = model;
        Ctx().Doc.Model.BandText = kv::BandTextOf(band);
        kv::SetBandLimits(Ctx().Doc.Model);
    }

    // seen counts every occurrence of the request, including those outside the window, so skip and
    // times refer to positions in the whole run.
    struct Rule {
        std::string request;
        int skip;
        int times;
        std::function<void(std::vector<Bytes>&)> change;
        int seen = 0;
    };

    void Tamper(std::vector<Bytes>& replies)
    {
        // The replies belong to the radio on the port in use, so during a port search the rules
        // apply to whichever radio answers. With no radio, or with one unplugged, nothing is
        // changed.
        const kv::SimulatedRadio* heard = bench.port.lines[bench.port.settings.Port].radio;
        if (!heard || heard->Unplugged()) return;
        const std::string text = heard->LastRequestText();
        for (auto& rule : rules) {
            if (rule.request != text) continue;
            // Every matching rule counts the occurrence and may change the same replies, in the
            // order the rules were added.
            const int n = rule.seen++;
            if (n >= rule.skip && (rule.times < 0 || n < rule.skip + rule.times)) rule.change(replies);
        }
    }

    kvtest::LinkBench bench;
    kv::SimulatedRadio radio;
    std::vector<Rule> rules;
};

// A pattern that is neither FF nor a repetition of one block.
void FillPattern(kv::SimulatedRadio& radio, int from, int to)
{
    // a * 7 alone repeats every 256 addresses; adding a / 256 shifts each 256-byte page, and the
    // cast keeps the low byte.
    for (int a = from; a < to; ++a) radio.Memory()[a] = static_cast<std::uint8_t>(a * 7 + a / 256);
}

void SetPasswordBytes(kv::SimulatedRadio& radio, std::array<std::uint8_t, 4> bytes)
{
    // The four password bytes sit at 0x142C, inside the password block 0x1420 that is requested
    // after the handshake.
    std::copy(bytes.begin(), bytes.end(), radio.Memory().begin() + 0x142C);
}

std::string SetupValue(Rig& rig, const char* key)
{
    // The search saves the port it found to language/mysetup.ini under [language]; this reads one
    // key of that back.
    return kv::ReadProfileText(rig.bench.dir.File("language/mysetup.ini"), "language", key);
}

// ---- whole sessions -------------------------------------------------------------

TEST(LinkEngine, ReadTakesTheWholeMemoryInOrder)
{
    Rig rig;
    FillPattern(rig.radio, 0, 0x12F0);
    Requests requestAtProgress;
    // Records which request was last sent each time a percent is reported, to pin down when the
    // progress moves.
    rig.bench.ui.onProgress = [&](int) { requestAtProgress.push_back(rig.radio.LastRequestText()); };

    rig.Run(Session::Read);

    // 304 block reads in address order between the password block and END, with nothing repeated.
    EXPECT_EQ(rig.radio.Requests(), Cat({kUpToPassword, Blocks('R', 0, kLastBlock), kEnd}));
    EXPECT_TRUE(rig.ImageMatchesRadio());
    EXPECT_EQ(rig.bench.ui.progress, Percents(0, 100));
    ASSERT_GE(requestAtProgress.size(), 2u);
    EXPECT_EQ(requestAtProgress[1], "R 0020");  // 1% once block 0x0020 is stored
    EXPECT_EQ(rig.bench.prompt.ids, (std::vector<int>{9004, 9009}));
    EXPECT_EQ(rig.bench.ui.progressOpened, 1);
    EXPECT_EQ(rig.bench.ui.readSucceeded, 1);
    EXPECT_EQ(rig.bench.timeouts, 0);
    EXPECT_TRUE(rig.radio.Violations().empty());
    rig.ExpectEnded(true);
}

TEST(LinkEngine, WriteSendsTheDocumentImageCarryingTheRadiosIdent)
{
    Rig rig;
    rig.radio.SetCapabilities(0x03);  // bits that do not refuse a write
    // The expected image is the document converted from a copy, then given the radio's own model
    // code, firmware code and capability byte at 0x12F0, 0x12F8 and 0x12FC.
    kv::DocumentState copy = rig.Ctx().Doc;
    kv::RadioImage plain;
    kv::PrepareImage(plain);
    kv::DocumentToImage(copy, plain);
    kv::RadioImage expected = plain;
    std::copy_n(rig.radio.Memory().begin() + 0x12F0, 7, expected.begin() + 0x12F0);  // model code
    std::copy_n(rig.radio.Memory().begin() + 0x12F8, 4, expected.begin() + 0x12F8);  // firmware code
    expected[0x12FC] = 0x03;
    ASSERT_NE(plain, expected);  // the radio's firmware is not this program's version code
    Requests requestAtProgress;
    rig.bench.ui.onProgress = [&](int) { requestAtProgress.push_back(rig.radio.LastRequestText()); };

    rig.Run(Session::Write);

    // The last block is read once before END: a stray acknowledgement would show there.
    EXPECT_EQ(rig.radio.Requests(), Cat({kUpToPassword, Blocks('W', 0, kLastBlock), kSyncProbe, kEnd}));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), rig.radio.Memory().begin()));
    EXPECT_EQ(rig.bench.ui.progress, Percents(0, 100));
    ASSERT_GE(requestAtProgress.size(), 2u);
    EXPECT_EQ(requestAtProgress[1], "W 0010");  // 1% shown before block 0x0020 is sent
    EXPECT_EQ(rig.bench.prompt.ids, (std::vector<int>{9005, 9010}));
    EXPECT_EQ(rig.bench.ui.readSucceeded, 0);
    EXPECT_EQ(rig.bench.timeouts, 0);
    EXPECT_TRUE(rig.radio.Violations().empty());
    rig.ExpectEnded(true);
}

TEST(LinkEngine, RadioInformationReadFillsTheRecordWithoutProgressOrQuestions)
{
    Rig rig;
    rig.radio.SetCapabilities(0x01);
    const kv::CapabilityFlags flagsBefore = rig.Ctx().Capabilities;

    rig.Run(Session::Info);

    // An information read sends no password request of its own. After the handshake it reads the
    // 32 blocks from 0x1400 to 0x15F0, and the password block is one of them.
    EXPECT_EQ(rig.radio.Requests(), Cat({kHandshake, Blocks('R', 0x1400, 0x15F0), kEnd}));
    const auto& info = rig.Engine().InfoImage();
    EXPECT_TRUE(std::equal(info.begin(), info.end(), rig.radio.Memory().begin() + 0x1400));
    const kv::RadioInfoRec& rec = rig.Ctx().Doc.RadioInfo;
    EXPECT_EQ(kv::StripText(rec.InfoText00), "0595");
    EXPECT_EQ(kv::StripText(rec.InfoText10.Str()), "06-1-E-1");
    EXPECT_EQ(kv::StripText(rec.InfoText30.Str()), "RV450M-0012345");
    EXPECT_EQ(kv::StripText(rec.InfoText60.Str()), "Speaker replaced");
    EXPECT_EQ(kv::StripText(rec.InfoText1F0.Str()), "Li Wei");
    EXPECT_EQ(rig.Ctx().Capabilities, flagsBefore);  // the identification is not parsed
    EXPECT_TRUE(rig.bench.prompt.ids.empty());
    EXPECT_EQ(rig.bench.ui.progressOpened, 0);
    EXPECT_TRUE(rig.bench.ui.progress.empty());
    EXPECT_EQ(rig.bench.ui.infoReady, 1);
    rig.ExpectEnded(true);
}

TEST(LinkEngine, NothingStartsWhenThePortFailsOrTheUserDeclines)
{
    struct Case {
        const char* name;
        Session session;
        bool openable;
        std::vector<int> ids;
    };
    // A port that cannot be opened is reported with 9003 before any confirmation, in every kind of
    // session, and a declined confirmation sends nothing.
    const Case cases[] = {
        {"read, port cannot be opened", Session::Read, false, {9003}},
        {"write, port cannot be opened", Session::Write, false, {9003}},
        {"information read, port cannot be opened", Session::Info, false, {9003}},
        {"read declined", Session::Read, true, {9004}},
        {"write declined", Session::Write, true, {9005}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.bench.port.lines[1].openable = c.openable;
        rig.bench.prompt.answers = {PromptAnswer::Cancel};
        // Start and bench.Run are called directly so that no Ok is put in front of the Cancel.
        rig.Start(c.session);
        rig.bench.Run();
        EXPECT_EQ(rig.bench.prompt.ids, c.ids);
        EXPECT_TRUE(rig.radio.Requests().empty());
        EXPECT_EQ(rig.bench.ui.progressOpened, 0);
        EXPECT_FALSE(rig.Engine().Active());
        EXPECT_FALSE(rig.bench.port.open);
    }
}

// ---- timeouts and failure prompts -----------------------------------------------

TEST(LinkEngine, UnansweredRequestsRetryThenGiveUp)
{
    using A = PromptAnswer;
    struct Case {
        const char* name;
        Session session;
        bool testMode;
        const char* mute;
        int muteTimes;
        std::vector<PromptAnswer> answers;  // after the confirmation
        Requests expected;
        std::vector<int> ids;
        bool searched;
        bool success;
    };
    const Requests program{"PROGRAM"};
    // Program mode gets 6 tries in a read and 4 in a write or information read. Outside test mode,
    // a read or write then searches 8 port settings with 4 program-mode tries each. An unanswered
    // identification gets 3 handshakes, and the search then sends one handshake per setting. The
    // test-data block and each information block ask at once, and the password block asks at once
    // the first time. An unanswered END still ends in success without a prompt.
    const Case cases[] = {
        {"read: program mode 6 times, then 4 on each of 8 search settings", Session::Read, false, "PROGRAM", -1,
         {A::Cancel}, Cat({Times(program, 6 + 8 * 4), kEnd}), {9004, 9008}, true, false},
        {"write: program mode 4 times, then the search", Session::Write, false, "PROGRAM", -1, {A::Cancel},
         Cat({Times(program, 4 + 8 * 4), kEnd}), {9005, 9008}, true, false},
        {"read in test mode: program mode 6 times, then 9008", Session::Read, true, "PROGRAM", -1, {A::Cancel},
         Cat({Times(program, 6), kEnd}), {9004, 9008}, false, false},
        {"write in test mode: program mode 4 times, then 9008", Session::Write, true, "PROGRAM", -1, {A::Cancel},
         Cat({Times(program, 4), kEnd}), {9005, 9008}, false, false},
        {"read: identification 3 times with the handshake, then the search", Session::Read, false, "02", -1,
         {A::Cancel}, Cat({Times(kHandshake, 3 + 8), kEnd}), {9004, 9008}, true, false},
        {"write in test mode: identification 3 times, then 9008", Session::Write, true, "02", -1, {A::Cancel},
         Cat({Times(kHandshake, 3), kEnd}), {9005, 9008}, false, false},
        {"read: password block budget 0 at first, 3 after the prompt", Session::Read, false, "R 1420", -1,
         {A::Ok, A::Cancel}, Cat({kUpToPassword, kHandshake, Times({"R 1420"}, 3), kEnd}), {9004, 9008, 9008},
         false, false},
        {"write: a block never acknowledged is read back, found written, and the write goes on", Session::Write,
         false, "W 0120", -1, {},
         Cat({kUpToPassword, Blocks('W', 0, 0x0120), Blocks('R', 0x0020, 0x0120), Blocks('W', 0x0130, kLastBlock),
              kSyncProbe, kEnd}),
         {9005, 9010}, false, true},
        {"read in test mode: the test-data block asks at once, OK starts over", Session::Read, true, "R 1FF0", 1,
         {A::Ok}, Cat({kUpToPassword, {"R 1FF0"}, kUpToPassword, {"R 1FF0"}, Blocks('R', 0, kLastBlock), kEnd}),
         {9004, 9008, 9009}, false, true},
        {"information read: program mode 4 times, Retry asks again after one more", Session::Info, false,
         "PROGRAM", -1, {A::Retry, A::Cancel}, Cat({Times(program, 5), kEnd}), {9008, 9008}, false, false},
        {"information read: identification asks at once", Session::Info, false, "02", -1, {A::Cancel},
         Cat({kHandshake, kEnd}), {9008}, false, false},
        {"information read: a block asks at once, Retry starts from the first block", Session::Info, false,
         "R 1450", 1, {A::Retry},
         Cat({kHandshake, Blocks('R', 0x1400, 0x1450), kHandshake, Blocks('R', 0x1400, 0x15F0), kEnd}), {9008},
         false, true},
        {"read: end request unanswered", Session::Read, false, "END", -1, {},
         Cat({kUpToPassword, Blocks('R', 0, kLastBlock), kEnd}), {9004, 9009}, false, true},
        {"write: end request unanswered", Session::Write, false, "END", -1, {},
         Cat({kUpToPassword, Blocks('W', 0, kLastBlock), kSyncProbe, kEnd}), {9005, 9010}, false, true},
        {"information read: end request unanswered", Session::Info, false, "END", -1, {},
         Cat({kHandshake, Blocks('R', 0x1400, 0x15F0), kEnd}), {}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.Ctx().Doc.Factory.TestMode = c.testMode;
        // muteTimes -1 leaves every occurrence unanswered, and 1 leaves only the first.
        rig.Mute(c.mute, c.muteTimes);
        rig.Run(c.session, c.answers);
        EXPECT_EQ(rig.radio.Requests(), c.expected);
        EXPECT_EQ(rig.bench.prompt.ids, c.ids);
        for (const auto& m : rig.bench.prompt.messages) {
            if (m.textId == 9008) {
                EXPECT_EQ(m.buttons, c.session == Session::Info ? kv::PromptButtons::RetryCancel
                                                                : kv::PromptButtons::OkCancel);
            }
        }
        // Only a port search sets a caption, so a non-empty caption list shows that a search ran.
        EXPECT_EQ(!rig.bench.ui.captions.empty(), c.searched);
        if (c.session == Session::Read) {
            EXPECT_EQ(rig.bench.ui.readSucceeded, c.success ? 1 : 0);
        }
        if (c.session == Session::Info) {
            EXPECT_EQ(rig.bench.ui.infoReady, c.success ? 1 : 0);
        }
        rig.ExpectEnded(c.success);
    }
}

TEST(LinkEngine, OkAfterAnUnansweredBlockStartsOverFromTheHandshakeAndBlockZero)
{
    Rig rig;
    FillPattern(rig.radio, 0, 0x12F0);
    // Four unanswered tries, the first plus its budget of three, use up the block before the
    // prompt, and the fifth R 0120 after OK is answered.
    rig.Mute("R 0120", 4);

    rig.Run(Session::Read, {PromptAnswer::Ok});

    EXPECT_EQ(rig.radio.Requests(), Cat({kUpToPassword, Blocks('R', 0, 0x0110), Times({"R 0120"}, 4), kUpToPassword,
                                         Blocks('R', 0, kLastBlock), kEnd}));
    // 0x0110 is the last block stored before the prompt: 6%.
    EXPECT_EQ(rig.bench.ui.progress, Concat(Concat(Percents(0, 6), {0}), Percents(1, 100)));
    EXPECT_EQ(rig.bench.prompt.ids, (std::vector<int>{9004, 9008, 9009}));
    EXPECT_TRUE(rig.ImageMatchesRadio());
    rig.ExpectEnded(true);
}

TEST(LinkEngine, LostPortEndsTheSession)
{
    kv::SimRadioConfig config;
    config.UnplugAfterBlocks = 10;  // the password block and blocks 0x0000..0x0080
    Rig rig(config);

    rig.Run(Session::Read);

    EXPECT_EQ(rig.radio.Requests(), Cat({kUpToPassword, Blocks('R', 0, 0x0080)}));
    // The request for 0x0090 was still written to the port, but the unplugged radio logged nothing
    // for it.
    EXPECT_EQ(rig.bench.port.written.back(), kv::ReadFrame(0x0090));  // nothing after the loss
    // The lost port is reported with 9003, as when a port cannot be opened.
    EXPECT_EQ(rig.bench.prompt.ids, (std::vector<int>{9004, 9003}));
    EXPECT_EQ(rig.bench.ui.readSucceeded, 0);
    rig.ExpectEnded(false);
}

TEST(LinkEngine, CancelMidTransferSendsTheEndRequest)
{
    for (const Session session : {Session::Read, Session::Write}) {
        SCOPED_TRACE(session == Session::Read ? "read" : "write");
        Rig rig;
        const std::string stopAt = session == Session::Read ? "R 0500" : "W 0500";
        rig.Start(session);
        // Runs the loop only until the given request has gone out, which leaves the session in the
        // middle of the transfer.
        rig.bench.RunUntil([&] { return rig.radio.LastRequestText() == stopAt; });
        ASSERT_TRUE(rig.Engine().Active());

        rig.Engine().Cancel();

        // Cancel sends END at once, before the loop runs again.
        EXPECT_EQ(rig.radio.LastRequestText(), "END");
        EXPECT_EQ(rig.bench.prompt.ids.size(), 1u);  // the confirmation only
        EXPECT_EQ(rig.bench.ui.readSucceeded, 0);
        rig.ExpectEnded(false);
    }
}

// ---- replies on the line --------------------------------------------------------

TEST(LinkEngine, RepliesInPiecesComplete)
{
    for (const Session session : {Session::Read, Session::Write, Session::Info}) {
        SCOPED_TRACE(static_cast<int>(session));
        kv::SimRadioConfig config;
        // Each reply reaches the engine in four receive events, and no wait may run out.
        config.SplitPieces = 4;
        Rig rig(config);
        rig.Run(session);
        EXPECT_EQ(rig.bench.timeouts, 0);
        rig.ExpectEnded(true);
    }
}

TEST(LinkEngine, ExtraBytesInOneEvent)
{
    {
        SCOPED_TRACE("a data frame followed by more bytes: only the first 22 count");
        Rig rig;
        FillPattern(rig.radio, 0, 0x12F0);
        // Three stray bytes follow the 22-byte frame in the same event.
        rig.OnRequest("R 0120", [](std::vector<Bytes>& r) { r.back().insert(r.back().end(), {0x06, 0x57, 0x01}); });
        rig.Run(Session::Read);
        EXPECT_EQ(rig.bench.timeouts, 0);
        EXPECT_TRUE(rig.ImageMatchesRadio());
        rig.ExpectEnded(true);
    }
    {
        SCOPED_TRACE("an identification of 17 bytes matches nothing: the handshake restarts");
        Rig rig;
        rig.OnRequest("02", [](std::vector<Bytes>& r) { r.back().push_back(0x06); });
        rig.Run(Session::Read);
        const Requests& requests = rig.radio.Requests();
        ASSERT_GE(requests.size(), 5u);
        EXPECT_EQ(Requests(requests.begin(), requests.begin() + 5), Cat({kHandshake, kUpToPassword}));
        // The engine waits out one timeout before starting the handshake again, and the read then
        // completes.
        EXPECT_EQ(rig.bench.timeouts, 1);
        rig.ExpectEnded(true);
    }
}

TEST(LinkEngine, DefectiveDataFramesAreIgnoredAndTheBlockAskedAgain)
{
    // Byte 20 is the low byte of the sum of bytes 1 to 19; recomputing it leaves only the changed
    // field wrong.
    const auto reSum = [](Bytes& f) {
        f[20] = static_cast<std::uint8_t>(std::accumulate(f.begin() + 1, f.begin() + 20, 0) & 0xFF);
    };
    struct Case {
        const char* name;
        std::function<void(Bytes&)> spoil;
    };
    const Case cases[] = {
        {"checksum", [](Bytes& f) { f[20] ^= 0x01; }},
        {"no trailing 06", [](Bytes& f) { f[21] = 0x07; }},
        {"another address", [&](Bytes& f) { f[2] = 0x30; reSum(f); }},
        {"another length", [&](Bytes& f) { f[3] = 0x0F; reSum(f); }},
        {"not a data frame", [&](Bytes& f) { f[0] = 'R'; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        FillPattern(rig.radio, 0, 0x12F0);
        rig.OnRequest("R 0120", [&](std::vector<Bytes>& r) {
            ASSERT_EQ(r.size(), 1u);
            ASSERT_EQ(r[0].size(), 22u);
            c.spoil(r[0]);
        });
        rig.Run(Session::Read);
        // A spoiled frame is dropped, its wait runs out once, and the second request for the block
        // gets a good frame.
        EXPECT_EQ(std::count(rig.radio.Requests().begin(), rig.radio.Requests().end(), "R 0120"), 2);
        EXPECT_EQ(rig.bench.timeouts, 1);
        EXPECT_TRUE(rig.ImageMatchesRadio());
        rig.ExpectEnded(true);
    }
    {
        SCOPED_TRACE("bad checksums from the radio, on every block up to their budget");
        kv::SimRadioConfig config;
        // Three blocks, the first and last among them, get bad checksums, and the session takes
        // exactly three timeouts.
        config.BadChecksumBlocks = {0x0000, 0x0500, kLastBlock};
        Rig rig(config);
        FillPattern(rig.radio, 0, 0x12F0);
        rig.Run(Session::Read);
        EXPECT_EQ(rig.bench.timeouts, 3);
        EXPECT_TRUE(rig.ImageMatchesRadio());
        rig.ExpectEnded(true);
    }
}

// A write reports success only when every block is known written. The faults
// below once ended with 9010 while a block still held its old content.
TEST(LinkEngine, DoubtfulAcknowledgementsAreResolvedByReadingBack)
{
    // Two separate receive events of one 06 each, in place of the single acknowledgement.
    const auto splitDuplicate = [](std::vector<Bytes>& r) { r = {Bytes{0x06}, Bytes{0x06}}; };
    struct Case {
        const char* name;
        std::set<int> late, duplicate, repeat;
        const char* splitDuplicateOf;  // its acknowledgement arrives twice, in two receive events
        Requests within;               // a stretch the requests must contain
    };
    // late delays a block's acknowledgement, duplicate sends its 06 twice, and repeat answers the
    // block with 0A. within is a run of requests that must appear in sequence. In the last two
    // cases, a doubt on block 0x12F0 is settled by reading back from 0x11F0, sixteen blocks
    // earlier.
    const Case cases[] = {
        {"late acknowledgement of 0x0000, then 0A to 0x0030", {0x0000}, {}, {0x0030}, nullptr,
         {"W 0030", "R 0010", "R 0020", "R 0030", "W 0030", "R 0030", "W 0040"}},
        {"duplicated 06 of 0x0050, then 0A to 0x0060", {}, {0x0050}, {0x0060}, nullptr,
         {"W 0050", "R 0000"}},
        {"a 0A alone: the block is read back and rewritten", {}, {}, {0x0120}, nullptr,
         {"W 0120", "R 0020"}},
        {"duplicate of 0x0050 in a separate event, then 0A to 0x0060", {}, {}, {0x0060}, "W 0050",
         {"W 0070", "R 0000"}},
        {"duplicate of the last block in a separate event", {}, {}, {}, "W 12F0", {"R 12F0", "R 11F0"}},
        {"late acknowledgement of the last block", {0x12F0}, {}, {}, nullptr, {"W 12F0", "R 11F0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kv::SimRadioConfig config;
        config.LateReplyBlocks = c.late;
        config.DuplicateAckBlocks = c.duplicate;
        config.RepeatBlocks = c.repeat;
        Rig rig(config);
        FillPattern(rig.radio, 0, 0x12F0);  // old content that differs from what is written
        if (c.splitDuplicateOf) rig.OnRequest(c.splitDuplicateOf, splitDuplicate);

        rig.Run(Session::Write);

        EXPECT_EQ(rig.bench.prompt.ids, (std::vector<int>{9005, 9010}));
        EXPECT_TRUE(rig.ImageMatchesRadio());
        const Requests& r = rig.radio.Requests();
        // std::search finds within only as a contiguous run, so the read-back and the rewrite must
        // come in exactly that order.
        EXPECT_NE(std::search(r.begin(), r.end(), c.within.begin(), c.within.end()), r.end());
        EXPECT_TRUE(rig.radio.Violations().empty());
        rig.ExpectEnded(true);
    }
}

TEST(LinkEngine, ABlockThatCannotBeConfirmedFailsTheWrite)
{
    kv::SimRadioConfig config;
    config.RepeatBlocks = {0x0120};
    Rig rig(config);
    FillPattern(rig.radio, 0, 0x12F0);
    rig.Mute("R 0120");  // never read back: its state stays unknown

    rig.Run(Session::Write, {PromptAnswer::Cancel});

    // With the block unconfirmed, the write ends with 9008 instead of 9010, and Cancel ends the
    // session.
    EXPECT_EQ(rig.bench.prompt.ids, (std::vector<int>{9005, 9008}));
    const Requests& r = rig.radio.Requests();
    EXPECT_EQ(std::count(r.begin(), r.end(), "R 0120"), 4);  // the first try and its budget of three
    EXPECT_EQ(r.back(), "END");
    rig.ExpectEnded(false);
}

TEST(LinkEngine, RepliesNotAwaitedAreIgnored)
{
    {
        SCOPED_TRACE("0A in a read");
        Rig rig;
        // A 0A in reply to END is not awaited in a read, so END is not sent again and the read
        // still succeeds.
        rig.OnRequest("END", [](std::vector<Bytes>& r) { r = {Bytes{0x0A}}; });
        rig.Run(Session::Read);
        EXPECT_EQ(std::count(rig.radio.Requests().begin(), rig.radio.Requests().end(), "END"), 1);
        EXPECT_EQ(rig.bench.prompt.ids, (std::vector<int>{9004, 9009}));
        rig.ExpectEnded(true);
    }
    {
        SCOPED_TRACE("the test-data block again while block 0 is awaited");
        Rig rig;
        rig.Ctx().Doc.Factory.TestMode = true;
        FillPattern(rig.radio, 0, 0x12F0);
        Bytes testData;
        rig.OnRequest("R 1FF0", [&](std::vector<Bytes>& r) { testData = r.at(0); });
        // The copied test-data reply arrives ahead of block 0's reply; it must not be taken for
        // block 0 and must not bring another request.
        rig.OnRequest("R 0000", [&](std::vector<Bytes>& r) { r.insert(r.begin(), testData); });
        rig.Run(Session::Read);
        EXPECT_EQ(rig.radio.Requests(), Cat({kUpToPassword, {"R 1FF0"}, Blocks('R', 0, kLastBlock), kEnd}));
        EXPECT_TRUE(rig.ImageMatchesRadio());
        rig.ExpectEnded(true);
    }
}

// ---- password -------------------------------------------------------------------

TEST(LinkEngine, PasswordCheck)
{
    constexpr std::uint8_t FF = 0xFF;
    using Answer = std::optional<std::string>;
    struct Case {
        const char* name;
        std::array<std::uint8_t, 4> radioPassword;
        std::string password;        // entered before the session
        std::vector<Answer> dialog;  // nullopt: Cancel
        int asked;
        bool success;
        std::string passwordAfter;
    };
    // The radio's four bytes end at the first FF or 00, trailing blanks are dropped, and what
    // remains must equal the entered password, case included. A mismatch opens the password dialog
    // once and its answer becomes the password, while Cancel keeps the old password to be checked
    // again.
    const Case cases[] = {
        {"none: FF FF FF FF", {FF, FF, FF, FF}, "1234", {}, 0, true, "1234"},
        {"none: 00 00 00 00", {0, 0, 0, 0}, "1234", {}, 0, true, "1234"},
        {"two characters then FF FF", {'A', 'B', FF, FF}, "AB", {}, 0, true, "AB"},
        {"two characters then 00: the rest is not read", {'A', 'B', 0, 'C'}, "AB", {}, 0, true, "AB"},
        {"trailing blanks do not count", {'A', 'B', ' ', ' '}, "AB", {}, 0, true, "AB"},
        {"a longer password differs", {'A', 'B', FF, FF}, "ABC", {"AB"}, 1, true, "AB"},
        {"letter case differs, corrected in the dialog", {'a', 'b', FF, FF}, "AB", {"ab"}, 1, true, "ab"},
        {"wrong after the dialog", {'1', '2', '3', '4'}, "", {"9999"}, 1, false, "9999"},
        {"Cancel checks the previous password again", {'1', '2', '3', '4'}, "12", {Answer{}}, 1, false, "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        SetPasswordBytes(rig.radio, c.radioPassword);
        rig.Ctx().Link.Password = c.password;
        rig.bench.ui.passwords.assign(c.dialog.begin(), c.dialog.end());
        rig.Run(Session::Read);
        EXPECT_EQ(rig.bench.ui.passwordAsked, c.asked);
        EXPECT_EQ(rig.Ctx().Link.Password, c.passwordAfter);
        if (c.success) {
            EXPECT_EQ(rig.bench.prompt.ids, (std::vector<int>{9004, 9009}));
        } else {
            // A failed check shows a prompt with id 0 that carries kPasswordFailureText, and the
            // session sends only END after the password block.
            EXPECT_EQ(rig.bench.prompt.ids, (std::vector<int>{9004, 0}));
            EXPECT_EQ(rig.bench.prompt.messages.back().text, kv::kPasswordFailureText);
            EXPECT_EQ(rig.radio.Requests(), Cat({kUpToPassword, kEnd}));
        }
        rig.ExpectEnded(c.success);
    }
}

TEST(LinkEngine, PasswordEnteredIsKeptForTheNextSession)
{
    Rig rig;
    rig.radio.SetPassword("1234");
    rig.bench.ui.passwords = {std::string("1234")};
    rig.Run(Session::Write);
    rig.Run(Session::Read);
    // The password entered during the write matches again on the read, so the dialog opens only
    // once.
    EXPECT_EQ(rig.bench.ui.passwordAsked, 1);
    EXPECT_EQ(rig.bench.ui.results, (std::vector<bool>{true, true}));
}

// ---- compatibility of the radio ---------------------------------------------------

TEST(LinkEngine, RadioModelCheck)
{
    using A = PromptAnswer;
    struct Case {
        const char* name;
        Session session;
        bool testMode;
        std::string docModel;
        int docBand;
        std::string radioModel;
        int radioBand;
        std::string firmware;
        std::vector<PromptAnswer> answers;
        std::vector<int> ids;  // after the confirmation
        bool success;
    };
    // A read accepts a radio of the same family and ignores the band, while a write outside test
    // mode needs the exact model. A band of the same group asks 9014, while another group or band
    // 32 fails with 9030, and unpaired firmware asks 9062. When several things differ, the model
    // is reported before the firmware and the firmware before the band.
    const Case cases[] = {
        {"read: an RV450 radio into an RV450M document", Session::Read, false, "RV450M", 1, "RV450", 1, "0595", {},
         {9009}, true},
        {"read: the band is not checked", Session::Read, false, "RV450M", 1, "RV450M", 8, "0595", {}, {9009}, true},
        {"read: a model of another family", Session::Read, false, "RV450M", 1, "RV999", 1, "0595", {}, {9012},
         false},
        {"read: RV450 with firmware not paired asks the version question", Session::Read, false, "RV450M", 1, "RV450",
         1, "0600", {A::No}, {9062}, false},
        {"write: RV450M document into RV450", Session::Write, false, "RV450M", 1, "RV450", 1, "0595", {}, {9012},
         false},
        {"write: RV450 document into RV450M", Session::Write, false, "RV450", 1, "RV450M", 1, "0595", {}, {9012},
         false},
        {"write in test mode: RV450M document into RV450", Session::Write, true, "RV450M", 1, "RV450", 1, "0595", {},
         {9010}, true},
        {"write in test mode: RV450 document into RV450M", Session::Write, true, "RV450", 1, "RV450M", 1, "0595", {},
         {9010}, true},
        {"write in test mode: a model of another family", Session::Write, true, "RV450M", 1, "RV999", 1, "0595", {},
         {9012}, false},
        {"write: another band of the group, OK", Session::Write, false, "RV450M", 0, "RV450M", 3, "0595", {A::Ok},
         {9014, 9010}, true},
        {"write: another band of the group, Cancel", Session::Write, false, "RV450M", 0, "RV450M", 3, "0595",
         {A::Cancel}, {9014}, false},
        {"write: another band group", Session::Write, false, "RV450M", 0, "RV450M", 8, "0595", {}, {9030}, false},
        {"write: band 32 never passes a difference", Session::Write, false, "RV450M", 32, "RV450M", 33, "0595", {},
         {9030}, false},
        {"write: firmware not paired, No", Session::Write, false, "RV450M", 1, "RV450M", 1, "0600", {A::No}, {9062},
         false},
        {"write: model and band differ, the model is told", Session::Write, false, "RV450M", 0, "RV450", 8, "0595",
         {}, {9012}, false},
        {"write: firmware and band differ, the firmware is told", Session::Write, false, "RV450M", 0, "RV450M", 3,
         "0600", {A::No}, {9062}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.Ctx().Doc.Factory.TestMode = c.testMode;
        rig.SetDocument(c.docModel, c.docBand);
        rig.radio.SetModel(c.radioModel);
        rig.radio.SetBand(static_cast<std::uint8_t>(c.radioBand));
        rig.radio.SetFirmware(c.firmware);
        rig.Run(c.session, c.answers);
        const int confirmation = c.session == Session::Read ? 9004 : 9005;
        EXPECT_EQ(rig.bench.prompt.ids, Concat({confirmation}, c.ids));
        const Requests& requests = rig.radio.Requests();
        if (!c.success) {
            // A refused session never gets past the password block: END follows it directly.
            EXPECT_EQ(requests, Cat({kUpToPassword, kEnd}));
        }
        rig.ExpectEnded(c.success);
        if (c.success && c.session == Session::Read) {
            // CompleteRead takes the radio's model into the document and names the document
            // new.dat.
            rig.Engine().CompleteRead();
            EXPECT_EQ(kv::StripText(rig.Ctx().Doc.Model.ModelCode), c.radioModel);
            EXPECT_EQ(rig.Ctx().Doc.FileName, "new.dat");
        }
    }
}

TEST(LinkEngine, RadioRefusingWrites)
{
    struct Case {
        std::uint8_t flags;
        Session session;
        std::vector<int> ids;
        bool success;
    };
    // Bit 0x08 refuses a write with 9031 and bit 0x04 with 9032. With both set, 9031 is shown, and
    // a read ignores both bits.
    const Case cases[] = {
        {0x08, Session::Write, {9005, 9031}, false},
        {0x04, Session::Write, {9005, 9032}, false},
        {0x0C, Session::Write, {9005, 9031}, false},
        {0x0C, Session::Read, {9004, 9009}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << int(c.flags) << (c.session == Session::Read ? " read" : " write"));
        Rig rig;
        rig.radio.SetCapabilities(c.flags);
        rig.Run(c.session);
        EXPECT_EQ(rig.bench.prompt.ids, c.ids);
        if (!c.success) {
            // The refusal comes after the identification and before the password block.
            EXPECT_EQ(rig.radio.Requests(), Cat({kHandshake, kEnd}));
        }
        rig.ExpectEnded(c.success);
    }
}

// ---- automatic port search --------------------------------------------------------

std::vector<std::tuple<int, int, int>> Opened(const Rig& rig, std::size_t from = 0)
{
    // Port, handshaking and stop bits of each open from index from on; the tests pass 2 to skip
    // the configured port's two opens.
    std::vector<std::tuple<int, int, int>> r;
    for (std::size_t i = from; i < rig.bench.port.opened.size(); ++i) {
        const auto& s = rig.bench.port.opened[i];
        r.emplace_back(s.Port, s.Handshaking, s.StopBits);
    }
    return r;
}

std::vector<std::tuple<int, int, int>> SearchOrder(int port, int settings)
{
    std::vector<std::tuple<int, int, int>> r;
    // Handshaking cycles from 0 to 3 and the stop bits go 1 then 2, which gives 8 settings per
    // port. (2, 1) is the third setting, hence SearchOrder(2, 3) when port 2 needs it.
    for (int i = 0; i < settings; ++i) r.emplace_back(port, i % 4, 1 + i / 4);
    return r;
}

TEST(LinkEngine, SearchFindsTheRadioOnTheSecondPort)
{
    Rig rig;
    rig.bench.port.lines[1].radio = nullptr;
    rig.bench.port.lines[2].radio = &rig.radio;
    // The radio on port 2 answers only with handshaking 2 and one stop bit.
    rig.bench.port.lines[2].needs = std::make_pair(2, 1);

    rig.Run(Session::Read);

    // Two opens on the configured port (the test and the transfer), then the search.
    EXPECT_EQ(Opened(rig, 2), Concat(SearchOrder(1, 8), SearchOrder(2, 3)));
    EXPECT_EQ(SetupValue(rig, "comPort"), "2");
    EXPECT_EQ(SetupValue(rig, "Handshaking"), "2");
    EXPECT_EQ(SetupValue(rig, "StopBit"), "1");
    EXPECT_EQ(rig.Ctx().Setup.comPort, 2);
    EXPECT_EQ(rig.bench.ui.savedPorts, std::vector<int>{2});
    // The read goes on from the identification found by the search.
    EXPECT_EQ(rig.radio.Requests(), Cat({kUpToPassword, Blocks('R', 0, kLastBlock), kEnd}));
    // The progress caption changes from the search text to Reading once the radio is found.
    EXPECT_EQ(rig.bench.ui.captions,
              (std::vector<std::string>{kv::SearchCaption(rig.Ctx().Lang.Number), "Reading"}));
    EXPECT_EQ(rig.bench.prompt.ids, (std::vector<int>{9004, 9009}));
    rig.ExpectEnded(true);
}

TEST(LinkEngine, SearchRestartsOnTheFirstRadioOfAnotherModelAtTheEnd)
{
    Rig rig;
    rig.radio.SetModel("RV450");
    // Port 1's radio answers only at setting (1, 2), the sixth, and port 2's radio answers at any
    // setting. Both are RV450, which is not the document's model.
    rig.bench.port.lines[1].needs = std::make_pair(1, 2);
    kv::SimRadioConfig otherModel;
    otherModel.ModelCode = "RV450";
    kv::SimulatedRadio second(otherModel);
    rig.bench.port.lines[2].radio = &second;
    const kv::SimMemory before = rig.radio.Memory();

    rig.Run(Session::Write);

    // Every setting is tried, then the session starts again on the first candidate.
    EXPECT_EQ(Opened(rig, 2), Concat(Concat(SearchOrder(1, 8), SearchOrder(2, 8)), {{1, 1, 2}}));
    // The second radio hears a handshake at each of its 8 settings but never a password request.
    EXPECT_EQ(second.Requests(), Times(kHandshake, 8));
    EXPECT_EQ(SetupValue(rig, "comPort"), "1");
    EXPECT_EQ(SetupValue(rig, "Handshaking"), "1");
    EXPECT_EQ(SetupValue(rig, "StopBit"), "2");
    EXPECT_EQ(rig.radio.Requests(), Cat({kHandshake, kUpToPassword, kEnd}));
    EXPECT_EQ(rig.bench.prompt.ids, (std::vector<int>{9005, 9012}));
    // The write ends on 9012 and changes nothing in the radio.
    EXPECT_EQ(rig.radio.Memory(), before);
    rig.ExpectEnded(false);
}

TEST(LinkEngine, SearchSkipsAPortThatCannotBeOpened)
{
    Rig rig;
    rig.bench.port.lines[1].radio = nullptr;
    // A port that cannot be opened leaves no entry in the opened list, so the search goes from
    // port 1 straight to port 3.
    rig.bench.port.lines[2].openable = false;
    rig.bench.port.lines[3].radio = &rig.radio;

    rig.Run(Session::Read);

    EXPECT_EQ(Opened(rig, 2), Concat(SearchOrder(1, 8), SearchOrder(3, 1)));
    EXPECT_EQ(SetupValue(rig, "comPort"), "3");
    rig.ExpectEnded(true);
}

TEST(LinkEngine, SearchWithoutPortsReopensTheConfiguredPortForTheRetry)
{
    kv::SimRadioConfig config;
    config.DropFirstReplies = 6;  // every program-mode request before the prompt
    Rig rig(config);
    // With port 1 unlisted, the search has no port to try. After OK the configured port is
    // reopened, the seventh PROGRAM is answered, and no port is saved.
    rig.bench.port.lines[1].listed = false;

    rig.Run(Session::Read, {PromptAnswer::Ok});

    EXPECT_EQ(rig.radio.Requests(), Cat({Requests(7, "PROGRAM"), {"02", "R 1420"}, Blocks('R', 0, kLastBlock), kEnd}));
    EXPECT_EQ(rig.bench.ui.captions,
              (std::vector<std::string>{kv::SearchCaption(rig.Ctx().Lang.Number), "Reading"}));
    EXPECT_EQ(rig.bench.prompt.ids, (std::vector<int>{9004, 9008, 9009}));
    EXPECT_TRUE(rig.bench.ui.savedPorts.empty());
    rig.ExpectEnded(true);
}

TEST(LinkEngine, SessionEndedDuringTheSearchClosesTheProgress)
{
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "port lost" : "Cancel");
        Rig rig;
        rig.bench.port.lines[1].radio = nullptr;
        rig.Start(Session::Read);
        // Runs until the search has set its caption, so the session ends in the middle of the
        // search.
        rig.bench.RunUntil([&] { return !rig.bench.ui.captions.empty(); });
        ASSERT_TRUE(rig.Engine().Active());

        if (lost) {
            // The port is marked closed before OnPortLost is called, as a vanished device would
            // leave it.
            rig.bench.port.open = false;
            rig.Engine().OnPortLost();
        } else {
            rig.Engine().Cancel();
        }

        EXPECT_EQ(rig.bench.prompt.ids, lost ? (std::vector<int>{9004, 9003}) : std::vector<int>{9004});
        EXPECT_TRUE(rig.bench.ui.savedPorts.empty());
        rig.ExpectEnded(false);
    }
}

// ---- factory test mode ----------------------------------------------------------

TEST(LinkEngine, TestModeReadTakesTheTestDataFirst)
{
    Rig rig;
    rig.Ctx().Doc.Factory.TestMode = true;
    // The test-data block at 0x1FF0 is given the bytes 1 to 16.
    std::iota(rig.radio.Memory().begin() + 0x1FF0, rig.radio.Memory().begin() + 0x2000, std::uint8_t{1});

    rig.Run(Session::Read);

    EXPECT_EQ(rig.radio.Requests(), Cat({kUpToPassword, {"R 1FF0"}, Blocks('R', 0, kLastBlock), kEnd}));
    const auto& testData = rig.Ctx().Doc.Factory.TestData;
    EXPECT_TRUE(std::equal(testData.begin(), testData.end(), rig.radio.Memory().begin() + 0x1FF0));
    // The test-data block does not move the progress, which still runs from 0 to 100 once.
    EXPECT_EQ(rig.bench.ui.progress, Percents(0, 100));
    rig.ExpectEnded(true);
}

// The password block arrives a second time while the test-data block's 06 is awaited, and
// that 06 comes late. Once a resend trusted the late 06, every later 06 was taken for the
// block after its own, and a block the radio never heard was reported written.
TEST(LinkEngine, TestModeWriteReadsTheTestDataBackAfterADoubtfulAnswer)
{
    kv::SimRadioConfig config;
    config.LateReplyBlocks = {0x1FF0};
    Rig rig(config);
    rig.Ctx().Doc.Factory.TestMode = true;
    FillPattern(rig.radio, 0, 0x12F0);
    // The password block's reply is sent twice, so a second copy arrives while the test-data
    // block's 06 is awaited.
    rig.OnRequest("R 1420", [](std::vector<Bytes>& r) { r.push_back(r.at(0)); });
    const kv::SimMemory old = rig.radio.Memory();
    rig.OnRequest("W 0040", [&](std::vector<Bytes>& r) {  // lost on the way: not stored, not answered
        std::copy(old.begin() + 0x40, old.begin() + 0x50, rig.radio.Memory().begin() + 0x40);
        r.clear();
    });

    rig.Run(Session::Write);

    const Requests& r = rig.radio.Requests();
    // The doubt is settled by reading the test-data block back.
    EXPECT_NE(std::find(r.begin(), r.end(), "R 1FF0"), r.end());
    EXPECT_TRUE(rig.ImageMatchesRadio());
    EXPECT_EQ(rig.bench.prompt.ids, (std::vector<int>{9005, 9010}));
    rig.ExpectEnded(true);
}

TEST(LinkEngine, TestModeWriteSendsTheTestDataFirstAndKeepsTheDocumentsModel)
{
    kv::SimRadioConfig config;
    config.ModelCode = "RV450";
    config.RepeatBlocks = {0x1FF0};  // the radio asks for the test-data block again: read back, then resent
    Rig rig(config);
    auto& factory = rig.Ctx().Doc.Factory;
    factory.TestMode = true;
    std::iota(factory.TestData.begin(), factory.TestData.end(), std::uint8_t{1});

    rig.Run(Session::Write);

    EXPECT_EQ(rig.radio.Requests(),
              Cat({kUpToPassword, {"W 1FF0", "R 1FF0", "W 1FF0"}, Blocks('W', 0, kLastBlock), kSyncProbe, kEnd}));
    const auto* written = rig.radio.Memory().data() + 0x1FF0;
    EXPECT_EQ(Bytes(written, written + 16),
              (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0xA5}));
    EXPECT_EQ(factory.TestData[15], 0xA5);
    const auto* model = rig.radio.Memory().data() + 0x12F0;
    EXPECT_EQ(Bytes(model, model + 7), (Bytes{'R', 'V', '4', '5', '0', 'M', 0}));  // the document's
    const auto* firmware = rig.radio.Memory().data() + 0x12F8;
    EXPECT_EQ(Bytes(firmware, firmware + 4), (Bytes{'0', '5', '9', '5'}));  // the radio's own
    EXPECT_EQ(rig.bench.ui.progress, Percents(0, 100));
    rig.ExpectEnded(true);
}

}  // namespace

namespace {

TEST(LinkEngine, RadioFoundBySearchStillRefusesAWrite)
{
    Rig rig;
    // A refusing radio found by the search is refused just as it would be on the configured port.
    rig.radio.SetCapabilities(0x08);
    rig.bench.port.lines[1].radio = nullptr;
    rig.bench.port.lines[2].radio = &rig.radio;
    const kv::SimMemory before = rig.radio.Memory();

    rig.Run(Session::Write);

    EXPECT_EQ(rig.bench.prompt.ids, (std::vector<int>{9005, 9031}));
    EXPECT_EQ(rig.radio.Memory(), before);
    rig.ExpectEnded(false);
}

// The device goes away while the failure prompt is open: the session ends
// once, nothing more is sent, and a Retry learns that the port is gone (9003).
TEST(LinkEngine, PortLostWhileABoxIsOpenEndsTheSessionOnce)
{
    const struct {
        PromptAnswer answer;
        std::vector<int> ids;
    } cases[] = {{PromptAnswer::Ok, {9004, 9008, 9003}}, {PromptAnswer::Cancel, {9004, 9008}}};
    for (const auto& c : cases) {
        Rig rig;
        rig.Mute("R 0020");
        std::size_t sentBefore = 0;
        // The port goes away while the failure box is showing, and OnPortLost is called from
        // inside that box.
        rig.bench.prompt.onShow = [&](const kv::PromptMessage& m) {
            if (m.textId != 9008) return;
            rig.bench.port.open = false;
            sentBefore = rig.bench.port.written.size();
            rig.Engine().OnPortLost();
        };
        rig.Run(Session::Read, {c.answer});

        EXPECT_EQ(rig.bench.prompt.ids, c.ids);
        EXPECT_EQ(rig.bench.ui.results, std::vector<bool>{false});
        // Nothing more is written after the loss, whichever answer closes the box.
        EXPECT_EQ(rig.bench.port.written.size(), sentBefore);
        EXPECT_FALSE(rig.Engine().Active());
    }
}

}  // namespace
