/*
 * Writes one prepared radio document to several radios at once, with one Slot per serial port, and
 * reports each radio as a FleetRecord that can become a CSV line. Each Slot copies the run's
 * AppContext, answers every prompt itself, and drives its own LinkEngine through a one-shot step
 * timer. The sequence is a probe of the radio's information area, then a write of the plan with
 * the ID code and message line varied by the radio's number, then an optional read-back
 * comparison. With Station set, a slot keeps polling and numbers each new radio as it answers;
 * otherwise each slot writes once, as radio index plus one. The writer collects the records and
 * tells its listener once every slot is Done or Idle.
 */
#include "session/FleetWriter.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>

#include "document/Bands.h"
#include "document/Codecs.h"
#include "document/EmbMsgStore.h"
#include "link/ImageParts.h"
#include "link/LinkEngine.h"
#include "platform/Counting.h"
#include "session/Backups.h"
#include "session/SafeTransfer.h"

namespace kv {

namespace {

// from_chars must consume the whole text: "12" gives 12 and "-3" gives -3, while "12a", "+5" and
// out-of-range values give nothing.
std::optional<long long> WholeNumber(const std::string& text)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}


// The first line of a message: enough to say why a radio failed.
std::string FirstLine(const std::string& text)
{
    // When there is no newline, find gives npos and the whole text is kept.
    return text.substr(0, text.find('\n'));
}

std::string CsvField(const std::string& text)
{
    // Plain text passes unchanged; otherwise it is quoted with inner quotes doubled, so a"b,c
    // becomes "a""b,c".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// A message is a failure unless it is the confirmation or the completion of the write.
bool IsFailureMessage(int textId) { return textId != kMsgConfirmWrite && textId != kMsgWriteDone; }

}  // namespace

std::optional<FleetIdVariation> ParseFleetId(const std::string& text, std::string& error)
{
    // The text is START[,STEP], and STEP is 1 when there is no comma, but an empty STEP after a
    // comma fails. The start must be bare digits while the step may be negative: "0100,-2" gives
    // start 100 and step -2, and the leading zeros drop out because each channel supplies the
    // width later.
    const std::size_t comma = text.find(',');
    const std::string start = text.substr(0, comma);
    const std::string step = comma == std::string::npos ? "1" : text.substr(comma + 1);
    const bool digitsOnly = !start.empty() && start.size() <= 10 &&
                            std::all_of(start.begin(), start.end(), [](char c) { return c >= '0' && c <= '9'; });
    const auto s = digitsOnly ? WholeNumber(start) : std::nullopt;
    const auto t = WholeNumber(step);
    if (!s) {
        error = "--id: the start ID code must be 1 to 10 digits";
        return std::nullopt;
    }
    if (!t || *t < -9999999999LL || *t > 9999999999LL) {
        error = "--id: the step must be a whole number of at most 10 digits";
        return std::nullopt;
    }
    return FleetIdVariation{*s, *t};
}

std::optional<FleetMessageVariation> ParseFleetMessageLine(const std::string& text, std::string& error)
{
    const std::size_t colon = text.find(':');
    const auto line = colon == std::string::npos ? std::nullopt : WholeNumber(text.substr(0, colon));
    if (!line || *line < 1 || *line > kEmbMsgLineCount) {
        error = "--message-line: give L:TEXT with the line L from 1 to 4";
        return std::nullopt;
    }
    return FleetMessageVariation{static_cast<int>(*line), text.substr(colon + 1)};
}

double FleetPlatform::Seconds() const
{
    // Uses the steady clock, so changes to the wall clock do not bend durations.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - made_).count();
}

std::string FleetPlatform::LocalDateTime() const { return DateTimeText(CurrentLocalDateTime()); }

std::string FleetIdCode(const FleetIdVariation& id, int k, int width)
{
    // Radio k gets Start plus k-1 steps, reduced to width digits. With width 3, start 998 and step
    // 1, radio 3 reaches 1000, which is kept as "000".
    const long long modulus = PowerOfTen(static_cast<std::size_t>(width));
    // Step and count are each below 10^10 and 10^4: the product stays well inside 64 bits.
    const long long value =
        WrapInto(id.Start % modulus + WrapInto(id.Step, modulus) * WrapInto(k - 1, modulus) % modulus, modulus);
    return ZeroPadded(value, static_cast<std::size_t>(width));
}

std::string FleetMessageText(const std::string& pattern, int k)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        bool replaced = false;
        // At each position the longest token is tried first, and a token gives k padded to as many
        // digits as it has n's. For example, "Unit {nnn}" with k 7 becomes "Unit 007"; any other
        // character is copied.
        for (std::size_t width = 3; width >= 1 && !replaced; --width) {
            const std::string token = "{" + std::string(width, 'n') + "}";
            if (pattern.compare(i, token.size(), token) == 0) {
                out += ZeroPadded(k, width);
                i += token.size();
                replaced = true;
            }
        }
        if (!replaced) out += pattern[i++];
    }
    return out;
}

FleetVariant ApplyFleetVariation(RadioDataRec& doc, const ChannelEnv& env, const FleetVariation& variation, int k)
{
    FleetVariant variant;
    if (variation.Id) {
        std::vector<std::string> codes;
        for (int i = 0; i < std::min<int>(doc.ChCount, kMaxChannelEntries); ++i) {
            const ChInfoRec& ch = doc.Channels[static_cast<std::size_t>(i)];
            // The length the channel was made for; a damaged one follows the signalling rule.
            const int width = ch.IdLen == 3 || ch.IdLen == 10 ? ch.IdLen : (doc.DTMF.Signaling != 0 ? 3 : 10);
            const std::string code = FleetIdCode(*variation.Id, k, width);
            StoreCellValue(doc, env, ch.ChNum, kFieldIdCode, code);
            // Distinct codes are kept in first-seen order for the report, so channels of both
            // widths can give "005/0000000005".
            if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
        }
        for (const auto& c : codes) variant.IdCode += (variant.IdCode.empty() ? "" : "/") + c;
    }
    if (variation.Message) {
        // As the message editor stores a typed line: characters above 127 never get in.
        std::string text;
        for (char c : FleetMessageText(variation.Message->Text, k))
            if (IsEmbMsgChar(static_cast<unsigned char>(c))) text += c;
        auto& line = doc.EmbMsg.Line[static_cast<std::size_t>(variation.Message->Line - 1)];
        line = EmbMsgLineStored(text);
        // The report shows the line as stored, through EmbMsgLineShown, rather than the typed
        // text.
        variant.MessageLine = EmbMsgLineShown(line);
    }
    return variant;
}

std::string FleetOutcomeText(FleetOutcome outcome)
{
    switch (outcome) {
    case FleetOutcome::Written: return "written";
    case FleetOutcome::Verified: return "verified";
    case FleetOutcome::Failed: return "failed";
    }
    // Reached only for a value outside the enumeration.
    return "failed";
}

std::string FleetCsvHeader()
{
    // The column order must match the fields in FleetCsvLine.
    return "Radio,Finished,Port,Model,Band,Firmware,Serial,IdCode,MessageLine,Result,Reason,Seconds";
}

std::string FleetCsvLine(const FleetRecord& r)
{
    char seconds[32];
    // One decimal place: 12.34 seconds gives "12.3".
    std::snprintf(seconds, sizeof seconds, "%.1f", r.Seconds);
    const std::string fields[] = {std::to_string(r.Number), r.Finished, r.Port, r.Model, r.Band, r.Firmware, r.Serial,
                                  r.Variant.IdCode, r.Variant.MessageLine, FleetOutcomeText(r.Outcome), r.Reason,
                                  seconds};
    std::string line;
    for (std::size_t i = 0; i < std::size(fields); ++i) line += (i == 0 ? "" : ",") + CsvField(fields[i]);
    return line;
}

// ---- one cable ---------------------------------------------------------------

class FleetWriter::Slot : public UserPrompt, public LinkUi {
public:
    // Each slot works on its own copy of the run's context, with itself as the prompt, so slots
    // never share a document. plan_ keeps the unvaried document so that each radio starts from the
    // same data. comPort is the index plus one; timer_ serves the engine, and step_ drives Step.
    Slot(FleetWriter& fleet, std::size_t index, const AppContext& base, std::string portName)
        : fleet_(fleet), index_(index), portName_(std::move(portName)), ctx_(std::make_unique<AppContext>(base)),
          plan_(base.Doc.RadioData)
    {
        ctx_->Prompt = this;
        ctx_->Views = &views_;
        ctx_->Process = nullptr;   // a fleet never hands over to another program version
        ctx_->ClosePort = nullptr;
        ctx_->Setup.comPort = static_cast<int>(index) + 1;
        if (fleet.options_.Password) ctx_->Link.Password = StripText(*fleet.options_.Password);
        port_ = fleet.platform_.MakePort(index);
        timer_ = fleet.platform_.MakeTimer();
        step_ = fleet.platform_.MakeTimer();
        step_->SetCallback([this] { Step(); });
    }

    ~Slot() override
    {
        // The step callback captures this, so it is cleared before the engine is destroyed and
        // cannot call into the slot as it is torn down.
        step_->SetCallback({});
        engine_.reset();
    }

    FleetSlotState State() const { return state_; }

    void Start()
    {
        // A station slot waits and gets its number when a radio answers, while any other slot
        // writes radio index plus one at once. Either way, the first Step starts a probe from the
        // event loop.
        if (fleet_.options_.Station) {
            SetState(FleetSlotState::Waiting);
        } else {
            number_ = static_cast<int>(index_) + 1;
            SetState(FleetSlotState::Writing);
        }
        Schedule(0);
    }

    void Stop()
    {
        // A radio's session runs to its end; a look for a radio ends now.
        if (state_ == FleetSlotState::Writing) return;
        // A Waiting or Connected slot stops polling, cancels any probe and becomes Idle; a Done
        // slot stays Done.
        step_->Stop();
        if (engine_ && engine_->Active()) engine_->Cancel();
        if (state_ != FleetSlotState::Done) SetState(FleetSlotState::Idle);
    }

    // ---- UserPrompt: the answers a fleet gives without asking ----
    PromptAnswer Show(const PromptMessage& m) override
    {
        const bool question = m.buttons != PromptButtons::Ok;
        // Only the write confirmation and completion are accepted, plus a band mismatch when the
        // options allow it. The first line of the first failure message becomes the reason, and
        // later messages do not replace it.
        bool accepted = m.textId == kMsgConfirmWrite || m.textId == kMsgWriteDone;
        if (m.textId == kMsgBandDiffers) accepted = fleet_.options_.AcceptBandDiffers;
        if (!accepted && IsFailureMessage(m.textId) && reason_.empty()) reason_ = FirstLine(m.text);
        // Refused messages, and band mismatches even when accepted, reach the listener unless the
        // slot is polling quietly.
        if (!quiet_ && (!accepted || m.textId == kMsgBandDiffers)) fleet_.listener_.Message(index_, number_, m.text);
        if (!question) return PromptAnswer::Ok;
        // Accepted questions get Yes, or Ok where there is no Yes; refused ones get No on a Yes/No
        // question and Cancel otherwise.
        if (accepted) return m.buttons == PromptButtons::YesNo || m.buttons == PromptButtons::YesNoCancel
                                 ? PromptAnswer::Yes : PromptAnswer::Ok;
        return m.buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    }
    // No file dialogs: every file question is declined.
    std::optional<std::string> AskFile(const FileDialogRequest&) override { return std::nullopt; }

    // ---- LinkUi ----
    void OpenProgress(LinkEngine& engine) override { engine.StartTransfer(); }
    void CloseProgress() override {}
    void SetProgress(int percent) override
    {
        // Probe and read-back progress stay silent.
        if (phase_ == Phase::Write) fleet_.listener_.Progress(index_, number_, percent);
    }
    std::string ProgressCaption() const override { return {}; }
    void SetProgressCaption(const std::string&) override {}
    void AskPassword(std::string& password) override
    {
        // The password given up front is the one answer; a refused one is not asked again.
        if (fleet_.options_.Password && !passwordAsked_) password = StripText(*fleet_.options_.Password);
        // StartWrite resets this flag, so each write gets the given password once.
        passwordAsked_ = true;
    }
    void ReadSucceeded() override {}
    void RadioInfoReady() override {}
    void SessionEnded(bool success) override
    {
        // The engine is still on the stack: the next step runs from the event loop.
        lastSuccess_ = success;
        // ended_ lets the next Step pick up the result exactly once.
        ended_ = true;
        Schedule(0);
    }

private:
    enum class Phase { None, Probe, Write, Verify };

    void SetState(FleetSlotState state)
    {
        state_ = state;
        // The listener gets the radio's number, which is 0 while a station slot has none.
        fleet_.listener_.SlotChanged(index_, state_, number_);
    }

    void Schedule(int ms) { step_->Start(ms); }

    void NewEngine()
    {
        // The old engine is destroyed first, so it detaches from the port and timer before a new
        // engine is built on them.
        engine_.reset();
        engine_ = std::make_unique<LinkEngine>(*ctx_, *port_, *timer_, *this);
        engine_->SetPortSearch(false);
    }

    // Reads the information area: it names the radio (serial number), and in
    // station mode it is how a radio on the cable is noticed.
    void StartProbe()
    {
        phase_ = Phase::Probe;
        ended_ = false;
        reason_.clear();
        // quiet_ hides the messages of polls on a cable that may be empty. The radio info is
        // cleared so that the serial number read afterwards belongs to this radio.
        quiet_ = fleet_.options_.Station && state_ != FleetSlotState::Writing;
        probeStarted_ = fleet_.platform_.Seconds();
        ctx_->Doc.RadioInfo = RadioInfoRec{};
        NewEngine();
        engine_->ReadRadioInfo();
        // When the call neither starts a session nor reports an end, a failed end is reported here
        // so that Step still moves on.
        if (!engine_->Active() && !ended_) SessionEnded(false);
    }

    void StartWrite()
    {
        phase_ = Phase::Write;
        ended_ = false;
        passwordAsked_ = false;
        quiet_ = false;
        // The plan is copied in again for each radio, so earlier ID codes and message lines never
        // carry over; number_ selects this radio's variation.
        ctx_->Doc.RadioData = plan_;
        const CoreServices services = ctx_->Services();
        variant_ = ApplyFleetVariation(ctx_->Doc.RadioData, ChannelEnv{services, ctx_->Doc.Model},
                                       fleet_.options_.Variation, number_);
        NewEngine();
        engine_->WriteToRadio();
        if (!engine_->Active() && !ended_) SessionEnded(false);
    }

    // Reads the radio back in the same session's port and compares every written block.
    void StartVerify()
    {
        // The written image and the test data are saved so that FinishVerify can compare against
        // them after the read-back and then put the test data back.
        written_ = engine_->Image();
        testData_ = ctx_->Doc.Factory.TestData;
        phase_ = Phase::Verify;
        ended_ = false;
        engine_->ReadBack();
        if (!engine_->Active() && !ended_) SessionEnded(false);
    }

    void FinishVerify()
    {
        VerifyReport report;
        // Without a successful read-back nothing is compared, and the report keeps its initial
        // outcome. Test data counts only in test mode.
        if (lastSuccess_) {
            report.Parts = DifferingParts(written_, engine_->Image());
            report.TestDataDiffers = ctx_->Doc.Factory.TestMode && ctx_->Doc.Factory.TestData != testData_;
            report.Outcome = report.Parts.empty() && !report.TestDataDiffers ? VerifyOutcome::Passed
                                                                              : VerifyOutcome::Differs;
        }
        // The read-back never becomes part of the next radio's document.
        ctx_->Doc.Factory.TestData = testData_;
        if (report.Outcome == VerifyOutcome::Passed) return Finish(FleetOutcome::Verified);
        std::string text = VerifyReportText(ctx_->Lang, report);
        // The record gets a single line with newlines turned into spaces, while the listener gets
        // the full multi-line report.
        std::replace(text.begin(), text.end(), '\n', ' ');
        // A read-back that broke off says why first (no answer, bad reply).
        if (report.Outcome == VerifyOutcome::NotRead && !reason_.empty()) text = reason_ + " " + text;
        if (!quiet_) fleet_.listener_.Message(index_, number_, VerifyReportText(ctx_->Lang, report));
        reason_ = text;
        Finish(FleetOutcome::Failed);
    }

    void Step()
    {
        // When no session is under way (the first step, or after a poll delay), a new probe
        // starts, unless the fleet is stopping and the slot is not writing.
        if (phase_ == Phase::None || (!ended_ && !engine_)) {
            if (fleet_.stopping_ && state_ != FleetSlotState::Writing) return;
            StartProbe();
            return;
        }
        if (!ended_) return;
        // Cleared so that each session end is handled once.
        ended_ = false;
        const bool station = fleet_.options_.Station;
        if (phase_ == Phase::Probe) {
            // Only a slot without station mode probes while Writing. Its one probe either names
            // the radio and leads to the write, or ends as a failure.
            if (state_ == FleetSlotState::Writing) {
                if (lastSuccess_) {
                    serial_ = StripText(ctx_->Doc.RadioInfo.InfoText30.Str());
                    StartWrite();
                } else {
                    Finish(FleetOutcome::Failed);
                }
                return;
            }
            if (fleet_.stopping_) return Idle();
            // A probe that finds a radio while Waiting takes the next fleet number, and the
            // radio's time counts from that probe.
            if (state_ == FleetSlotState::Waiting && lastSuccess_) {
                // A radio answered: it is the next one.
                number_ = fleet_.NextNumber();
                serial_ = StripText(ctx_->Doc.RadioInfo.InfoText30.Str());
                started_ = probeStarted_;
                SetState(FleetSlotState::Writing);
                StartWrite();
                return;
            }
            // A Connected slot still holds the radio it wrote, so a successful probe changes
            // nothing and the radio is not rewritten. A failed probe means the cable is free, and
            // the slot goes back to waiting. Either way, it polls again after PollMs.
            if (state_ == FleetSlotState::Connected && !lastSuccess_) SetState(FleetSlotState::Waiting);
            phase_ = Phase::None;
            Schedule(fleet_.options_.PollMs);
            return;
        }
        if (phase_ == Phase::Write && lastSuccess_ && fleet_.options_.Verify) return StartVerify();
        // The write (or its read-back) ended.
        if (phase_ == Phase::Verify) FinishVerify();
        else Finish(lastSuccess_ ? FleetOutcome::Written : FleetOutcome::Failed);
        // A station slot returns to polling as Connected, or becomes Idle while stopping; any
        // other slot was already set Done by Finish.
        if (station && !fleet_.stopping_) {
            SetState(FleetSlotState::Connected);
            phase_ = Phase::None;
            Schedule(fleet_.options_.PollMs);
        } else if (station) {
            Idle();
        }
    }

    void Idle()
    {
        phase_ = Phase::None;
        SetState(FleetSlotState::Idle);
        // Checked here because this slot may be the last to go quiet.
        fleet_.CheckFinished();
    }

    void Finish(FleetOutcome outcome)
    {
        FleetRecord r;
        r.Number = number_;
        r.Port = portName_;
        r.Finished = fleet_.platform_.LocalDateTime();
        // Model, band, firmware and variation are filled only once a write has begun, so a failed
        // probe leaves them empty.
        if (engine_ && (phase_ == Phase::Write || phase_ == Phase::Verify)) {
            const RadioIdent& id = engine_->Ident();
            r.Model = id.ModelCode.empty() ? std::string() : ModelNameOf(id.ModelCode);
            r.Band = id.ModelCode.empty() ? std::string() : BandTextOf(id.BandCode);
            // A band code that has no text is written as its number.
            if (r.Band.empty() && !id.ModelCode.empty()) r.Band = std::to_string(id.BandCode);
            r.Firmware = id.Firmware;
            r.Variant = variant_;
        }
        r.Serial = serial_;
        r.Outcome = outcome;
        if (outcome == FleetOutcome::Failed) r.Reason = reason_.empty() ? std::string("session ended") : reason_;
        // A station radio counts from the probe that found it; any other slot counts from its one
        // probe.
        const double began = fleet_.options_.Station ? started_ : probeStarted_;
        r.Seconds = std::max(0.0, fleet_.platform_.Seconds() - began);
        // Cleared so that the next radio on a station slot starts without them.
        serial_.clear();
        variant_ = {};
        // Done is set before Record, so CheckFinished already sees it.
        if (!fleet_.options_.Station) {
            phase_ = Phase::None;
            SetState(FleetSlotState::Done);
        }
        fleet_.Record(index_, r);
    }

    FleetWriter& fleet_;
    std::size_t index_;
    std::string portName_;
    std::unique_ptr<AppContext> ctx_;
    RadioDataRec plan_;
    ViewNotifier views_;
    std::unique_ptr<SerialPort> port_;
    std::unique_ptr<OneShotTimer> timer_;
    std::unique_ptr<OneShotTimer> step_;
    std::unique_ptr<LinkEngine> engine_;  // after port and timer: it detaches from them first

    FleetSlotState state_ = FleetSlotState::Idle;
    Phase phase_ = Phase::None;
    // 0 until a station slot has a radio; otherwise the index plus one.
    int number_ = 0;
    bool ended_ = false;
    bool lastSuccess_ = false;
    bool quiet_ = false;
    bool passwordAsked_ = false;
    std::string reason_;
    std::string serial_;
    FleetVariant variant_;
    RadioImage written_{};
    decltype(FactoryState::TestData) testData_{};
    double probeStarted_ = 0;
    double started_ = 0;
};

// ---- the fleet ----------------------------------------------------------------

FleetWriter::FleetWriter(const AppContext& base, std::vector<std::string> portNames, FleetOptions options,
                         FleetPlatform& platform, FleetListener& listener)
    : options_(std::move(options)), platform_(platform), listener_(listener)
{
    // One slot per port, in the given order; the index chooses the port and, without station mode,
    // the radio number.
    for (std::size_t i = 0; i < portNames.size(); ++i)
        slots_.push_back(std::make_unique<Slot>(*this, i, base, portNames[i]));
}

FleetWriter::~FleetWriter() = default;

void FleetWriter::Start()
{
    // Runs once. With no ports, CheckFinished reports the fleet finished at once.
    if (started_) return;
    started_ = true;
    for (auto& s : slots_) s->Start();
    CheckFinished();
}

void FleetWriter::Stop()
{
    if (!Running() || stopping_) return;
    stopping_ = true;
    // Writing slots keep going until their radio's session ends, and the last one to go quiet
    // triggers the finish.
    for (auto& s : slots_) s->Stop();
    CheckFinished();
}

std::size_t FleetWriter::Failures() const
{
    return static_cast<std::size_t>(std::count_if(records_.begin(), records_.end(), [](const FleetRecord& r) {
        return r.Outcome == FleetOutcome::Failed;
    }));
}

void FleetWriter::Record(std::size_t slot, const FleetRecord& record)
{
    // Stored before the listener hears of it, then finishing is checked, since this may have been
    // the last radio.
    records_.push_back(record);
    listener_.RadioFinished(slot, record);
    CheckFinished();
}

void FleetWriter::CheckFinished()
{
    // Finished is reported at most once, and never before Start.
    if (!started_ || finished_) return;
    const bool allQuiet = std::all_of(slots_.begin(), slots_.end(), [](const auto& s) {
        return s->State() == FleetSlotState::Done || s->State() == FleetSlotState::Idle;
    });
    if (!allQuiet) return;
    finished_ = true;
    listener_.Finished();
}

}  // namespace kv
