// The same plan written by a fleet write into 1 and into 8 kvradiosim radios
// with 9600-baud line timing, through the real serial port code, all in one
// event loop. Prints both times and their ratio: with the sessions truly side
// by side, eight radios take about the time of one.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "document/Bands.h"
#include "platform/qt/QtSerialPort.h"
#include "session/FleetWriter.h"
#include "session/StartUp.h"

extern char** environ;

namespace {

class SilentPrompt : public kv::UserPrompt {
public:
    kv::PromptAnswer Show(const kv::PromptMessage& m) override
    {
        std::cerr << "message " << m.textId << ": " << m.text << "\n";
        return kv::PromptAnswer::Ok;
    }
    std::optional<std::string> AskFile(const kv::FileDialogRequest&) override { return std::nullopt; }
};

class BenchPlatform : public kv::FleetPlatform {
public:
    BenchPlatform(std::string mysetup, std::vector<std::string> devices)
        : mysetup_(std::move(mysetup)), devices_(std::move(devices))
    {
        clock_.start();
    }
    std::unique_ptr<kv::SerialPort> MakePort(std::size_t index) override
    {
        auto port = std::make_unique<kv::QtSerialPort>(mysetup_);
        port->SetDeviceOverride(devices_[index], static_cast<int>(index) + 1);
        return port;
    }
    std::unique_ptr<kv::OneShotTimer> MakeTimer() override { return std::make_unique<kv::QtOneShotTimer>(); }
    double Seconds() const override { return static_cast<double>(clock_.elapsed()) / 1000.0; }
    std::string LocalDateTime() const override { return QDateTime::currentDateTime().toString().toStdString(); }

private:
    std::string mysetup_;
    std::vector<std::string> devices_;
    QElapsedTimer clock_;
};

class QuitWhenDone : public kv::FleetListener {
public:
    void Message(std::size_t, int number, const std::string& text) override
    {
        std::cerr << "radio " << number << ": " << text << "\n";
    }
    void Finished() override { QCoreApplication::quit(); }
};

pid_t StartSim(const std::string& program, const std::string& memory, std::string& path)
{
    int out[2];
    if (pipe(out) != 0) return -1;
    std::vector<std::string> args{program, "--memory", memory};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char c = 0;
    pollfd p{out[0], POLLIN, 0};
    while (poll(&p, 1, 5000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') path += c;
    close(out[0]);
    return pid;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kvcps-fleetbench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::copy(KVCPS_STAGE_DIR, dir / "stage", fs::copy_options::recursive);

    constexpr int kRadios = 8;
    std::vector<pid_t> sims;
    std::vector<std::string> devices;
    int status = 0;
    for (int i = 0; i < kRadios; ++i) {
        std::string device;
        const pid_t pid = StartSim((dir / "stage/V200/kvradiosim").string(),
                                   (dir / ("radio" + std::to_string(i) + ".mem")).string(), device);
        if (pid > 0) sims.push_back(pid);
        if (pid <= 0 || device.empty()) {
            std::cerr << "kvcps-fleetbench: kvradiosim did not start\n";
            status = 1;
            break;
        }
        devices.push_back(device);
    }

    SilentPrompt prompt;
    kv::ViewNotifier views;
    kv::StartUpEnv env{prompt, views, kv::RealFileSystem(), kv::SystemClock(), nullptr,
                       (dir / "stage/V200/kvcps").string(), "en_US"};
    auto ctx = kv::StartUp(env);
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
    for (pid_t pid : sims) kill(pid, SIGTERM);
    for (pid_t pid : sims) waitpid(pid, nullptr, 0);
    fs::remove_all(dir);
    return status;
}
