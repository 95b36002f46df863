// The same plan written by a fleet write into 1 and into 8 kvradiosim radios
// with 9600-baud line timing, through the real serial port code, all in one
// event loop. Prints both times and their ratio: with the sessions truly side
// by side, eight radios take about the time of one.
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "bench_support.h"
#include "document/Bands.h"
#include "platform/qt/QtSerialPort.h"
#include "session/FleetWriter.h"

namespace {

class BenchPlatform : public kv::FleetPlatform {
public:
    BenchPlatform(std::string mysetup, std::vector<std::string> devices)
        : mysetup_(std::move(mysetup)), devices_(std::move(devices)) {}
    std::unique_ptr<kv::SerialPort> MakePort(std::size_t index) override
    {
        auto port = std::make_unique<kv::QtSerialPort>(mysetup_);
        port->SetDeviceOverride(devices_[index], static_cast<int>(index) + 1);
        return port;
    }
    std::unique_ptr<kv::OneShotTimer> MakeTimer() override { return std::make_unique<kv::QtOneShotTimer>(); }

private:
    std::string mysetup_;
    std::vector<std::string> devices_;
};

class QuitWhenDone : public kv::FleetListener {
public:
    void Message(std::size_t, int number, const std::string& text) override
    {
        std::cerr << "radio " << number << ": " << text << "\n";
    }
    void Finished() override { QCoreApplication::quit(); }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    kvbench::BenchStage stage("fleetbench");

    constexpr int kRadios = 8;
    std::vector<std::string> devices;
    int status = 0;
    for (int i = 0; i < kRadios; ++i) {
        const std::string device = stage.StartRadio("radio" + std::to_string(i) + ".mem");
        if (device.empty()) {
            std::cerr << "kvcps-fleetbench: kvradiosim did not start\n";
            status = 1;
            break;
        }
        devices.push_back(device);
    }

    auto ctx = stage.StartUp();
    // The simulated radio's own model and band, with every channel of the Init file.
    ctx->Doc.Model.ModelCode = kv::kModelRV450M;
    ctx->Doc.Model.BandText = kv::BandTextOf(1);
    kv::SetBandLimits(ctx->Doc.Model);
    ctx->BuildDefaultDocument(true);

    double seconds[2] = {0, 0};
    const int counts[2] = {1, kRadios};
    for (int run = 0; run < 2 && status == 0; ++run) {
        std::vector<std::string> names(devices.begin(), devices.begin() + counts[run]);
        BenchPlatform platform(ctx->Paths.MySetup(), names);
        QuitWhenDone listener;
        kv::FleetOptions options;
        std::string error;
        options.Variation.Id = kv::ParseFleetId("1000", error);
        kv::FleetWriter fleet(*ctx, names, options, platform, listener);
        const auto start = std::chrono::steady_clock::now();
        fleet.Start();
        if (fleet.Running()) QCoreApplication::exec();
        seconds[run] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (fleet.Failures() != 0 || static_cast<int>(fleet.Records().size()) != counts[run]) {
            std::cerr << "kvcps-fleetbench: a radio was not written\n";
            status = 1;
        }
    }
    if (status == 0) {
        std::printf("%-8s %12s\n", "radios", "seconds");
        std::printf("%-8d %12.3f\n", counts[0], seconds[0]);
        std::printf("%-8d %12.3f\n", counts[1], seconds[1]);
        std::printf("ratio %d/%d: %.3f\n", counts[1], counts[0], seconds[1] / seconds[0]);
    }
    return status;
}
