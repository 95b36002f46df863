// kvradiosim: a simulated KV-720 radio behind a pseudo-terminal, so the
// programs can be tested and shown without hardware. The radio itself is the
// core's SimulatedRadio; this file only wires it to the pty.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/SimulatedRadio.h"
#include "platform/FileSystem.h"

namespace {

// The exit codes are 0 for a normal end, 1 when the terminal, link or memory file fails, and 2 for
// bad options or an unusable memory file.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr std::int64_t kNanosPerSecond = 1000000000;
constexpr int kLineBytesPerSecond = 960;       // 9600 baud, 10 bits per byte
constexpr std::int64_t kPiecePauseNs = 5000000;  // between the pieces of a split reply
// How long the loop pauses after a wake-up that brought no bytes: 100 ms.
constexpr std::int64_t kNoHostPollNs = 100000000;

const char* const kHelp =
    "Usage: kvradiosim [OPTIONS]\n"
    "\n"
    "Simulates a KV-720 radio on a pseudo-terminal. The first line printed is\n"
    "the terminal's path; point a port at it (or at --link). Runs until SIGTERM\n"
    "or SIGINT (or --unplug-after); hosts may open and close the port any number\n"
    "of times meanwhile.\n"
    "\n"
    "Radio:\n"
    "  --memory FILE          the radio memory 0x0000..0x1FFF (8192 bytes): loaded\n"
    "                         when the file exists, saved after every END and at exit\n"
    "  --model CODE           model code, at most 7 characters (default RV450M)\n"
    "  --band N               band code (default 1)\n"
    "  --firmware CODE        firmware code, at most 4 characters (default 0595)\n"
    "  --capabilities BYTE    capability flags, decimal or 0x.. (default 0)\n"
    "  --password PW          programming password, at most 4 characters\n"
    "  --serial TEXT          serial number in the information area, at most 16\n"
    "                         characters\n"
    "                         (the identity and password options given override\n"
    "                         what a loaded memory file holds)\n"
    "Line:\n"
    "  --line-timing on|off   send every byte in 1/960 s as at 9600 baud (default on)\n"
    "  --fast                 the same as --line-timing off\n"
    "  --link PATH            also reach the terminal through this symlink\n"
    "Production line:\n"
    "  --station-cycle HOLD,GAP[,COUNT]\n"
    "                         after each write (an END after written blocks) the radio\n"
    "                         stays connected HOLD seconds, is unplugged for GAP seconds\n"
    "                         (the line stays, nobody answers), then the next radio\n"
    "                         appears with the starting memory and the serial number\n"
    "                         followed by -2, -3, ...; COUNT radios in all (default: no\n"
    "                         end). Each change is logged on stderr.\n"
    "Faults:\n"
    "  --silent               never answer\n"
    "  --drop-replies N       lose the first N replies\n"
    "  --bad-checksum A[,A..] answer the first read of these blocks with a wrong checksum\n"
    "  --repeat A[,A..]       answer the first write of these blocks with 0A, store nothing\n"
    "  --drop-write A[,A..]   acknowledge the first write of these blocks but store\n"
    "                         nothing (a radio that silently loses data)\n"
    "  --split N              deliver every reply in N pieces\n"
    "  --unplug-after N       vanish (close the terminal, exit 0) after N blocks\n"
    "                         read or written\n"
    "Other:\n"
    "  --verbose              log every request and reply on stderr (protocol\n"
    "                         violations are always logged)\n"
    "  --help                 show this text\n"
    "Addresses are hexadecimal with 0x (0x0120) or decimal.\n";

// The identity options are written into config, which seeds every new radio. They are also kept in
// the optionals below, which Serve applies again on top of a loaded memory file. The serial number
// is written straight into memory by Serve.
struct Options {
    kv::SimRadioConfig config;
    // Set only when given, so that they override a loaded memory file.
    std::optional<std::string> model, firmware, password;
    std::optional<std::uint8_t> band, capabilities;
    std::optional<std::string> serial;
    // Production line: seconds connected after a write, seconds away, radios in all (0: no end).
    std::optional<double> cycleHold;
    double cycleGap = 0;
    long cycleCount = 0;
    // An empty memoryFile or linkPath means no file and no link.
    std::string memoryFile;
    std::string linkPath;
    bool lineTiming = true;
    bool verbose = false;
    bool help = false;
};

// Accepts decimal or 0x-prefixed hexadecimal and rejects anything with trailing characters: 0x0120
// gives 288, and 12z gives nothing. A bare 0x is read as decimal and fails at the x, and an empty
// text fails too.
std::optional<long> ParseNumber(const std::string& text)
{
    int base = 10;
    std::size_t from = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        from = 2;
    }
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data() + from, end, value, base);
    if (ec != std::errc() || ptr != end || text.size() == from) return std::nullopt;
    return value;
}

class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Returns the number when it lies from min to max inclusive; otherwise the UsageError names the
// option and the allowed range.
long NumberIn(const std::string& option, const std::string& text, long min, long max)
{
    const auto n = ParseNumber(text);
    if (!n || *n < min || *n > max)
        throw UsageError(option + ": '" + text + "' is not a number from " + std::to_string(min) + " to " +
                         std::to_string(max));
    return *n;
}

// Splits a comma-separated list: 0x10,32 gives {16, 32}, and duplicates collapse in the set.
// Running the loop while from <= size also parses the final item, so an empty item, as after a
// trailing comma, fails.
std::set<int> Addresses(const std::string& option, const std::string& text)
{
    std::set<int> out;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        out.insert(static_cast<int>(NumberIn(option, text.substr(from, comma - from), 0, kv::kSimMemorySize - 1)));
        from = comma + 1;
    }
    return out;
}

// The limit counts the bytes of the text, so a multi-byte character counts more than once.
std::string TextUpTo(const std::string& option, const std::string& text, std::size_t max)
{
    if (text.size() > max) throw UsageError(option + ": at most " + std::to_string(max) + " characters");
    return text;
}

// Options are read left to right, and a later option overrides an earlier one of the same kind. A
// value follows either as --name=value, split at the first '=' of an argument starting with --, or
// as the next argument.
Options ParseOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::optional<std::string> inlineValue;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        }
        // value() consumes the next argument when no inline value was given, so the loop then
        // skips that argument.
        const auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= argc) throw UsageError(arg + " needs a value");
            return argv[++i];
        };
        // flag() rejects an inline value on options that take none, such as --fast=1.
        const auto flag = [&]() {
            if (inlineValue) throw UsageError(arg + " takes no value");
        };
        auto& c = o.config;
        if (arg == "--help" || arg == "-h") { flag(); o.help = true; }
        else if (arg == "--memory") o.memoryFile = value();
        else if (arg == "--model") o.model = c.ModelCode = TextUpTo(arg, value(), 7);
        else if (arg == "--band") o.band = c.BandCode = static_cast<std::uint8_t>(NumberIn(arg, value(), 0, 255));
        else if (arg == "--firmware") o.firmware = c.Firmware = TextUpTo(arg, value(), 4);
        else if (arg == "--capabilities")
            o.capabilities = c.Capabilities = static_cast<std::uint8_t>(NumberIn(arg, value(), 0, 255));
        else if (arg == "--password") o.password = c.Password = TextUpTo(arg, value(), 4);
        else if (arg == "--serial") o.serial = TextUpTo(arg, value(), 16);
        else if (arg == "--station-cycle") {
            const std::string v = value();
            double hold = 0, gap = 0;
            long count = 0;
            char extra = 0;
            // The trailing %c catches anything after the count, which makes n 4 and the text
            // invalid. So 2,5 gives hold 2 and gap 5 with no end, 2,5,3 stops after three radios,
            // and 2,5,3x is refused.
            const int n = std::sscanf(v.c_str(), "%lf,%lf,%ld%c", &hold, &gap, &count, &extra);
            if (n < 2 || n > 3 || hold < 0 || gap < 0 || count < 0)
                throw UsageError("--station-cycle: HOLD,GAP[,COUNT] with seconds and a radio count");
            o.cycleHold = hold;
            o.cycleGap = gap;
            o.cycleCount = n == 3 ? count : 0;
        }
        else if (arg == "--line-timing") {
            const std::string v = value();
            if (v != "on" && v != "off") throw UsageError("--line-timing: on or off");
            o.lineTiming = v == "on";
        }
        else if (arg == "--fast") { flag(); o.lineTiming = false; }
        else if (arg == "--link") o.linkPath = value();
        else if (arg == "--silent") { flag(); c.Silent = true; }
        else if (arg == "--drop-replies") c.DropFirstReplies = static_cast<int>(NumberIn(arg, value(), 0, 1000000));
        else if (arg == "--bad-checksum") c.BadChecksumBlocks = Addresses(arg, value());
        else if (arg == "--repeat") c.RepeatBlocks = Addresses(arg, value());
        else if (arg == "--drop-write") c.DropWriteBlocks = Addresses(arg, value());
        else if (arg == "--split") c.SplitPieces = static_cast<int>(NumberIn(arg, value(), 1, 64));
        else if (arg == "--unplug-after") c.UnplugAfterBlocks = static_cast<int>(NumberIn(arg, value(), 0, 1000000));
        else if (arg == "--verbose") { flag(); o.verbose = true; }
        else throw UsageError("unknown option " + arg);
    }
    return o;
}

// Returns nanoseconds on the monotonic clock, which changes to the wall clock do not move.
std::int64_t Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * kNanosPerSecond + t.tv_nsec;
}

// Signals stay blocked except while waiting, so the sleeps here run to their end.
void SleepUntil(std::int64_t when)
{
    const timespec t{static_cast<time_t>(when / kNanosPerSecond), static_cast<long>(when % kNanosPerSecond)};
    // The deadline is absolute, so a sleep that is interrupted and restarted still ends at the
    // same moment. clock_nanosleep returns the error number itself rather than setting errno.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {}
}

// The signal handler sets this, and the serving loop checks it at its top; sig_atomic_t keeps the
// handler's write whole.
volatile sig_atomic_t g_stop = 0;
void OnStopSignal(int) { g_stop = 1; }

// The radio's end of the line. With line timing each byte is written when it
// would have finished arriving at 9600 baud, so a host sees replies grow the
// way a real cable delivers them; the host's bytes likewise reach the radio
// only once they would have crossed the line.
class Line {
public:
    // fd is the pty master, which Serve has made non-blocking.
    Line(int fd, bool timing) : fd_(fd), timing_(timing) {}

    // n bytes from the host were read: the line is busy until they would
    // have arrived, and a reply starts only after that.
    void Arrived(std::size_t n)
    {
        if (!timing_) return;
        // Line time accumulates. Twelve bytes arriving on an idle line keep it busy 12 × 1/960 s,
        // or 12.5 ms, from now; on a busy line they are added after freeAt_.
        freeAt_ = std::max(Now(), freeAt_) + static_cast<std::int64_t>(n) * kNanosPerSecond / kLineBytesPerSecond;
    }

    void Send(const std::vector<kv::Bytes>& pieces)
    {
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            // Pieces after the first wait 5 ms more, so a split reply reaches the host as separate
            // chunks.
            const std::int64_t pause = p > 0 ? kPiecePauseNs : 0;
            if (!timing_) {
                if (pause > 0) SleepUntil(Now() + pause);
                WriteAll(pieces[p].data(), pieces[p].size());
                continue;
            }
            // A piece starts no earlier than the end of the host's bytes or of the previous piece,
            // plus the pause.
            const std::int64_t start = std::max(Now(), freeAt_ + pause);
            const auto& piece = pieces[p];
            for (std::size_t i = 0; i < piece.size(); ++i) {
                // Byte i is written at start + (i + 1)/960 s, when its last bit would have
                // arrived, so the first byte goes out after about 1.04 ms. freeAt_ ends at the
                // last byte's time, so the next piece or reply queues behind it.
                freeAt_ = start + static_cast<std::int64_t>(i + 1) * kNanosPerSecond / kLineBytesPerSecond;
                SleepUntil(freeAt_);
                WriteAll(&piece[i], 1);
            }
        }
    }

private:
    // Writes until every byte is taken, and retries an interrupted write. A full master buffer
    // gets up to one second of poll for room. After that, or on any other error, the rest of the
    // reply is reported lost and dropped.
    void WriteAll(const std::uint8_t* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, size);
            if (n > 0) {
                data += n;
                size -= static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) {
                // Nobody is reading; give a slow host a second, then drop the reply.
                pollfd p{fd_, POLLOUT, 0};
                if (::poll(&p, 1, 1000) > 0) continue;
            }
            std::cerr << "kvradiosim: reply lost (" << (n < 0 ? std::strerror(errno) : "no room") << ")\n";
            return;
        }
    }

    int fd_;
    bool timing_;
    std::int64_t freeAt_ = 0;
};

bool SaveMemory(const std::string& path, const kv::SimMemory& memory)
{
    // Without a --memory file there is nothing to save, and that counts as success.
    if (path.empty()) return true;
    if (kv::RealFileSystem().WriteReplacing(path, kv::Bytes(memory.begin(), memory.end()))) return true;
    std::cerr << "kvradiosim: cannot write the memory file " << path << "\n";
    return false;
}

// Prefixes each log line by kind: < for a request, > for a reply, > (lost) for a dropped reply, !
// for a protocol violation and - for an unplug.
std::string LogLine(const kv::SimEvent& e)
{
    switch (e.kind) {
    case kv::SimEvent::Request: return "< " + e.text;
    case kv::SimEvent::Reply: return "> " + e.text;
    case kv::SimEvent::Dropped: return "> (lost) " + e.text;
    case kv::SimEvent::Violation: return "! protocol violation: " + e.text;
    case kv::SimEvent::Unplug: return "- " + e.text;
    }
    // Reached only for a kind value outside the listed cases.
    return e.text;
}

// The serial number occupies 16 bytes of the information area, starting at 0x1430.
constexpr int kSerialAt = 0x1430;
constexpr int kSerialLength = 16;

std::string SerialOf(const kv::SimMemory& memory)
{
    std::string s;
    // The serial ends at the first 0 or 0xFF byte or after 16 bytes, so an area holding only 0xFF
    // bytes reads as an empty serial.
    for (int i = 0; i < kSerialLength && memory[kSerialAt + i] != 0 && memory[kSerialAt + i] != 0xFF; ++i)
        s += static_cast<char>(memory[kSerialAt + i]);
    return s;
}

void SetSerial(kv::SimMemory& memory, const std::string& serial)
{
    for (int i = 0; i < kSerialLength; ++i)
        memory[kSerialAt + i] = i < static_cast<int>(serial.size()) ? static_cast<std::uint8_t>(serial[i]) : 0;
}

int Serve(const Options& o)
{
    kv::SimulatedRadio radio(o.config);
    // A memory file that does not exist yet is no error: the radio starts from config, and the
    // first save writes the file.
    if (!o.memoryFile.empty() && kv::RealFileSystem().Exists(o.memoryFile)) {
        const auto bytes = kv::RealFileSystem().Read(o.memoryFile);
        // A file that cannot be read, or that is not exactly 8192 bytes long, stops the simulator
        // with the usage exit code before any terminal is opened.
        if (!bytes || bytes->size() != static_cast<std::size_t>(kv::kSimMemorySize)) {
            std::cerr << "kvradiosim: " << o.memoryFile << " is not a radio memory of 8192 bytes\n";
            return kExitUsage;
        }
        std::copy(bytes->begin(), bytes->end(), radio.Memory().begin());
        // Copying the file replaced the identity held in memory, so the identity options that were
        // given are applied again on top of it.
        if (o.model) radio.SetModel(*o.model);
        if (o.band) radio.SetBand(*o.band);
        if (o.firmware) radio.SetFirmware(*o.firmware);
        if (o.capabilities) radio.SetCapabilities(*o.capabilities);
        if (o.password) radio.SetPassword(*o.password);
    }
    // The serial is written whether or not a file was loaded, and before the snapshot below, so
    // every later radio starts from it.
    if (o.serial) SetSerial(radio.Memory(), *o.serial);
    // Violations are logged even without --verbose. The logger is kept so that each new radio on
    // the production line gets it too.
    const auto logger = [verbose = o.verbose](const kv::SimEvent& e) {
        if (verbose || e.kind == kv::SimEvent::Violation) std::cerr << LogLine(e) << std::endl;
    };
    radio.SetLogger(logger);
    // Production line: every radio starts from the same memory, with its own serial number.
    const kv::SimMemory startMemory = radio.Memory();
    const std::string firstSerial = SerialOf(startMemory);
    int radioNumber = 1;
    bool present = true;
    bool wroteSinceEnd = false;
    // −1 means that no change is pending: no radio leaves or arrives until one is scheduled.
    std::int64_t changeAt = -1;  // when the radio next leaves or the next one arrives

    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        std::cerr << "kvradiosim: openpty: " << std::strerror(errno) << "\n";
        return kExitFailure;
    }
    // The slave is set to raw mode at 9600 baud, so the host's bytes pass through without line
    // editing or echo.
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::cfsetspeed(&raw, B9600);
    ::tcsetattr(slave, TCSANOW, &raw);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // The slave stays open here too: the master then never sees a hang-up when
    // a host closes the port, and the raw settings survive between hosts.
    const std::string slavePath = ::ttyname(slave) ? ::ttyname(slave) : "";

    if (!o.linkPath.empty()) {
        struct stat st{};
        // Only an existing symlink is replaced. Any other file at that path makes symlink fail,
        // and the simulator exits.
        if (::lstat(o.linkPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(o.linkPath.c_str());
        if (::symlink(slavePath.c_str(), o.linkPath.c_str()) != 0) {
            std::cerr << "kvradiosim: cannot create the link " << o.linkPath << ": " << std::strerror(errno) << "\n";
            return kExitFailure;
        }
    }
    // The terminal's path is the first line on stdout, and it is flushed at once so a script can
    // read it before connecting.
    std::cout << slavePath << std::endl;

    // The master was made non-blocking above, so a reply that nobody reads ends in WriteAll's
    // one-second wait rather than stalling the loop.
    Line line(master, o.lineTiming);
    sigset_t waiting;
    // `waiting` is the current mask without SIGTERM, SIGINT and SIGHUP. ppoll installs it only for
    // the length of a wait, so those signals interrupt only a wait, and g_stop is seen when the
    // loop comes round.
    sigprocmask(SIG_SETMASK, nullptr, &waiting);
    sigdelset(&waiting, SIGTERM);
    sigdelset(&waiting, SIGINT);
    sigdelset(&waiting, SIGHUP);
    int exitCode = kExitOk;
    std::uint8_t buffer[4096];
    while (!g_stop) {
        // A present radio whose hold time is over is unplugged, and an absent one whose gap is
        // over is replaced by the next radio.
        if (changeAt >= 0 && Now() >= changeAt) {
            if (present) {
                present = false;
                std::cerr << "- radio " << radioNumber << " unplugged" << std::endl;
                // The next radio is scheduled only while the count allows. With COUNT 3,
                // unplugging the third radio leaves changeAt at −1, and the line stays silent
                // until the simulator is stopped.
                changeAt = o.cycleCount == 0 || radioNumber < o.cycleCount
                               ? Now() + static_cast<std::int64_t>(o.cycleGap * kNanosPerSecond) : -1;
            } else {
                ++radioNumber;
                // The new radio is built fresh from config with the starting memory. Its serial is
                // the first radio's serial plus -N, cut to 16 characters: ABC becomes ABC-2, then
                // ABC-3.
                radio = kv::SimulatedRadio(o.config);
                radio.Memory() = startMemory;
                SetSerial(radio.Memory(), (firstSerial + "-" + std::to_string(radioNumber)).substr(0, kSerialLength));
                radio.SetLogger(logger);
                present = true;
                wroteSinceEnd = false;
                changeAt = -1;
                std::cerr << "- radio " << radioNumber << " connected" << std::endl;
            }
        }
        pollfd p{master, POLLIN, 0};
        // Without a pending change the wait has no limit; otherwise it lasts until the change is
        // due, and it is never negative.
        const std::int64_t wait = changeAt < 0 ? -1 : std::max<std::int64_t>(0, changeAt - Now());
        const timespec timeout{static_cast<time_t>(wait / kNanosPerSecond), static_cast<long>(wait % kNanosPerSecond)};
        const int ready = ::ppoll(&p, 1, wait < 0 ? nullptr : &timeout, &waiting);
        if (ready <= 0) continue;  // a signal, or time for the next change
        // A wake-up without POLLIN is treated as if nothing had been read.
        const ssize_t n = (p.revents & POLLIN) ? ::read(master, buffer, sizeof buffer) : -1;
        // While the radio is unplugged, the host's bytes are read and discarded, and no reply is
        // sent.
        if (n > 0 && !present) continue;  // nobody on the cable hears the host
        // The pause goes through ppoll with the same mask, so a stop signal still cuts it short.
        if (n <= 0) {
            // No host on the line (or a spurious wake-up): look again shortly.
            const timespec pause{0, kNoHostPollNs};
            ::ppoll(nullptr, 0, &pause, &waiting);
            continue;
        }
        // Remembering how many requests the radio had logged lets the checks below look only at
        // requests from this batch of bytes.
        const std::size_t seen = radio.Requests().size();
        // Arrived runs before Send, so the reply cannot start before the host's bytes would have
        // finished crossing the line.
        line.Arrived(static_cast<std::size_t>(n));
        line.Send(radio.Receive(kv::Bytes(buffer, buffer + n)));
        const auto& requests = radio.Requests();
        // An END among this batch's requests saves the memory file. A failed save only sets the
        // exit code, and the radio keeps serving.
        if (std::find(requests.begin() + static_cast<std::ptrdiff_t>(seen), requests.end(), "END") != requests.end() &&
            !SaveMemory(o.memoryFile, radio.Memory()))
            exitCode = kExitFailure;
        for (std::size_t r = seen; r < requests.size(); ++r) {
            // A write request followed later by END counts as one completed write. An END with no
            // write since the previous one does not count, so a read session never starts the hold
            // timer.
            if (requests[r].rfind("W ", 0) == 0) wroteSinceEnd = true;
            if (requests[r] != "END" || !wroteSinceEnd) continue;
            wroteSinceEnd = false;
            if (!o.cycleHold) continue;
            std::cerr << "- radio " << radioNumber << " written" << std::endl;
            // With a production line, the hold period is counted from this END, and a later write
            // and END restart it.
            changeAt = Now() + static_cast<std::int64_t>(*o.cycleHold * kNanosPerSecond);
        }
        if (radio.Unplugged()) {
            // The last reply left the radio before it went: let the host take
            // it (up to a second) before the line disappears with its unread
            // bytes. The pty hands written bytes to the other side a moment
            // later, hence the first pause.
            const timespec pause{0, 10000000};
            int quietChecks = 0;
            // Up to 100 checks 10 ms apart, one second in all, ending early after three quiet
            // checks in a row. When the byte counts cannot be read, that check counts as quiet.
            for (int i = 0; i < 100 && quietChecks < 3; ++i) {
                ::nanosleep(&pause, nullptr);
                int unread = 0, queued = 0;
                const bool known = ::ioctl(slave, FIONREAD, &unread) == 0 && ::ioctl(master, TIOCOUTQ, &queued) == 0;
                // Bytes still on their way through the pty count as unread too.
                quietChecks = (!known || (unread == 0 && queued == 0)) ? quietChecks + 1 : 0;
            }
            // Leaving the loop saves the memory and closes the terminal, so the host sees the
            // radio vanish. The exit code stays 0 unless a save failed.
            break;
        }
    }

    // The memory is saved once more at exit, whether the loop ended by a signal or by unplugging.
    if (!SaveMemory(o.memoryFile, radio.Memory())) exitCode = kExitFailure;
    ::close(master);
    ::close(slave);
    // The link is removed so it no longer points at the closed terminal.
    if (!o.linkPath.empty()) ::unlink(o.linkPath.c_str());
    return exitCode;
}

}  // namespace

int main(int argc, char** argv)
{
    // Line timing sleeps to the byte; the default timer slack would add a
    // large fraction of a byte time to every reply.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const UsageError& e) {
        // A bad option prints its message and then the full help on stderr, and exits with code 2.
        std::cerr << "kvradiosim: " << e.what() << "\n\n" << kHelp;
        return kExitUsage;
    }
    if (options.help) {
        std::cout << kHelp;
        return kExitOk;
    }

    // SIGTERM, SIGINT and SIGHUP only set g_stop. The serving loop does the actual shutdown, so
    // the memory file is still saved and the link removed.
    struct sigaction stop{};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGHUP, &stop, nullptr);
    // Ignoring SIGPIPE turns a broken write into an error return, which WriteAll reports, instead
    // of ending the process.
    signal(SIGPIPE, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGHUP);
    // The stop signals are blocked before Serve starts, so they are delivered only inside its
    // ppoll waits.
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    return Serve(options);
}
