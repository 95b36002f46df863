/*
 * Runs serial sessions with the radio: reading or writing the memory image, reading the
 * information area, and the port search through ReadState. A command sets Kind() and tests the
 * port. The session then steps through a state machine. Send writes a frame, arms the wait timer
 * and records the awaited reply. OnComm collects bytes for Dispatch, which accepts only that reply
 * and calls NextStep. OnWaitTimer retries or asks the user. Kind, the states and the password
 * retries live in the shared link session. promptDepth_ makes events be dropped while a box is
 * open.
 */
#include "link/LinkEngine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "document/Codecs.h"
#include "link/LinkReplies.h"
#include "link/MemoryMap.h"
#include "settings/CableReport.h"

namespace kv {

namespace {

// This is the last image address. With 16-byte blocks from 0, the last block sent starts at
// 0x12F0, because the next one, 0x1300, lies past this end.
constexpr int kImageEnd = 4863;        // 0x12FF
// The block address grows before each send, so starting 16 below makes 0x1400 the first block
// requested; the last one is 0x15F0.
constexpr int kInfoStart = 5104;       // 0x13F0: the first block sent is 0x1400
constexpr int kInfoEnd = 5631;         // 0x15FF
inline constexpr std::string_view kSoftwareCode = "V200";

// Characters up to the first 00 (at most count).
std::string AsciiField(const Bytes& r, std::size_t from, std::size_t count)
{
    std::string s;
    for (std::size_t i = from; i < from + count && i < r.size() && r[i] != 0; ++i) s += static_cast<char>(r[i]);
    return s;
}

}  // namespace

Bytes ProgramFrame() { return Bytes{'P', 'R', 'O', 'G', 'R', 'A', 'M'}; }
Bytes IdentFrame() { return Bytes{0x02}; }
Bytes EndFrame() { return Bytes{'E', 'N', 'D'}; }

Bytes ReadFrame(int address)
{
    // Requests 16 bytes at a big-endian address; for example, 0x0120 gives 'R', 0x01, 0x20, 0x10.
    return Bytes{'R', static_cast<std::uint8_t>((address >> 8) & 0xFF), static_cast<std::uint8_t>(address & 0xFF), 0x10};
}

std::uint8_t FrameChecksum(const Bytes& frame, std::size_t from, std::size_t count)
{
    // A plain byte sum, kept to its low 8 bits, that stops at the end of the frame.
    unsigned sum = 0;
    for (std::size_t i = from; i < from + count && i < frame.size(); ++i) sum += frame[i];
    return static_cast<std::uint8_t>(sum & 0xFF);
}

// 22 bytes: 'W', the address high and low bytes, length 0x10, 16 data bytes, a checksum over bytes
// 1 to 19 (address, length and data), then kAck.
Bytes WriteFrame(int address, const std::uint8_t* data16)
{
    Bytes f;
    f.reserve(22);
    f.push_back('W');
    f.push_back(static_cast<std::uint8_t>((address >> 8) & 0xFF));
    f.push_back(static_cast<std::uint8_t>(address & 0xFF));
    f.push_back(0x10);
    for (int i = 0; i < 16; ++i) f.push_back(data16[i]);
    f.push_back(FrameChecksum(f, 1, 19));
    f.push_back(kAck);
    return f;
}

bool IsValidDataFrame(const Bytes& r, int address)
{
    // A data reply has the write-frame layout. Its length byte must match the total size (length +
    // 6), and its checksum covers bytes 1 to size-3.
    if (r.size() < 22 || r[0] != 'W') return false;
    if (((r[1] << 8) | r[2]) != address) return false;
    if (r.size() != static_cast<std::size_t>(r[3]) + 6) return false;
    if (r.back() != kAck) return false;
    return FrameChecksum(r, 1, r.size() - 3) == r[r.size() - 2];
}

LinkEngine::LinkEngine(LinkContext ctx, SerialPort& port, OneShotTimer& waitTimer, LinkUi& ui)
    : ctx_(ctx), port_(port), timer_(waitTimer), ui_(ui)
{
    // Both registrations are undone in the destructor, so no port event or timer tick reaches a
    // destroyed engine.
    port_.SetListener(this);
    timer_.SetCallback([this] { OnWaitTimer(); });
    image_.fill(0xFF);
    infoImage_.fill(0xFF);
}

LinkEngine::~LinkEngine()
{
    timer_.SetCallback({});
    port_.SetListener(nullptr);
}

PromptAnswer LinkEngine::Ask(int textId, PromptButtons buttons, PromptIcon icon)
{
    // Serial events that arrive while the box is open must not advance the session.
    ++promptDepth_;
    const PromptAnswer a = ShowMessage(Services(), textId, buttons, icon);
    --promptDepth_;
    return a;
}

// ---- commands ---------------------------------------------------------------

bool LinkEngine::ConfirmSession(int kind, int confirmTextId)
{
    if (Active()) return false;
    Kind() = kind;
    ReadState() = 0;
    WriteState() = 0;
    receiving_ = false;
    // The port is opened once as a test before the user is asked.
    if (!OpenLinkPort()) {
        Kind() = kCommIdle;
        return false;
    }
    port_.Close();
    if (Ask(confirmTextId, PromptButtons::OkCancel, PromptIcon::Question) != PromptAnswer::Ok) {
        Kind() = kCommIdle;
        return false;
    }
    // The image is prepared only after the user confirms; for a write, WriteToRadio then encodes
    // the document into it.
    PrepareImage(image_);
    return true;
}

void LinkEngine::ReadFromRadio()
{
    // Nothing is sent yet: the port was closed again after the test, and StartTransfer reopens it.
    if (ConfirmSession(kCommRead, kMsgConfirmRead)) ui_.OpenProgress(*this);
}

void LinkEngine::WriteToRadio()
{
    if (!ConfirmSession(kCommWrite, kMsgConfirmWrite)) return;
    DocumentToImage(ctx_.Doc, image_);
    ui_.OpenProgress(*this);
}

void LinkEngine::ReadBack()
{
    if (Active()) return;
    Kind() = kCommRead;
    ReadState() = 0;
    WriteState() = 0;
    receiving_ = false;
    if (!OpenLinkPort()) {
        Kind() = kCommIdle;
        return;
    }
    port_.Close();
    PrepareImage(image_);
    // Like a confirmed read, but without the question. readBack_ makes EndSession skip
    // ReadSucceeded and the done message.
    readBack_ = true;
    ui_.OpenProgress(*this);
}

void LinkEngine::ReadRadioInfo()
{
    if (Active()) return;
    Kind() = kCommRadioInfo;
    if (!OpenLinkPort()) {
        Kind() = kCommIdle;
        return;
    }
    // The information read opens no progress window: the port stays open and the handshake starts
    // at once.
    programTries_ = 0;
    identRetries_ = 3;
    SendProgramRequest();
}

void LinkEngine::StartTransfer()
{
    // Only reads and writes start here. If the port fails to open, the session ends directly, as
    // nothing was sent.
    if (Kind() != kCommRead && Kind() != kCommWrite) return;
    lastPercent_ = 0;
    ui_.SetProgress(0);
    programTries_ = 0;
    identRetries_ = 3;
    if (!OpenLinkPort()) {
        EndSession(false);
        return;
    }
    SendProgramRequest();
}

void LinkEngine::CompleteRead()
{
    // Decoding replaces the working document, which is then marked untitled under the name
    // new.dat.
    ImageToDocument(image_, ctx_.Doc, ctx_.Capabilities, *ctx_.Views);
    ctx_.Doc.FileName = "new.dat";
    ctx_.Doc.Untitled = true;
}

void LinkEngine::Cancel()
{
    if (Active()) FinishSession(false);
}

// ---- port and frames --------------------------------------------------------

bool LinkEngine::OpenLinkPort()
{
    if (Kind() == kCommRadioInfo) {
        blockAddress_ = kInfoStart;
        endAddress_ = kInfoEnd;
    } else {
        // -16 makes the first block address 0. During a write, a negative address also marks the
        // test-data step (see SendCurrentBlock).
        blockAddress_ = -16;
        endAddress_ = kImageEnd;
    }
    blockSize_ = 16;
    lastPercent_ = 0;
    verifyFrom_ = 0;
    rewritten_ = false;
    testDataRetries_ = 3;
    timer_.Stop();
    // One retry counter per block index (blockAddress_ / blockSize_), each allowing 3 resends;
    // OnWaitTimer uses them.
    blockRetries_.assign(static_cast<std::size_t>(RoundedQuotient(endAddress_, blockSize_)) + 1, 3);

    if (port_.IsOpen()) port_.Close();
    const SerialSettings settings{ctx_.Setup.comPort, ctx_.Setup.Handshaking, ctx_.Setup.StopBit};
    rxExpected_ = 1;
    threshold_ = 1;
    if (!port_.Open(settings)) {
        // Say why when the system tells: unplugged, no permission, held by another program.
        std::string text = LangText(ctx_.Lang, kMsgPortError);
        const std::string device = port_.DeviceName(settings.Port);
        if (const auto reason = PortFaultText(ctx_.Lang, port_.OpenFault(), device, settings.Port); !reason.empty())
            text += "\n" + reason;
        // Raised around the box as in Ask, so serial events that arrive meanwhile are dropped.
        ++promptDepth_;
        ShowText(Services(), kMsgPortError, text, PromptButtons::Ok, PromptIcon::Error);
        --promptDepth_;
        return false;
    }
    port_.SetReceiveThreshold(1);
    return true;
}

void LinkEngine::Send(const Bytes& frame, int replyLength, Awaiting awaiting, bool ident)
{
    // A port lost while a box was open is handled here, at the next send.
    if (portLost_) {
        EndOnPortLoss();
        return;
    }
    timer_.Start(kWaitTimerMs);
    if (ident) {
        // The identity reply is gathered byte by byte (threshold 1) until 16 bytes are held. Other
        // replies arrive as one event of replyLength bytes.
        threshold_ = 1;
        rxExpected_ = 16;
        rxCount_ = 0;
    } else {
        threshold_ = replyLength;
        rxExpected_ = replyLength;
    }
    awaiting_ = awaiting;
    port_.SetReceiveThreshold(threshold_);
    // Stale bytes from an earlier frame are dropped before the new frame goes out.
    port_.ClearBuffers();
    port_.Write(frame);
}

void LinkEngine::SendProgramRequest()
{
    receiving_ = true;
    // The state is set to 1 for the kind, so the program acknowledgement reaches the first step of
    // NextStep. An unknown kind drops to idle, but the frame is still sent.
    switch (Kind()) {
    case kCommRead:
    case kCommRadioInfo:
    case kCommPortSearch:  // the search runs its own handshake in ReadState
        ReadState() = 1;
        WriteState() = 0;
        break;
    case kCommWrite:
        WriteState() = 1;
        ReadState() = 0;
        break;
    default:
        Kind() = kCommIdle;
        ReadState() = 0;
        WriteState() = 0;
        break;
    }
    Send(ProgramFrame(), 3, Awaiting::ProgramAck);
}

void LinkEngine::SendIdentRequest() { Send(IdentFrame(), 16, Awaiting::Ident, true); }

void LinkEngine::SendPasswordRead() { Send(ReadFrame(kPasswordBlock), 22, Awaiting::PasswordBlock); }

void LinkEngine::SendCurrentBlock()
{
    const bool write = Kind() == kCommWrite;
    if (write && blockAddress_ < 0) {
        // A repeat while the test-data block is awaited sends that block again.
        SendTestDataWrite();
        return;
    }
    if (blockAddress_ >= endAddress_) {
        if (write) SendSyncProbe();
        else BeginEnd();
        return;
    }
    if (write) {
        UpdateProgress();
        // Progress is updated before sending, so a write shows the share of blocks sent; a read
        // updates it when the block is stored.
        Send(WriteFrame(blockAddress_, image_.data() + blockAddress_), 1, Awaiting::WriteAck);
    } else {
        Send(ReadFrame(blockAddress_), 22, Awaiting::DataBlock);
    }
}

void LinkEngine::SendNextBlock()
{
    blockAddress_ += blockSize_;
    SendCurrentBlock();
}

void LinkEngine::SendTestDataRead() { Send(ReadFrame(kTestDataBlock), 22, Awaiting::TestDataBlock); }

void LinkEngine::SendTestDataWrite()
{
    // Byte 15 of the working copy is set to 0xA5 before every test-data write, whatever the dialog
    // held there.
    ctx_.Doc.Factory.TestData[15] = 0xA5;
    Send(WriteFrame(kTestDataBlock, ctx_.Doc.Factory.TestData.data()), 1, Awaiting::WriteAck);
}

void LinkEngine::BeginEnd()
{
    if (Kind() == kCommWrite) {
        // 69 is the end state: NextStep counts the END acknowledgement in it as success, and a
        // timeout in it also ends with success.
        WriteState() = 69;
    } else if (Kind() == kCommRead || Kind() == kCommRadioInfo) {
        ReadState() = 69;
    } else {
        FinishSession(false);
        return;
    }
    SendEnd();
}

void LinkEngine::SendEnd() { Send(EndFrame(), 1, Awaiting::EndAck); }

void LinkEngine::UpdateProgress()
{
    if (Kind() != kCommRead && Kind() != kCommWrite) return;
    if (blockAddress_ < 0) return;
    // For example, blockAddress_ 2432 of 4863 gives about 50. The bar moves only when the percent
    // rises by at least 1.
    const int percent = static_cast<int>(RoundedQuotient(static_cast<long>(blockAddress_) * 100, endAddress_));
    if (percent - lastPercent_ >= 1) {
        lastPercent_ = percent;
        ui_.SetProgress(percent);
    }
}

// ---- receiving --------------------------------------------------------------

void LinkEngine::OnComm()
{
    // The port is drained before the checks, so bytes that arrive while a box is open or no
    // session listens are thrown away, not kept.
    Bytes bytes = port_.ReadAll();
    if (promptDepth_ > 0 || !receiving_) return;
    surplus_ = false;
    // Fixed-length path: one event is one reply. Extra bytes are cut off, and surplus_ records
    // that they came.
    if (threshold_ == rxExpected_) {
        surplus_ = bytes.size() > static_cast<std::size_t>(rxExpected_);
        if (surplus_) bytes.resize(static_cast<std::size_t>(rxExpected_));
        rxBuffer_ = bytes;
        Dispatch(rxBuffer_);
        return;
    }
    // Accumulating path, used for the identity: bytes join the buffer until rxExpected_ are held,
    // then the counters reset and the held reply is dispatched.
    if (rxCount_ == 0) rxBuffer_.clear();
    rxBuffer_.insert(rxBuffer_.end(), bytes.begin(), bytes.end());
    rxCount_ = static_cast<int>(rxBuffer_.size());
    if (rxCount_ < rxExpected_) return;
    rxExpected_ = 0;
    rxCount_ = 0;
    const Bytes held = rxBuffer_;
    rxBuffer_.clear();
    Dispatch(held);
}

void LinkEngine::OnPortLost()
{
    if (!Active()) return;
    timer_.Stop();
    receiving_ = false;
    if (promptDepth_ > 0) {
        // A box is open inside a handler: the session ends when it next sends.
        portLost_ = true;
        return;
    }
    EndOnPortLoss();
}

void LinkEngine::EndOnPortLoss()
{
    portLost_ = false;
    timer_.Stop();
    receiving_ = false;
    // Ask raises promptDepth_, so events during the message are dropped; EndSession then closes
    // the port.
    Ask(kMsgPortError, PromptButtons::Ok, PromptIcon::Error);
    EndSession(false);
}

void LinkEngine::Dispatch(const Bytes& reply)
{
    if (Kind() == kCommPortSearch) {
        DispatchSearch(reply);
        return;
    }
    // Each awaited reply is taken once: a late duplicate never advances the session twice.
    const Awaiting awaited = awaiting_;
    // In a write's block step, DispatchWriteBlock sees the reply first and consumes it when it
    // returns true.
    if (Kind() == kCommWrite && WriteState() == 4 && DispatchWriteBlock(reply, awaited)) return;
    // Write and END acknowledgements both have a reply length of 1; the awaited value tells them
    // apart.
    if (IsAck(reply) && (awaited == Awaiting::WriteAck || awaited == Awaiting::EndAck)) {
        awaiting_ = Awaiting::Nothing;
        timer_.Stop();
        NextStep();
    } else if (IsProgramAck(reply) && awaited == Awaiting::ProgramAck) {
        awaiting_ = Awaiting::Nothing;
        timer_.Stop();
        NextStep();
    } else if (IsIdentReply(reply) && awaited == Awaiting::Ident) {
        awaiting_ = Awaiting::Nothing;
        // The information read only needs the radio to answer: its identity is not parsed, and
        // RefusedWrite stops only a write.
        if (Kind() != kCommRadioInfo) ParseIdent(reply);
        if (!RefusedWrite()) NextStep();
    } else if (awaited == Awaiting::TestDataBlock && IsValidDataFrame(reply, kTestDataBlock)) {
        awaiting_ = Awaiting::Nothing;
        // Bytes 4 to 19 are the frame's 16 data bytes.
        std::copy(reply.begin() + 4, reply.begin() + 20, ctx_.Doc.Factory.TestData.begin());
        NextStep();
    } else if (awaited == Awaiting::PasswordBlock && IsValidDataFrame(reply, kPasswordBlock) &&
               (ReadState() == 3 || WriteState() == 3)) {
        awaiting_ = Awaiting::Nothing;
        CheckPassword(reply);
    } else if (awaited == Awaiting::DataBlock && IsValidDataFrame(reply, blockAddress_) && reply[3] == blockSize_) {
        awaiting_ = Awaiting::Nothing;
        StoreBlock(reply);
        NextStep();
    }
    // Anything else is ignored; the response timer acts.
}

void LinkEngine::ParseIdent(const Bytes& r)
{
    // Identity layout: bytes 1 to 7 are the model text, byte 8 the band code, bytes 9 to 12 the
    // firmware text, and byte 13 the flags.
    ident_.ModelCode = AsciiField(r, 1, 7);
    ident_.BandCode = r[8];
    ident_.Firmware = AsciiField(r, 9, 4);
    ident_.Flags = r[13];
    // The flags byte and the firmware text (0x12F8 to 0x12FB) are copied into the image. The
    // radio's model text is copied too, except in test mode, which leaves those image bytes as
    // they were.
    image_[0x12FC] = r[13];
    MergeCapabilityBits(ctx_.Capabilities, r[13]);
    if (!ctx_.Doc.Factory.TestMode)
        for (int i = 0; i < 7; ++i) image_[memory_map::kModelCode + i] = r[1 + i];
    for (int i = 0; i < 4; ++i) image_[0x12F8 + i] = r[9 + i];
}

void LinkEngine::CheckPassword(const Bytes& r)
{
    // The password is the last 4 data bytes of the block (reply bytes 16 to 19). A 00 or FF ends
    // it early, and StripText then trims it.
    std::string text(4, '\0');
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t b = r[4 + 12 + i];
        if (b == 0x00 || b == 0xFF) break;
        text[i] = static_cast<char>(b);
    }
    const std::string radioPassword = StripText(text);
    // An empty radio password is accepted without a question.
    auto accepted = [&] { return radioPassword.empty() || radioPassword == ctx_.Link.Password; };
    if (accepted()) {
        NextStep();
        return;
    }
    timer_.Stop();
    ++promptDepth_;
    // With the timer stopped and events held off, the user is asked. The check is then repeated
    // against ctx_.Link.Password as it stands after the dialog.
    ui_.AskPassword(ctx_.Link.Password);
    --promptDepth_;
    if (accepted()) {
        NextStep();
        return;
    }
    ++promptDepth_;
    ShowText(Services(), 0, kPasswordFailureText, PromptButtons::Ok, PromptIcon::Error);
    --promptDepth_;
    FinishSession(false);
}

bool LinkEngine::RefusedWrite()
{
    // Only writes are refused, when bit 2 or bit 3 of the identity flags is set; when both are
    // set, bit 3 chooses the message.
    if (Kind() != kCommWrite || (ident_.Flags & 0x0C) == 0) return false;
    timer_.Stop();
    Ask((ident_.Flags & 0x08) ? kMsgRefusedBit3 : kMsgRefusedBit2, PromptButtons::Ok, PromptIcon::Warning);
    FinishSession(false);
    return true;
}

bool LinkEngine::CheckRadioModel()
{
    timer_.Stop();
    const bool write = Kind() == kCommWrite;
    const std::string docModel = StripText(ctx_.Doc.Model.ModelCode);
    const int docBand = BandCodeOf(ctx_.Doc.Model.BandText);
    const std::string& radioModel = ident_.ModelCode;
    const bool known = radioModel == kModelRV450 || radioModel == kModelRV450M;

    // Bands are compared only for a write, so a read from a radio of another band passes this
    // test.
    const bool bandOk = !write || docBand == ident_.BandCode;
    bool modelOk = radioModel == docModel;
    // A different model passes for a read when the radio is one of the two known models. For a
    // write it passes only in test mode, with both the radio and the document being known models.
    if (!modelOk) modelOk = write ? (ctx_.Doc.Factory.TestMode && known && (docModel == kModelRV450 || docModel == kModelRV450M))
                                  : known;
    const bool firmOk = ctx_.Versions.Pairs(kSoftwareCode, ident_.Firmware);
    if (bandOk && modelOk && firmOk) return true;

    if (!modelOk) {
        Ask(kMsgOtherModel, PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    if (!firmOk) {
        const std::string question = VersionMessage(ctx_.Lang, kSoftwareCode, ident_.Firmware, kVersionOfRadio);
        ++promptDepth_;
        const PromptAnswer a = ShowText(Services(), 9062, question, PromptButtons::YesNo, PromptIcon::Question);
        // Yes offers a hand-over to the radio's version when process control is present, passing a
        // callback that closes the port. The session fails either way.
        if (a == PromptAnswer::Yes && ctx_.Process)
            SwitchToVersion(Services(), ctx_.Versions, ctx_.Paths.RootFolder, ctx_.Paths.ProgramName, ident_.Firmware,
                            *ctx_.Process, [this] { port_.Close(); }, [this] { return ctx_.ReadyToHandOver(); });
        --promptDepth_;
        return false;
    }
    const int docGroup = BandGroupOf(docBand);
    // Only a band that differs within the same group, 3 or lower, can be accepted by the user; OK
    // lets the session go on.
    if (docGroup <= 3 && docGroup == BandGroupOf(ident_.BandCode))
        return Ask(kMsgBandDiffers, PromptButtons::OkCancel, PromptIcon::Warning) == PromptAnswer::Ok;
    Ask(kMsgBandIncompatible, PromptButtons::Ok, PromptIcon::Warning);
    return false;
}

void LinkEngine::StoreBlock(const Bytes& r)
{
    for (int i = 0; i < 16; ++i) {
        const int a = blockAddress_ + i;
        // The target array is chosen by where the block starts; addresses outside the image are
        // dropped.
        if (blockAddress_ < kRadioInfoBase) {
            if (a >= 0 && a < kRadioImageSize) image_[a] = r[4 + i];
        } else if (blockAddress_ < kRadioInfoBase + kRadioInfoImageSize) {
            infoImage_[a - kRadioInfoBase] = r[4 + i];
        }
    }
    UpdateProgress();
}

void LinkEngine::NextStep()
{
    timer_.Stop();
    switch (Kind()) {
    case kCommRead:
    case kCommWrite: {
        const bool write = Kind() == kCommWrite;
        int& state = write ? WriteState() : ReadState();
        // Read states are 1, 2, 3 and 5; write states are 1, 2, 3 and 4; 69 is the end state for
        // both.
        const int blockState = write ? 4 : 5;
        if (state == 1) {
            // The program acknowledgement leads to the identity request, the identity reply to the
            // password read, and the password check to the model check and the blocks.
            state = 2;
            SendIdentRequest();
        } else if (state == 2) {
            state = 3;
            SendPasswordRead();
        } else if (state == 3) {
            if (!CheckRadioModel()) {
                FinishSession(false);
                return;
            }
            state = blockState;
            // In test mode the test-data block goes first. For a read, its reply comes back here
            // in state 5, and SendNextBlock then moves from -16 to address 0.
            if (!ctx_.Doc.Factory.TestMode) SendNextBlock();
            else if (write) SendTestDataWrite();
            else SendTestDataRead();
        } else if (state == blockState) {
            SendNextBlock();
        } else {
            // Any other state ends the session; only 69, reached after the END acknowledgement,
            // counts as success.
            FinishSession(state == 69);
        }
        return;
    }
    case kCommRadioInfo:
        switch (ReadState()) {
        // The information read skips the password: state 3 here waits for the identity reply, then
        // state 5 repeats for each block.
        case 1: ReadState() = 3; SendIdentRequest(); return;
        case 3:
        case 5: ReadState() = 5; SendNextBlock(); return;
        case 69: FinishSession(true); return;
        default: FinishSession(false); return;
        }
    default: FinishSession(false); return;
    }
}

// ---- timeouts and prompts ---------------------------------------------------

void LinkEngine::OnWaitTimer()
{
    timer_.Stop();
    // A timeout while a box is open is dropped, and the timer is not restarted.
    if (promptDepth_ > 0) return;
    const Awaiting awaited = awaiting_;
    // The awaited reply is cleared, so a late answer to the timed-out frame is ignored.
    awaiting_ = Awaiting::Nothing;
    const bool testMode = ctx_.Doc.Factory.TestMode;
    auto giveUpHandshake = [&] {
        // Outside test mode, with portSearch_ set, a failed handshake starts a port search instead
        // of asking the user.
        if (testMode || !portSearch_) AskRetryAll();
        else StartPortSearch();
    };
    auto retryBlock = [&] {
        const int index = blockAddress_ / blockSize_;
        if (blockAddress_ >= 0 && index < static_cast<int>(blockRetries_.size()) && blockRetries_[index] >= 1) {
            --blockRetries_[index];
            SendCurrentBlock();
        } else {
            AskRetryAll();
        }
    };
    switch (Kind()) {
    case kCommRead:
    case kCommWrite: {
        const bool write = Kind() == kCommWrite;
        const int state = write ? WriteState() : ReadState();
        if (state == 1) {
            ++programTries_;
            // For example, a write resends after timeouts 1 to 3 and gives up at the 4th; a read
            // allows 5 resends.
            if (programTries_ <= (write ? 3 : 5)) SendProgramRequest();
            else giveUpHandshake();
        } else if (state == 2) {
            // identRetries_ starts at 3. Values 3 and 2 restart the whole handshake and 1 gives
            // up, so two restarts are allowed.
            const int was = identRetries_--;
            if (was >= 2) SendProgramRequest();  // the handshake restarts
            else giveUpHandshake();
        } else if (state == 3) {
            // The password counter lives in the shared link state and follows the same count; when
            // it runs out, the user is asked.
            const int was = ctx_.Link.PasswordRetry--;
            if (was >= 2) SendPasswordRead();
            else AskRetryAll();
        } else if ((!write && state == 5) || (write && state == 4)) {
            // For a write, OnWriteBlockTimeout gets the first chance. Otherwise the block's
            // counter allows 3 resends before the user is asked.
            if (!write || !OnWriteBlockTimeout(awaited)) retryBlock();
        } else if (state == 69) {
            FinishSession(true);  // an unanswered end request still ends a good session
        }
        return;
    }
    case kCommRadioInfo:
        if (ReadState() == 1) {
            ++programTries_;
            // The information read allows 3 program resends; an identity or block timeout asks the
            // user at once.
            if (programTries_ > 3) AskRetryInfo();
            else SendProgramRequest();
        } else if (ReadState() == 3 || ReadState() == 5) {
            AskRetryInfo();
        } else if (ReadState() == 69) {
            FinishSession(true);
        }
        return;
    case kCommPortSearch:
        if (ReadState() == 1) {
            ++programTries_;
            if (programTries_ > 3) TryNextSetting(true);
            else SendProgramRequest();
        } else if (ReadState() == 2 || ReadState() == 3) {
            TryNextSetting(true);
        }
        return;
    default: return;
    }
}

void LinkEngine::AskRetryAll()
{
    // All counters are reset before asking, so a retry starts with full allowances.
    identRetries_ = 3;
    ctx_.Link.PasswordRetry = 3;
    std::fill(blockRetries_.begin(), blockRetries_.end(), 3);
    programTries_ = 0;
    receiving_ = false;
    if (Ask(kMsgNoAnswer, PromptButtons::OkCancel, PromptIcon::Question) == PromptAnswer::Ok) {
        // OK repeats the whole transfer from the handshake, from block address 0, and the progress
        // bar restarts.
        blockAddress_ = -blockSize_;
        verifyFrom_ = 0;
        rewritten_ = false;
        testDataRetries_ = 3;
        lastPercent_ = 0;
        ui_.SetProgress(0);
        SendProgramRequest();
    } else {
        FinishSession(false);
    }
}

void LinkEngine::AskRetryInfo()
{
    receiving_ = false;
    if (Ask(kMsgNoAnswer, PromptButtons::RetryCancel, PromptIcon::Question) == PromptAnswer::Retry) {
        blockAddress_ = kInfoStart;  // the block transfer starts again from the first block
        SendProgramRequest();
    } else {
        FinishSession(false);
    }
}

void LinkEngine::FinishSession(bool success)
{
    // A successful session gets here only through state 69, where END was already sent; a failed
    // one gets an END whose reply is not awaited.
    if (!success && port_.IsOpen()) port_.Write(EndFrame());  // the reply is not awaited
    EndSession(success);
}

void LinkEngine::EndSession(bool success)
{
    // A session cancelled or cut off during the port search is still the read or write it interrupted.
    const int kind = Kind() == kCommPortSearch ? searchSavedKind_ : Kind();
    if (Kind() == kCommIdle) return;  // ended already (a box answered after the port was lost)
    portLost_ = false;
    receiving_ = false;
    awaiting_ = Awaiting::Nothing;
    timer_.Stop();
    if (port_.IsOpen()) port_.Close();
    if (kind == kCommRead || kind == kCommWrite) ui_.CloseProgress();
    // readBack_ is cleared for the next session whatever the result.
    const bool readBack = std::exchange(readBack_, false);
    if (success && !readBack) {
        if (kind == kCommRead) {
            ui_.ReadSucceeded();
        } else if (kind == kCommRadioInfo) {
            // Only a successful information read updates the document's radio info record.
            InfoImageToRecord(infoImage_, ctx_.Doc.RadioInfo);
            ui_.RadioInfoReady();
        }
        if (kind == kCommRead) Ask(kMsgReadDone, PromptButtons::Ok, PromptIcon::Information);
        if (kind == kCommWrite) Ask(kMsgWriteDone, PromptButtons::Ok, PromptIcon::Information);
    }
    timer_.Stop();
    ctx_.Link.ResetToIdle();
    portLost_ = false;
    ui_.SessionEnded(success);
}

}  // namespace kv
