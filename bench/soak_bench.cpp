// kvcps-soak: read and write sessions of kvcps-cli against kvradiosim, each
// with seeded random faults on the line, classified by what the user was told
// against what the radio and the files hold afterwards:
//   exact    the file read equals the radio's memory, or the radio's memory
//            equals the file written
//   clean    a failure with a message and exit status 1; no output file or an
//            untouched one; the radio unchanged, or partly written with the
//            progress shown (every byte either its old or its new value)
//   wrong    anything else: success with different data, a crash, a changed
//            file, bytes in the radio that are neither old nor new
//   hung     no end within twice the time a full transfer takes at 9600 baud
// Session i runs with seed S+i, so `--sessions 1 --seed X --verbose` repeats
// the session that had seed X.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr int kMemorySize = 0x2000;
constexpr int kProgrammableEnd = 0x1300;
constexpr int kIdentAt = 0x12F0;  // model, band, firmware: kept, or the radio would be another one
constexpr int kBlocks = kProgrammableEnd / 16;
// A full read at 9600 baud (10 bits a byte): every block's request and reply,
// plus program mode, identification, password block and end.
constexpr double kFullTransferSeconds = (kBlocks * (4 + 22) + 7 + 3 + 1 + 16 + 4 + 22 + 3 + 1) / 960.0;

const char* const kSetup = "[language]\nIsFirstRun=0\ncomPort=1\nHandshaking=0\nStopBit=1\nCurrentLanguage=1\n";

const char* const kHelp =
    "Usage: kvcps-soak [--sessions N] [--seed S] [--jobs J] [--line-timing] [--verbose]\n"
    "                  [--cli PATH]\n"
    "\n"
    "Runs N (default 100) read and write sessions of kvcps-cli against kvradiosim,\n"
    "each with random faults drawn from seed S+i (default S: the clock), J at a\n"
    "time (default 2) on separate pseudo-terminals, and prints how many ended\n"
    "exact, as a clean failure, wrong or hung, with the seed of every wrong or\n"
    "hung session. The radio answers without 9600-baud line timing unless\n"
    "--line-timing is given (the fault timing, 150 ms timer included, is real\n"
    "either way). --verbose prints every session's faults and outcome. --cli\n"
    "soaks another build of kvcps-cli (it runs from a copy of this build's\n"
    "installation tree).\n";

Bytes ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const fs::path& path)
{
    const Bytes b = ReadFile(path);
    return std::string(b.begin(), b.end());
}

void WriteFile(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string Hex(int v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%04X", v);
    return buf;
}

// A started program; stdout and stderr go to files, or stdout to a pipe whose
// first line is read.
struct Child {
    pid_t pid = -1;
    std::string firstLine;
};

Child Spawn(const std::vector<std::string>& args, const fs::path& err, const fs::path* out, bool wantFirstLine)
{
    Child child;
    int pipeFds[2] = {-1, -1};
    if (wantFirstLine && pipe2(pipeFds, O_CLOEXEC) != 0) return child;
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (wantFirstLine) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    else if (out) posix_spawn_file_actions_addopen(&actions, 1, out->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&child.pid, copy[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (wantFirstLine) {
        close(pipeFds[1]);
        char c = 0;
        pollfd p{pipeFds[0], POLLIN, 0};
        while (child.pid > 0 && poll(&p, 1, 5000) > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n') child.firstLine += c;
        close(pipeFds[0]);
    }
    return child;
}

// The exit status, -1 for a signal, nullopt when the time ran out (the
// program is then killed).
std::optional<int> WaitFor(pid_t pid, double seconds)
{
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0) return -1;
        if (Clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void StopSim(pid_t pid)
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (!WaitFor(pid, 5)) std::cerr << "kvcps-soak: kvradiosim " << pid << " had to be killed\n";
}

struct Faults {
    std::vector<std::string> options;  // for kvradiosim
    std::string text;                  // for the log
};

// A few faults, each on a few blocks. Silence and unplugging end a session
// for sure, so they are drawn less often than the faults a session can survive.
Faults DrawFaults(std::mt19937_64& rng)
{
    Faults f;
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
    const auto blocks = [&]() {
        std::set<int> set;
        const int count = 1 + pick(3);
        for (int i = 0; i < count; ++i) set.insert(pick(20) == 0 ? 0x1420 : pick(kBlocks) * 16);
        std::string list;
        for (const int a : set) list += (list.empty() ? "" : ",") + Hex(a);
        return list;
    };
    const auto add = [&](const std::string& option, const std::string& value) {
        f.options.push_back(option);
        if (!value.empty()) f.options.push_back(value);
        f.text += (f.text.empty() ? "" : " ") + option + (value.empty() ? "" : " " + value);
    };
    static const char* const kBlockFaults[] = {"--bad-checksum", "--repeat", "--late", "--duplicate-ack",
                                               "--flip", "--garbage", "--cut-short", "--slow"};
    const int kinds = pick(10) == 0 ? 0 : 1 + pick(4);
    std::set<int> used;
    for (int k = 0; k < kinds; ++k) {
        const int which = pick(100);
        if (which < 2) { if (used.insert(100).second) add("--silent", ""); }
        else if (which < 8) { if (used.insert(101).second) add("--drop-replies", std::to_string(1 + pick(3))); }
        else if (which < 16) { if (used.insert(102).second) add("--split", std::to_string(2 + pick(7))); }
        else if (which < 22) { if (used.insert(103).second) add("--unplug-after", std::to_string(pick(kBlocks + 2))); }
        else {
            const int b = (which - 22) * 8 / 78;
            if (used.insert(b).second) add(kBlockFaults[b], blocks());
        }
    }
    return f;
}

struct Result {
    enum Kind { Exact, Clean, Wrong, Hung } kind = Wrong;
    std::string why;
    double seconds = 0;
};

const char* KindName(Result::Kind k)
{
    switch (k) {
    case Result::Exact: return "exact";
    case Result::Clean: return "clean failure";
    case Result::Wrong: return "WRONG";
    case Result::Hung: return "HUNG";
    }
    return "";
}

// A data file to write, with the radio's memory it should give: bytes the
// write covers come from `target`, the rest keep the radio's old value.
struct WriteCase {
    fs::path file;
    Bytes target;
    std::vector<bool> written;
};

// A radio memory to read, with the file a fault-free read makes of it.
struct ReadCase {
    Bytes memory;
    Bytes file;
};

class Soak {
public:
    Soak(fs::path stage, fs::path dir, bool lineTiming, bool verbose)
        : stage_(std::move(stage)), dir_(std::move(dir)), lineTiming_(lineTiming), verbose_(verbose) {}

    bool Prepare(int jobs, std::uint64_t seed, const std::string& cli);
    Result RunSession(int worker, std::uint64_t seed, std::string& log);
    double HungLimit() const { return 2 * kFullTransferSeconds; }

private:
    fs::path Cli(int worker) const { return dir_ / ("w" + std::to_string(worker)) / "stage/V200/kvcps-cli"; }
    fs::path Sim() const { return dir_ / "w0/stage/V200/kvradiosim"; }
    // A fault-free session on a radio holding `memory`; the radio's memory afterwards.
    std::optional<Bytes> CleanSession(const std::vector<std::string>& cliArgs, const Bytes& memory);
    Bytes Randomised(std::mt19937_64& rng) const;

    fs::path stage_, dir_;
    bool lineTiming_, verbose_;
    Bytes fresh_;  // a new radio: blank but for its identity, information and test data
    std::vector<WriteCase> writes_;
    std::vector<ReadCase> reads_;
};

std::optional<Bytes> Soak::CleanSession(const std::vector<std::string>& cliArgs, const Bytes& memory)
{
    const fs::path mem = dir_ / "prep.mem";
    fs::remove(mem);
    if (!memory.empty()) WriteFile(mem, memory);
    const Child sim = Spawn({Sim().string(), "--fast", "--memory", mem.string()}, dir_ / "prep-sim.txt", nullptr, true);
    if (sim.pid <= 0 || sim.firstLine.empty()) return std::nullopt;
    std::optional<int> rc = 0;
    if (!cliArgs.empty()) {
        std::vector<std::string> args{Cli(0).string()};
        args.insert(args.end(), cliArgs.begin(), cliArgs.end());
        for (auto& a : args)
            if (a == "PORT") a = sim.firstLine;
        const Child cli = Spawn(args, dir_ / "prep-cli.txt", nullptr, false);
        rc = WaitFor(cli.pid, 60);
    }
    StopSim(sim.pid);
    if (!rc || *rc != 0) {
        std::cerr << "kvcps-soak: preparation failed: " << ReadText(dir_ / "prep-cli.txt") << "\n";
        return std::nullopt;
    }
    return ReadFile(mem);
}

Bytes Soak::Randomised(std::mt19937_64& rng) const
{
    Bytes m = fresh_;
    for (int i = 0; i < kIdentAt; ++i) m[i] = static_cast<std::uint8_t>(rng());
    return m;
}

bool Soak::Prepare(int jobs, std::uint64_t seed, const std::string& cli)
{
    for (int w = 0; w < jobs; ++w) {
        const fs::path s = dir_ / ("w" + std::to_string(w)) / "stage";
        fs::create_directories(s.parent_path());
        fs::copy(stage_, s, fs::copy_options::recursive);
        WriteFile(s / "language/mysetup.ini", Bytes(kSetup, kSetup + std::strlen(kSetup)));
        if (!cli.empty()) fs::copy_file(cli, s / "V200/kvcps-cli", fs::copy_options::overwrite_existing);
    }
    const auto fresh = CleanSession({}, {});
    if (!fresh || fresh->size() != kMemorySize) return false;
    fresh_ = *fresh;

    // Documents to write: the shipped channel plan, a blank document, and what
    // reads of radios holding random bytes make (every field used).
    std::vector<fs::path> files{dir_ / "plan.dat", dir_ / "blank.dat"};
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), Cli(0).string());
        return WaitFor(Spawn(args, dir_ / "prep-cli.txt", nullptr, false).pid, 60) == 0;
    };
    if (!run({"new", "--model", "RV450M", "--band", "1", "--init", "-o", files[0].string()}) ||
        !run({"new", "--model", "RV450M", "--band", "1", "-o", files[1].string()}))
        return false;
    std::mt19937_64 rng(seed ^ 0x5eed);
    for (int i = 0; i < 4; ++i) {
        const fs::path f = dir_ / ("random" + std::to_string(i) + ".dat");
        const Bytes memory = Randomised(rng);
        if (!CleanSession({"read", "--port", "PORT", "-o", f.string()}, memory)) return false;
        reads_.push_back({memory, ReadFile(f)});
        files.push_back(f);
    }
    // Which bytes a write covers: those that come out the same from a radio
    // filled with FF and one filled with 00.
    Bytes zeros = fresh_;
    std::fill(zeros.begin(), zeros.begin() + kIdentAt, 0x00);
    for (const auto& f : files) {
        const auto fromFF = CleanSession({"write", "--port", "PORT", f.string()}, fresh_);
        const auto from00 = CleanSession({"write", "--port", "PORT", f.string()}, zeros);
        if (!fromFF || !from00) return false;
        WriteCase w{f, *fromFF, std::vector<bool>(kMemorySize)};
        for (int i = 0; i < kMemorySize; ++i) w.written[i] = (*fromFF)[i] == (*from00)[i];
        writes_.push_back(w);
        const fs::path back = dir_ / "back.dat";
        if (!CleanSession({"read", "--port", "PORT", "-o", back.string()}, *fromFF)) return false;
        reads_.push_back({*fromFF, ReadFile(back)});
    }
    return true;
}

Result Soak::RunSession(int worker, std::uint64_t seed, std::string& log)
{
    std::mt19937_64 rng(seed);
    const bool isRead = rng() % 2 == 0;
    const fs::path wd = dir_ / ("w" + std::to_string(worker));
    const fs::path mem = wd / "radio.mem", out = wd / "out.dat", err = wd / "cli.txt", simErr = wd / "sim.txt";
    fs::remove(mem);
    fs::remove(out);

    const ReadCase* readCase = isRead ? &reads_[rng() % reads_.size()] : nullptr;
    const WriteCase* writeCase = isRead ? nullptr : &writes_[rng() % writes_.size()];
    const Bytes before = isRead ? readCase->memory : Randomised(rng);
    WriteFile(mem, before);
    // Half the reads go to a file that exists already: a failure must leave it alone.
    const Bytes oldOut{'o', 'l', 'd'};
    const bool outExists = isRead && rng() % 2 == 0;
    if (outExists) WriteFile(out, oldOut);
    fs::path input;
    Bytes inputBytes;
    if (!isRead) {
        input = wd / "in.dat";
        fs::copy_file(writeCase->file, input, fs::copy_options::overwrite_existing);
        inputBytes = ReadFile(input);
    }
    const Faults faults = DrawFaults(rng);

    std::vector<std::string> simArgs{Sim().string(), "--memory", mem.string()};
    if (!lineTiming_) simArgs.push_back("--fast");
    simArgs.insert(simArgs.end(), faults.options.begin(), faults.options.end());
    log = std::to_string(seed) + " " + (isRead ? "read " : "write") + " [" + faults.text + "]";

    Result r;
    const auto start = Clock::now();
    const Child sim = Spawn(simArgs, simErr, nullptr, true);
    if (sim.pid <= 0 || sim.firstLine.empty()) {
        StopSim(sim.pid);
        r.why = "kvradiosim did not start";
        return r;
    }
    std::vector<std::string> cliArgs{Cli(worker).string()};
    if (isRead) cliArgs.insert(cliArgs.end(), {"read", "--port", sim.firstLine, "-o", out.string()});
    else cliArgs.insert(cliArgs.end(), {"write", "--port", sim.firstLine, input.string()});
    const Child cli = Spawn(cliArgs, err, nullptr, false);
    const auto rc = WaitFor(cli.pid, HungLimit());
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    StopSim(sim.pid);

    const Bytes after = ReadFile(mem);
    const std::string message = ReadText(err);
    const bool told = message.find("kvcps-cli: ") != std::string::npos;
    const auto fail = [&](const std::string& why) {
        r.kind = Result::Wrong;
        r.why = why;
    };
    if (!rc) {
        r.kind = Result::Hung;
        r.why = "no end after " + std::to_string(HungLimit()) + " s";
    } else if (*rc != 0 && *rc != 1) {
        fail("exit status " + std::to_string(*rc));
    } else if (after.size() != kMemorySize) {
        fail("the radio's memory was not saved");
    } else if (isRead) {
        const bool outThere = fs::exists(out);
        if (after != before) fail("a read changed the radio");
        else if (*rc == 0 && outThere && ReadFile(out) == readCase->file) r.kind = Result::Exact;
        else if (*rc == 0) fail("success reported, but the file differs from the radio");
        else if (!told) fail("a failure without a message");
        else if (outExists ? ReadFile(out) != oldOut : outThere) fail("a failed read touched the output file");
        else r.kind = Result::Clean;
    } else {
        int changed = 0, neither = 0, missing = 0;
        for (int i = 0; i < kMemorySize; ++i) {
            const std::uint8_t expected = writeCase->written[i] ? writeCase->target[i] : before[i];
            if (after[i] != before[i]) ++changed;
            if (after[i] != before[i] && after[i] != expected) ++neither;
            if (after[i] != expected) ++missing;
        }
        if (ReadFile(input) != inputBytes) fail("the data file written was changed");
        else if (neither > 0) fail(std::to_string(neither) + " radio bytes hold neither the old nor the new value");
        else if (*rc == 0 && missing == 0) r.kind = Result::Exact;
        else if (*rc == 0) fail("success reported, but " + std::to_string(missing) + " radio bytes were not written");
        else if (!told) fail("a failure without a message");
        // A partly written radio is reported by the progress shown before the failure.
        else if (changed > 0 && message.find('%') == std::string::npos) fail("the radio changed, but no progress was shown");
        else r.kind = Result::Clean;
    }
    log += std::string(" -> ") + KindName(r.kind) + (r.why.empty() ? "" : ": " + r.why);
    char t[32];
    std::snprintf(t, sizeof t, " (%.2f s)", r.seconds);
    log += t;
    if (verbose_ || r.kind == Result::Wrong || r.kind == Result::Hung) {
        // The messages and the last progress figure; the rest is progress.
        std::string text = message, told, progress;
        std::replace(text.begin(), text.end(), '\r', '\n');
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("kvcps-cli: ", 0) == 0) told += "\n  " + line;
            else if (line.find('%') != std::string::npos) progress = line;
        }
        log += "\n  " + progress + told;
        const std::string simText = ReadText(simErr);
        if (!simText.empty()) log += "\n  kvradiosim: " + simText;
    }
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    int sessions = 100, jobs = 2;
    std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) % 1000000000;
    bool lineTiming = false, verbose = false;
    std::string cli;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        try {
            if (a == "--sessions" && hasValue) sessions = std::stoi(argv[++i]);
            else if (a == "--seed" && hasValue) seed = std::stoull(argv[++i]);
            else if (a == "--jobs" && hasValue) jobs = std::stoi(argv[++i]);
            else if (a == "--cli" && hasValue) cli = fs::absolute(argv[++i]).string();
            else if (a == "--line-timing") lineTiming = true;
            else if (a == "--verbose") verbose = true;
            else if (a == "--help") { std::cout << kHelp; return 0; }
            else throw std::invalid_argument(a);
        } catch (const std::exception&) {
            std::cerr << "kvcps-soak: bad argument " << a << "\n\n" << kHelp;
            return 2;
        }
    }
    if (sessions < 1 || jobs < 1 || jobs > 16) {
        std::cerr << "kvcps-soak: --sessions must be at least 1 and --jobs 1 to 16\n";
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);

    const fs::path dir = fs::temp_directory_path() / ("kvcps-soak-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The backups of every read and write stay in the soak's own folder.
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    Soak soak(KVCPS_STAGE_DIR, dir, lineTiming, verbose);
    std::printf("kvcps-soak: %d sessions from seed %llu, %d at a time, line timing %s, hung after %.1f s\n", sessions,
                static_cast<unsigned long long>(seed), jobs, lineTiming ? "on" : "off", soak.HungLimit());
    std::fflush(stdout);
    if (!soak.Prepare(jobs, seed, cli)) {
        std::cerr << "kvcps-soak: the fault-free reference sessions failed\n";
        fs::remove_all(dir);
        return 1;
    }

    std::atomic<int> next{0};
    std::mutex lock;
    int counts[4] = {};
    double seconds = 0;
    std::vector<std::pair<std::uint64_t, std::string>> bad;
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int w = 0; w < jobs; ++w) {
        threads.emplace_back([&, w] {
            for (int i; (i = next++) < sessions;) {
                std::string log;
                const Result r = soak.RunSession(w, seed + static_cast<std::uint64_t>(i), log);
                std::lock_guard<std::mutex> g(lock);
                ++counts[r.kind];
                seconds += r.seconds;
                if (r.kind == Result::Wrong || r.kind == Result::Hung) bad.emplace_back(seed + i, KindName(r.kind));
                if (verbose || r.kind == Result::Wrong || r.kind == Result::Hung) std::printf("%s\n", log.c_str());
                const int done = counts[0] + counts[1] + counts[2] + counts[3];
                if (done % 50 == 0) std::fprintf(stderr, "kvcps-soak: %d of %d sessions\n", done, sessions);
                std::fflush(stdout);
            }
        });
    }
    for (auto& t : threads) t.join();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();

    std::printf("sessions %d  exact %d  clean failure %d  wrong %d  hung %d\n", sessions, counts[Result::Exact],
                counts[Result::Clean], counts[Result::Wrong], counts[Result::Hung]);
    std::printf("mean session %.2f s, wall time %.1f s\n", seconds / sessions, wall);
    std::sort(bad.begin(), bad.end());
    for (const auto& [s, kind] : bad) std::printf("%s seed %llu\n", kind.c_str(), static_cast<unsigned long long>(s));
    fs::remove_all(dir);
    return counts[Result::Wrong] + counts[Result::Hung] == 0 ? 0 : 1;
}
