/*
 * Runs the batch command: command-line options are turned into a kv::BatchInput, applied to the
 * document of the input file, and the result is saved under another name. Parse walks the
 * arguments and hands each option and its value to ParseOption, which checks the text with the
 * small validators and marks the item with Select. Every validation problem is thrown as
 * UsageError, and RunBatch turns it into the help text and exit 2. RunBatch then opens the input
 * into ctx.Doc, checks the options that depend on that document, runs kv::ApplyBatch and saves,
 * unless the prompt recorded an error or warning.
 */
#include "cli/BatchCommand.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>

#include "document/Batch.h"
#include "document/Codecs.h"
#include "document/DataFile.h"

namespace kvcli {

const char* const kBatchHelp =
    "Usage: kvcps-cli batch IN.dat -o OUT.dat [OPTIONS]\n"
    "\n"
    "Fills channels by rule, as the Batch Channel Edit window does, and saves the\n"
    "result as OUT.dat; IN.dat is never changed. Each option below selects its item;\n"
    "items not given are left as they are. The inputs are corrected as the window\n"
    "corrects them: frequencies are kept inside the band and on the 5 kHz or 6.25 kHz\n"
    "raster, steps are rounded the same way (at most 1000 kHz), counters wrap around\n"
    "their width. The VFO channel is never changed.\n"
    "\n"
    "Channels:\n"
    "  --range FROM-TO       channels FROM to TO (1..128, turned around when reversed);\n"
    "                        default all channels 1-128\n"
    "  --clear-outside       delete every memory channel outside the range first\n"
    "Items (add ',dec' to count down instead of up):\n"
    "  --rx START,STEP_KHZ[,dec]\n"
    "                        receive frequencies from START (MHz) in steps of STEP_KHZ;\n"
    "                        missing channels of the range are created\n"
    "  --tx same | offset:+MHZ | offset:-MHZ | start:START,STEP_KHZ[,dec]\n"
    "                        transmit on the receive frequency, at an offset above or\n"
    "                        below it, or from an own start frequency and step\n"
    "  --rx-tone TONE,INTERVAL[,dec] | random\n"
    "                        decode tones from TONE, INTERVAL list positions apart\n"
    "                        (the list of 283 tones wraps around), or drawn at random\n"
    "  --tx-tone same | random | TONE,INTERVAL[,dec]\n"
    "                        encode tones: the decode tone, random, or stepped\n"
    "                        TONE is written as the channel table shows it: 88.5, 023N,\n"
    "                        023I, or off\n"
    "  --name TEXT           the same name (letters and digits, up to 5) everywhere\n"
    "  --name TEXT:START,STEP[,dec]\n"
    "                        TEXT followed by a number with as many digits as START\n"
    "                        (CH:01,1 gives CH01, CH02, ...; the text is cut to fit)\n"
    "  --id START,INTERVAL[,dec]\n"
    "                        own ID codes with as many digits as START (3 to 10; at\n"
    "                        most 3 while DTMF signalling is on)\n"
    "  --power N             0 low, 1 middle, 2 high\n"
    "  --opt-signal N        0 off, 1 DTMF\n"
    "  --ptt-id N            0 off, 1 begin of TX, 2 end of TX, 3 both\n"
    "  --bandwidth N         0 wide, 1 middle, 2 narrow\n"
    "  --busy-lock N         0 off, 1 carrier, 2 CTCSS/DCS (only with a guard tone,\n"
    "                        else 1), 3 signalling\n"
    "  --rev-talk N          key function: 0 reverse, 1 talkaround\n"
    "  --call-mem N          DTMF memory number to call (0 none; the memory must hold a code)\n"
    "  --sig-relation N      0 and, 1 or\n"
    "  --scan-skip 0|1  --scramble 0|1  --tx-inhibit 0|1  --talkaround 0|1\n"
    "  --reverse 0|1  --whisper 0|1  --compander 0|1\n"
    "Other:\n"
    "  --seed N              seed of the random tones (default: from the clock)\n"
    "  -o, --output OUT.dat  the file to write (not the input file)\n"
    "\n"
    "Example: 16 channels from 440.000 MHz in 12.5 kHz steps, 5 MHz below for transmit,\n"
    "named CH01..CH16, everything else deleted:\n"
    "  kvcps-cli batch fleet.dat -o fleet16.dat --range 1-16 --clear-outside \\\n"
    "      --rx 440,12.5 --tx offset:-5 --name CH:01,1\n"
    "\n"
    "Exit status: 0 written, 1 the input file or the output was refused, 2 usage error.\n";

namespace {

constexpr int kExitOk = 0;
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

// Thrown by every validator and by Parse. RunBatch catches it and prints problem before the help
// text. The message is complete, already prefixed with the option name by Fail.
struct UsageError {
    std::string problem;
};

// Never returns, which lets validators such as Decreasing end after their last check without a
// return statement.
[[noreturn]] void Fail(const std::string& option, const std::string& problem)
{
    throw UsageError{option + ": " + problem};
}

// Keeps empty parts and always returns at least one part. "a,,b" gives a, an empty part and b; ""
// gives one empty part; "440," gives 440 and an empty step, which the validators then refuse. The
// last part is taken when find returns npos, because substr with a length of npos - start reads to
// the end.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// Accepts only ASCII digits, from 1 to maxLength of them: no sign, space or point. An empty text
// is refused.
bool IsDigits(const std::string& text, std::size_t maxLength)
{
    if (text.empty() || text.size() > maxLength) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A number as the window's frequency and step boxes take it: digits and a point.
std::string DecimalInput(const std::string& option, const std::string& text, std::size_t maxLength,
                         const char* what)
{
    // The character loop refuses anything but digits and points, such as a sign or an exponent,
    // whatever kv::IsNumeric says. The text is stored unchanged as a string in BatchInput.
    bool ok = !text.empty() && text.size() <= maxLength && kv::IsNumeric(text);
    for (char c : text) ok = ok && ((c >= '0' && c <= '9') || c == '.');
    if (!ok) Fail(option, std::string(what) + " must be a number of up to " + std::to_string(maxLength) + " characters, got \"" + text + "\"");
    return text;
}

// Returns the digits as text, so leading zeros survive. This matters where the count of digits is
// checked later, as for START of --id.
std::string DigitInput(const std::string& option, const std::string& text, std::size_t maxLength, const char* what)
{
    if (!IsDigits(text, maxLength))
        Fail(option, std::string(what) + " must be 1 to " + std::to_string(maxLength) + " digits, got \"" + text + "\"");
    return text;
}

// The optional last part: "inc" (the default) or "dec".
bool Decreasing(const std::string& option, const std::vector<std::string>& parts, std::size_t at)
{
    // at is the index of the optional direction part. For parts {"440","12.5"} with at 2 the part
    // is absent and the count goes up; a fourth part fails as too many parts.
    if (parts.size() <= at) return false;
    if (parts.size() > at + 1) Fail(option, "too many parts");
    if (parts[at] == "dec") return true;
    if (parts[at] == "inc") return false;
    Fail(option, "expected inc or dec, got \"" + parts[at] + "\"");
}

int ListValue(const std::string& option, const std::string& text, int max)
{
    // At most two digits are accepted, so values such as 007 are refused before stoi, and a sign
    // never gets through. The range is therefore 0..max; for example, --call-mem 17 fails because
    // its max is 16.
    if (!IsDigits(text, 2) || std::stoi(text) > max)
        Fail(option, "expected a number from 0 to " + std::to_string(max) + ", got \"" + text + "\"");
    return std::stoi(text);
}

// A tone as the channel table shows it ("88.5", "023N", "off"); "88" finds 88.5 too.
int ToneValue(const std::string& option, const std::string& text)
{
    // Upper-cased so that off, Off and 023n match the OFF and 023N forms.
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper == "OFF") return 0;
    // A result of 0 or below counts as not found, since 0 is the value returned for off.
    int index = kv::ToneIndexOf(upper);
    // Second try for numbers: the parsed value is written back with exactly one decimal, so 88.50
    // is looked up as 88.5. A text that does not parse becomes 0.0.
    if (index <= 0 && kv::IsNumeric(upper)) {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, kv::ParseNumber(upper).value_or(0), std::chars_format::fixed, 1);
        index = kv::ToneIndexOf(std::string(buf, r.ptr));
    }
    if (index <= 0) Fail(option, "unknown tone \"" + text + "\" (write it as the table shows it: 88.5, 023N, 023I or off)");
    return index;
}

// Parses TONE,INTERVAL[,dec]. The interval stays as text of up to two digits, and the random flag
// is not touched here.
kv::BatchTone SteppedTone(const std::string& option, const std::string& value)
{
    const auto parts = Split(value, ',');
    if (parts.size() < 2) Fail(option, "expected TONE,INTERVAL[,dec], got \"" + value + "\"");
    kv::BatchTone tone;
    tone.start = ToneValue(option, parts[0]);
    tone.interval = DigitInput(option, parts[1], 2, "the interval");
    tone.decrease = Decreasing(option, parts, 2);
    return tone;
}

// Everything Parse collects. anything records whether at least one item or --clear-outside was
// given; seed stays empty unless --seed appears.
struct BatchJob {
    kv::BatchInput input;
    std::string in, out;
    std::optional<std::uint64_t> seed;
    bool anything = false;
};

void Select(BatchJob& job, int item)
{
    // items is indexed by the kv::kBatch item constants, and a 1 there marks the item as given.
    job.input.items[static_cast<std::size_t>(item)] = 1;
    job.anything = true;
}

void ParseOption(BatchJob& job, const std::string& option, const std::string& value)
{
    kv::BatchInput& in = job.input;
    // Fixed values: option name -> item and the highest list position.
    const struct {
        const char* name;
        int item;
        int max;
    } fixed[] = {{"--power", kv::kBatchPower, 2},           {"--opt-signal", kv::kBatchOptSignal, 1},
                 {"--ptt-id", kv::kBatchPttId, 3},          {"--bandwidth", kv::kBatchBandwidth, 2},
                 {"--busy-lock", kv::kBatchBusyLock, 3},    {"--rev-talk", kv::kBatchRevTalk, 1},
                 {"--call-mem", kv::kBatchCallMem, 16},     {"--sig-relation", kv::kBatchSigRelation, 1},
                 {"--scan-skip", kv::kBatchScanSkip, 1},    {"--scramble", kv::kBatchScramble, 1},
                 {"--tx-inhibit", kv::kBatchTxInhibit, 1},  {"--talkaround", kv::kBatchTalkaround, 1},
                 {"--reverse", kv::kBatchReverse, 1},       {"--whisper", kv::kBatchWhisper, 1},
                 {"--compander", kv::kBatchCompander, 1}};
    // A matched name returns at once, so the chain below only sees the options that take
    // structured values.
    for (const auto& f : fixed) {
        if (option != f.name) continue;
        const int v = ListValue(option, value, f.max);
        // Items below kBatchFirstCheck are stored in lists and the others in checks, each offset
        // from the first constant of its group. This relies on the list constants coming before
        // the check constants.
        if (f.item < kv::kBatchFirstCheck) in.lists[static_cast<std::size_t>(f.item - kv::kBatchFirstList)] = v;
        else in.checks[static_cast<std::size_t>(f.item - kv::kBatchFirstCheck)] = v;
        Select(job, f.item);
        return;
    }

    if (option == "--range") {
        // A single number selects one channel: --range 5 becomes 5-5. Because - is the separator,
        // a value such as 1--3 gives three parts and is refused. The range does not select an
        // item, so --range alone leaves nothing to change.
        auto parts = Split(value, '-');
        if (parts.size() == 1) parts.push_back(parts[0]);
        if (parts.size() != 2) Fail(option, "expected FROM-TO, got \"" + value + "\"");
        in.allChannels = false;
        // FROM and TO are kept as text of up to three digits each; no bound or order is checked
        // here.
        in.from = DigitInput(option, parts[0], 3, "FROM");
        in.to = DigitInput(option, parts[1], 3, "TO");
    } else if (option == "--rx") {
        const auto parts = Split(value, ',');
        if (parts.size() < 2) Fail(option, "expected START,STEP_KHZ[,dec], got \"" + value + "\"");
        in.rxStart = DecimalInput(option, parts[0], 9, "START");
        in.rxStep = DecimalInput(option, parts[1], 6, "STEP_KHZ");
        in.rxDecrease = Decreasing(option, parts, 2);
        Select(job, kv::kBatchRxFreq);
    } else if (option == "--tx") {
        if (value == "same") {
            in.txMode = kv::BatchTxMode::SameAsRx;
        } else if (value.rfind("offset:", 0) == 0) {
            const std::string offset = value.substr(7);
            // The sign is required and is stripped off: offset:-0.6 stores direction 1 and offset
            // 0.6, and offset:+5 stores direction 2 and offset 5.
            if (offset.empty() || (offset[0] != '+' && offset[0] != '-'))
                Fail(option, "the offset needs its direction, + or -, as in offset:+5 or offset:-0.6");
            in.txMode = kv::BatchTxMode::Offset;
            in.txOffsetDir = offset[0] == '+' ? 2 : 1;
            in.txOffset = DecimalInput(option, offset.substr(1), 8, "the offset");
        } else if (value.rfind("start:", 0) == 0) {
            // The text after start: is split like --rx, so start:430,25,dec counts down from 430
            // MHz in steps of 25 kHz.
            const auto parts = Split(value.substr(6), ',');
            if (parts.size() < 2) Fail(option, "expected start:START,STEP_KHZ[,dec], got \"" + value + "\"");
            in.txMode = kv::BatchTxMode::Start;
            in.txStart = DecimalInput(option, parts[0], 9, "START");
            in.txStep = DecimalInput(option, parts[1], 6, "STEP_KHZ");
            in.txDecrease = Decreasing(option, parts, 2);
        } else {
            Fail(option, "expected same, offset:+MHZ, offset:-MHZ or start:START,STEP_KHZ[,dec], got \"" + value + "\"");
        }
        // Reached only when no branch failed, since Fail throws.
        Select(job, kv::kBatchTxFreq);
    } else if (option == "--rx-tone") {
        if (value == "random") {
            in.rxTone.random = true;
        } else {
            in.rxTone = SteppedTone(option, value);
        }
        Select(job, kv::kBatchRxTone);
    } else if (option == "--tx-tone") {
        // For same, only the flag is set and txTone keeps what it had. For random or a stepped
        // tone, the flag is cleared.
        in.txToneSameAsRx = value == "same";
        if (value == "random") in.txTone.random = true;
        else if (value != "same") in.txTone = SteppedTone(option, value);
        Select(job, kv::kBatchTxTone);
    } else if (option == "--name") {
        // Without a colon, find gives npos and substr takes the whole value as a fixed name. With
        // a colon, CH:01,1 gives the text CH in numbered mode, with start 01 and step 1.
        const std::size_t colon = value.find(':');
        const std::string text = value.substr(0, colon);
        // The five-character limit and the ASCII letter-and-digit check apply to the text before
        // the colon only.
        if (text.size() > 5) Fail(option, "a name has at most 5 characters, got \"" + text + "\"");
        for (char c : text)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                Fail(option, "a name holds letters and digits only, got \"" + text + "\"");
        in.nameText = text;
        in.nameMode = kv::BatchNameMode::Fixed;
        if (colon != std::string::npos) {
            const auto parts = Split(value.substr(colon + 1), ',');
            if (parts.size() < 2) Fail(option, "expected TEXT:START,STEP[,dec], got \"" + value + "\"");
            in.nameMode = kv::BatchNameMode::Numbered;
            in.nameStart = DigitInput(option, parts[0], 5, "START");
            in.nameStep = DigitInput(option, parts[1], 5, "STEP");
            in.nameDecrease = Decreasing(option, parts, 2);
        }
        Select(job, kv::kBatchName);
    } else if (option == "--id") {
        const auto parts = Split(value, ',');
        if (parts.size() < 2) Fail(option, "expected START,INTERVAL[,dec], got \"" + value + "\"");
        in.idStart = DigitInput(option, parts[0], 10, "START");
        // START needs at least three digits here. The upper bound depends on the document's DTMF
        // settings, which are only known once the input is opened, so RunBatch checks it.
        if (in.idStart.size() < 3) Fail(option, "START has at least 3 digits, got \"" + parts[0] + "\"");
        in.idInterval = DigitInput(option, parts[1], 10, "INTERVAL");
        in.idDecrease = Decreasing(option, parts, 2);
        Select(job, kv::kBatchIdCode);
    } else if (option == "--seed") {
        // At most nineteen digits keep the value below 10^19, inside the range of std::uint64_t
        // (about 1.8 x 10^19), so stoull cannot overflow.
        if (!IsDigits(value, 19)) Fail(option, "expected a whole number, got \"" + value + "\"");
        job.seed = std::stoull(value);
    } else {
        Fail(option, "unknown option");
    }
}

// Builds the job or throws UsageError. Arguments are read in order, and a repeated option is
// parsed again over the first one's result.
BatchJob Parse(const std::vector<std::string>& args)
{
    BatchJob job;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--clear-outside") {
            job.input.clearOutside = true;
            job.anything = true;
            continue;
        }
        // Any argument that does not start with -, including an empty one, is taken as the input
        // file; only one is allowed.
        if (a.empty() || a[0] != '-') {
            if (!job.in.empty()) throw UsageError{"only one input file can be given (got " + job.in + " and " + a + ")"};
            job.in = a;
            continue;
        }
        // Every other option takes the next argument as its value, even when that argument starts
        // with -. For example, --rx --tx reads --tx as the receive value.
        if (i + 1 >= args.size()) Fail(a, "needs a value");
        const std::string& value = args[++i];
        if (a == "-o" || a == "--output") job.out = value;
        else ParseOption(job, a, value);
    }
    if (job.in.empty()) throw UsageError{"no input file given"};
    if (job.out.empty()) throw UsageError{"-o OUT.dat is required"};
    // --range, --seed and -o alone do not count: without a selected item or --clear-outside there
    // is nothing to write.
    if (!job.anything) throw UsageError{"no item given: nothing to change"};
    std::error_code ec;
    // equivalent catches two names for one existing file. It is false when OUT.dat does not exist
    // yet, so the normalized absolute paths are compared as well, which catches ./a.dat against
    // a.dat.
    const bool same = std::filesystem::equivalent(job.in, job.out, ec) ||
                      std::filesystem::absolute(job.in, ec).lexically_normal() ==
                          std::filesystem::absolute(job.out, ec).lexically_normal();
    if (same) throw UsageError{"-o must name another file than the input file, which is never changed"};
    return job;
}

int Usage(const std::string& problem)
{
    std::cerr << "kvcps-cli: " << problem << "\n\n" << kBatchHelp;
    return kExitUsage;
}

}  // namespace

int RunBatch(kv::AppContext& ctx, ConsolePrompt& prompt, const std::vector<std::string>& args)
{
    BatchJob job;
    try {
        // Parse problems go to Usage before any file is touched.
        job = Parse(args);
    } catch (const UsageError& e) {
        return Usage(e.problem);
    }

    kv::DataFileEnv env = ctx.FileEnv();
    // OpenDataFile loads IN.dat into ctx.Doc; if it fails, the command exits 1 without writing.
    if (!kv::OpenDataFile(env, ctx.Doc, job.in)) return kExitRefused;

    // What depends on the document: the ID length and the memories that hold a code.
    kv::BatchInput& in = job.input;
    // The allowed START length depends on the opened document's DTMF settings, so this check has
    // to wait until after the open.
    const int idLength = kv::IdLengthFor(ctx.Doc.RadioData.DTMF);
    if (in.Selected(kv::kBatchIdCode) && static_cast<int>(in.idStart.size()) > idLength)
        return Usage("--id: START has at most " + std::to_string(idLength) + " digits while DTMF signalling is on in " +
                     job.in);
    // The value is read whether or not --call-mem was given, but it is used only when that item is
    // selected. Memory numbers 1..16 map to indexes 0..15, and 0 means none and skips the check.
    const int callMem = in.lists[kv::kBatchCallMem - kv::kBatchFirstList];
    if (in.Selected(kv::kBatchCallMem) && callMem > 0 &&
        ctx.Doc.RadioData.DTMF.Memory[static_cast<std::size_t>(callMem - 1)].Len <= 0)
        return Usage("--call-mem: DTMF memory " + std::to_string(callMem) + " of " + job.in + " holds no code");

    // With --seed, the same seed gives the same random tones on every run; otherwise the generator
    // is seeded from the clock.
    kv::BatchRandom random = job.seed ? kv::MakeBatchRandom(*job.seed) : kv::MakeClockBatchRandom();
    kv::ApplyBatch(ctx.Doc.RadioData, in, kv::BatchEnv{ctx.Services(), ctx.Doc.Model, std::move(random)});
    // Any error or warning shown on this prompt so far, during the open or the batch, leaves
    // OUT.dat unwritten and exits 1.
    if (prompt.errorShown) return kExitRefused;
    return kv::SaveDataFile(env, ctx.Doc, job.out) ? kExitOk : kExitRefused;
}

}  // namespace kvcli
