// What the link does with the run's settings and files: the port setting a
// search finds, the hand-over to another program version and which checks
// name another model.
#include <gtest/gtest.h>

#include "link/LinkEngine.h"
#include "link/SimulatedRadio.h"
#include "platform/IniFile.h"
#include "unit/FaultyFileOps.h"
#include "unit/LinkTestSupport.h"

namespace {

using kv::PromptAnswer;

// Records each program start and counts exit requests, so a test can see whether a hand-over
// launched another program and asked to quit; StartProgram always reports success.
class FakeProcess : public kv::ProcessControl {
public:
    bool StartProgram(const std::string& program, const std::vector<std::string>&) override
    {
        started.push_back(program);
        return true;
    }
    void ExitNow() override { ++exits; }
    std::vector<std::string> started;
    int exits = 0;
};

struct Bench {
    explicit Bench(kv::SimRadioConfig config = {}) : radio(std::move(config)) { bench.port.lines[1].radio = &radio; }
    // The prompt answers are queued before the start member is called on the bench's engine, and
    // each prompt takes the next one in order; bench.Run then drives the run until it is done.
    void Run(void (kv::LinkEngine::*start)(), std::vector<PromptAnswer> answers)
    {
        bench.prompt.answers.assign(answers.begin(), answers.end());
        ((*bench.engine).*start)();
        bench.Run();
    }
    kv::AppContext& Ctx() { return bench.Ctx(); }

    kv::SimulatedRadio radio;
    kvtest::LinkBench bench;
};

TEST(LinkSettings, PortFoundBySearchIsKeptThroughTheRunsFileSystemUnlessTheRunWritesNoSettings)
{
    // The same run is done once with settings writes enabled and once with no writes, and both
    // passes must keep the found port.
    for (const auto writes : {kv::SettingsWrites::Write, kv::SettingsWrites::None}) {
        const bool write = writes == kv::SettingsWrites::Write;
        SCOPED_TRACE(write ? "writes fail" : "no writes");
        Bench b;
        b.bench.port.lines[1].radio = nullptr;
        b.bench.port.lines[2].radio = &b.radio;
        kvtest::FaultyFileOps ops;
        // Every rename through this file system is refused, so a settings save made through the
        // run's Files fails.
        ops.fault = kvtest::FileFault::RenameRefused;
        kv::FileSystem failing(ops);
        b.Ctx().Files = &failing;
        b.Ctx().Writes = writes;
        // This snapshot of the setup file on disk must match after the run in both passes.
        const std::string setup = b.bench.dir.Read("language/mysetup.ini");

        b.Run(&kv::LinkEngine::ReadFromRadio, {PromptAnswer::Ok});

        EXPECT_EQ(b.Ctx().Setup.comPort, 2);          // used for this run
        // Faults are hit only in the Write pass; with None, nothing reaches the faulty file
        // operations.
        EXPECT_EQ(ops.faultsHit > 0, write);          // a write went through the seam and failed there
        EXPECT_EQ(b.bench.dir.Read("language/mysetup.ini"), setup);
        // The failed save does not fail the read itself.
        EXPECT_EQ(b.bench.ui.results, std::vector<bool>{true});
    }
}

TEST(LinkSettings, FirmwareHandOverAsksBeforeLeaving)
{
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "leaves" : "stays");
        kv::SimRadioConfig config;
        config.Firmware = "0600";
        Bench b(config);
        // The version list gets an entry with the radio's firmware 0600, which sets up the
        // hand-over path for this read.
        b.Ctx().Versions.Firm.push_back({"V210", "0600"});
        FakeProcess process;
        b.Ctx().Process = &process;
        int asked = 0;
        // The callback runs before any program is started, and its return value decides whether
        // the hand-over goes ahead.
        b.Ctx().BeforeHandOver = [&](const std::string& keepFile) {
            ++asked;
            EXPECT_EQ(keepFile, "");
            EXPECT_EQ(process.started.size(), 0u);
            return leave;
        };

        // Ok confirms the read and Yes answers the following prompt, 9062.
        b.Run(&kv::LinkEngine::ReadFromRadio, {PromptAnswer::Ok, PromptAnswer::Yes});

        EXPECT_EQ(asked, 1);
        EXPECT_EQ(b.bench.prompt.ids, (std::vector<int>{kv::kMsgConfirmRead, 9062}));
        // A program is started and an exit is requested only when the callback agreed to leave.
        EXPECT_EQ(process.started.size(), leave ? 1u : 0u);
        EXPECT_EQ(process.exits, leave ? 1 : 0);
        // The read reports failure whether or not the hand-over went ahead.
        EXPECT_EQ(b.bench.ui.results, std::vector<bool>{false});
    }
}

// Another model is named only when the model test itself fails; another
// check failing for a radio of another model gives that check's message.
TEST(LinkSettings, OtherModelMessageOnlyWhenTheModelTestFails)
{
    // Each case gives the engine action, the radio's firmware and band, whether the document is in
    // factory test mode, and the prompt ids expected in order.
    const struct {
        const char* name;
        void (kv::LinkEngine::*start)();
        std::string firmware;
        int band;
        bool factory;
        std::vector<int> ids;
    } cases[] = {
        {"write, model test fails", &kv::LinkEngine::WriteToRadio, "0595", 1, false,
         {kv::kMsgConfirmWrite, kv::kMsgOtherModel}},
        {"read, firmware not paired", &kv::LinkEngine::ReadFromRadio, "0600", 1, false,
         {kv::kMsgConfirmRead, 9062}},
        {"factory write, band differs", &kv::LinkEngine::WriteToRadio, "0595", 2, true,
         {kv::kMsgConfirmWrite, kv::kMsgBandDiffers}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kv::SimRadioConfig config;
        config.ModelCode = "RV450";  // the document is for the RV450M
        config.Firmware = c.firmware;
        config.BandCode = static_cast<std::uint8_t>(c.band);
        Bench b(config);
        b.Ctx().Doc.Factory.TestMode = c.factory;
        // This snapshot shows that even the write cases stop before the radio's memory is changed.
        const kv::SimMemory before = b.radio.Memory();

        b.Run(c.start, {PromptAnswer::Ok, PromptAnswer::No, PromptAnswer::Cancel});

        EXPECT_EQ(b.bench.prompt.ids, c.ids);
        EXPECT_EQ(b.radio.Memory(), before);
        EXPECT_EQ(b.bench.ui.results, std::vector<bool>{false});
    }
}

}  // namespace
