// A full read and a full write against kvradiosim with 9600-baud line timing,
// through the real serial port code. Prints the session time, the least time
// the bytes on the line need at 9600 baud (10 bits a byte), and their ratio.
// The time between a reply being complete and the next request going out is
// the engine's own share; it is printed apart from the rest of the excess,
// which is the pseudo-terminal's and the simulator's wake-up latency.
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "bench_support.h"
#include "link/LinkEngine.h"
#include "platform/qt/QtSerialPort.h"

namespace {

using Clock = std::chrono::steady_clock;

// Counts every byte that crosses the line, in both directions.
class CountingPort : public kv::SerialPort, public kv::SerialPortListener {
public:
    explicit CountingPort(kv::SerialPort& inner) : inner_(inner) { inner_.SetListener(this); }
    bool Open(const kv::SerialSettings& s) override { return inner_.Open(s); }
    void Close() override { inner_.Close(); }
    bool IsOpen() const override { return inner_.IsOpen(); }
    void SetReceiveThreshold(int bytes) override { inner_.SetReceiveThreshold(bytes); }
    void ClearBuffers() override { inner_.ClearBuffers(); }
    bool Write(const kv::Bytes& bytes) override
    {
        const auto now = Clock::now();
        if (replied) turnaround += now - lastRead;
        replied = false;
        sent += bytes.size();
        return inner_.Write(bytes);
    }
    kv::Bytes ReadAll() override
    {
        kv::Bytes b = inner_.ReadAll();
        received += b.size();
        lastRead = Clock::now();
        replied = !b.empty();
        return b;
    }
    std::vector<int> ListSerialPorts() const override { return inner_.ListSerialPorts(); }
    void OnComm() override { if (listener_) listener_->OnComm(); }
    void OnPortLost() override { if (listener_) listener_->OnPortLost(); }

    void Reset()
    {
        sent = received = 0;
        turnaround = {};
        replied = false;
    }

    std::size_t sent = 0;
    std::size_t received = 0;
    Clock::duration turnaround{};  // reply complete -> next request written
    Clock::time_point lastRead;
    bool replied = false;

private:
    kv::SerialPort& inner_;
};

class TimedUi : public kv::LinkUi {
public:
    void OpenProgress(kv::LinkEngine& engine) override
    {
        start = Clock::now();
        engine.StartTransfer();
    }
    void CloseProgress() override {}
    void SetProgress(int) override {}
    std::string ProgressCaption() const override { return {}; }
    void SetProgressCaption(const std::string&) override {}
    void AskPassword(std::string&) override {}
    void ReadSucceeded() override {}
    void RadioInfoReady() override {}
    void SessionEnded(bool ok) override
    {
        end = Clock::now();
        success = ok;
        QCoreApplication::quit();
    }
    Clock::time_point start, end;
    bool success = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    kvbench::BenchStage stage("linkbench", {kv::kMsgConfirmRead, kv::kMsgConfirmWrite, kv::kMsgReadDone,
                                            kv::kMsgWriteDone});
    const std::string device = stage.StartRadio("radio.mem");
    if (device.empty()) {
        std::cerr << "kvcps-linkbench: kvradiosim did not start\n";
        return 1;
    }

    auto ctx = stage.StartUp();
    kv::QtSerialPort serial(kv::MySetupPath(ctx->Paths.RootFolder));
    serial.SetDeviceOverride(device, ctx->Setup.comPort);
    CountingPort port(serial);
    kv::QtOneShotTimer timer;
    TimedUi ui;
    kv::LinkEngine engine(*ctx, port, timer, ui);

    int status = 0;
    std::printf("%-7s %8s %10s %14s %7s %12s %12s\n", "session", "bytes", "line (s)", "measured (s)", "ratio",
                "engine (ms)", "other (ms)");
    for (const char* what : {"write", "read"}) {
        port.Reset();
        if (std::string(what) == "read") engine.ReadFromRadio();
        else engine.WriteToRadio();
        if (engine.Active()) QCoreApplication::exec();
        if (!ui.success) {
            std::cerr << "kvcps-linkbench: the " << what << " failed\n";
            status = 1;
            break;
        }
        const std::size_t bytes = port.sent + port.received;
        const double line = static_cast<double>(bytes) / 960.0;
        const double measured = std::chrono::duration<double>(ui.end - ui.start).count();
        const double engineMs = std::chrono::duration<double, std::milli>(port.turnaround).count();
        const double otherMs = (measured - line) * 1000.0 - engineMs;
        std::printf("%-7s %8zu %10.3f %14.3f %7.3f %12.1f %12.1f\n", what, bytes, line, measured, measured / line,
                    engineMs, otherMs);
    }
    return status;
}
