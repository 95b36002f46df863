// How long the channel table takes to fill and refill all 129 rows with a full
// channel plan (offscreen): the work behind every document change a user sees.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench_support.h"
#include "document/Codecs.h"
#include "ui/channels/ChannelViews.h"
#include "ui/channels/frmCommChInfo.h"

namespace {

// A host whose callbacks do nothing, so the channel table can run without a main window.
class NoHost : public kv::ui::ChannelHost {
public:
    void ShowCHInfo(bool) override {}
    void UpdateChannelEditCommands(int) override {}
    void ShowHelp(int) override {}
    QMenu* ChannelEditMenu() override { return nullptr; }
    void OpenDetailEditor() override {}
    void CloseDetailEditor() override {}
};

// Gives the mean wall time of one call in milliseconds over runs calls, which must not be zero.
template <class F>
double MillisecondsPerRun(int runs, F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / runs;
}

}  // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is set only if the caller chose none, and it must be set before
    // QApplication is built.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    kvbench::BenchStage stage("gridbench");
    auto ctx = stage.StartUp();
    // A full plan: 128 channels with offsets, tones and names, and the VFO.
    kv::RadioDataRec& doc = ctx->Doc.RadioData;
    // Channels 2 to 128 are appended, each 12.5 kHz apart; for example, n = 2 gives 430.025.
    for (int n = 2; n <= 128; ++n) {
        kv::AppendChannel(doc, ctx->Doc.Model, stage.Views(), n, kv::FormatFreq(430.0 + n * 0.0125));
        // The channel just appended is the last one held, at ChCount - 1.
        kv::ChInfoRec& ch = doc.Channels[doc.ChCount - 1];
        ch.ShiftDir = 2;
        ch.Offset = "0500000";
        // Taking n modulo 283 keeps the tone value between 0 and 282.
        ch.RxTone = ch.TxTone = static_cast<kv::Integer>(n % 283);
        ch.ChName = "CH" + std::to_string(n);
    }

    kv::ui::ChannelHub hub;
    NoHost host;
    hub.host = &host;
    // Each run builds, shows and destroys a new table, so construction is part of the time.
    const double open = MillisecondsPerRun(20, [&] {
        kv::ui::frmCommChInfo table(*ctx, hub);
        table.show();
        // Processing events lets pending layout and paint work run inside the timed section.
        QApplication::processEvents();
    });
    kv::ui::frmCommChInfo table(*ctx, hub);
    table.show();
    QApplication::processEvents();
    const double refill = MillisecondsPerRun(200, [&] {
        table.reShowAllGrid();
        QApplication::processEvents();
    });
    // No events are processed here, so only the row fill itself is timed.
    const double row = MillisecondsPerRun(2000, [&] { table.reShowGrid(64); });
    const double offset = MillisecondsPerRun(200, [&] { table.ReShowAllTxFre(true); });

    // The count printed is the number of channels the document actually holds.
    std::printf("channel table, %d entries\n", static_cast<int>(doc.ChCount));
    std::printf("  open and fill          %8.3f ms\n", open);
    std::printf("  refill all rows        %8.3f ms\n", refill);
    std::printf("  refill one row         %8.3f ms\n", row);
    std::printf("  transmit column redraw %8.3f ms\n", offset);
    return 0;
}
