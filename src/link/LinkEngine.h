#pragma once
// The link session engine: event-driven, no threads and no sleeps. OnComm()
// runs when bytes arrive, OnWaitTimer() when the 150 ms response timer
// expires; every accepted reply advances the session one step.
#include <array>
#include <string>
#include <vector>

#include "link/LinkContext.h"
#include "link/LinkUi.h"
#include "link/RadioImage.h"
#include "platform/OneShotTimer.h"
#include "platform/SerialPort.h"

namespace kv {

constexpr int kWaitTimerMs = 150;
constexpr int kMsgPortError = 9003;
constexpr int kMsgConfirmRead = 9004;
constexpr int kMsgConfirmWrite = 9005;
constexpr int kMsgNoAnswer = 9008;
constexpr int kMsgReadDone = 9009;
constexpr int kMsgWriteDone = 9010;
constexpr int kMsgOtherModel = 9012;
constexpr int kMsgBandDiffers = 9014;
constexpr int kMsgBandIncompatible = 9030;
constexpr int kMsgRefusedBit3 = 9031;
constexpr int kMsgRefusedBit2 = 9032;
inline constexpr const char* kPasswordFailureText = "PassWord Failure!";

// The caption of the progress window while the port search runs.
std::string SearchCaption(int languageNumber);

// Frames of the protocol.
Bytes ProgramFrame();
Bytes IdentFrame();
Bytes ReadFrame(int address);
Bytes WriteFrame(int address, const std::uint8_t* data16);
Bytes EndFrame();
std::uint8_t FrameChecksum(const Bytes& frame, std::size_t from, std::size_t count);
// A data frame for the address: 'W', address, length, data, checksum, 06.
bool IsValidDataFrame(const Bytes& reply, int address);

struct RadioIdent {
    std::string ModelCode;
    int BandCode = 0;
    std::string Firmware;
    std::uint8_t Flags = 0;
};

class LinkEngine : public SerialPortListener {
public:
    LinkEngine(LinkContext ctx, SerialPort& port, OneShotTimer& waitTimer, LinkUi& ui);
    ~LinkEngine() override;

    // The user commands (after the views committed their input).
    void ReadFromRadio();
    void WriteToRadio();
    void ReadRadioInfo();
    // Reads the memory again without a question before or a message after,
    // and without it becoming the document: the caller compares Image() with
    // what it wrote once the session ended well.
    void ReadBack();
    // Called when the progress window opens: opens the port and sends the
    // program-mode request.
    void StartTransfer();
    // After a successful read: the image becomes the document.
    void CompleteRead();
    // The user ends the running session (progress window Cancel).
    void Cancel();

    bool Active() const { return ctx_.Link.CommOpKind != kCommIdle; }
    RadioImage& Image() { return image_; }
    RadioInfoImage& InfoImage() { return infoImage_; }
    // What the radio of the last read or write said of itself.
    const RadioIdent& Ident() const { return ident_; }
    // Off: an unanswered handshake asks to retry instead of searching other
    // ports (a fleet owns every cable; the search would talk on them).
    void SetPortSearch(bool enabled) { portSearch_ = enabled; }

    void OnComm() override;
    void OnPortLost() override;
    void OnWaitTimer();

private:
    // Drain: the line must fall quiet before the next request (late replies are dropped);
    // VerifyBlock, RepairAck, SyncProbe and TestDataCheck belong to the write's resynchronisation.
    enum class Awaiting {
        Nothing, ProgramAck, Ident, PasswordBlock, TestDataBlock, DataBlock, WriteAck, EndAck,
        Drain, VerifyBlock, RepairAck, SyncProbe, TestDataCheck
    };

    int& Kind() { return ctx_.Link.CommOpKind; }
    int& ReadState() { return ctx_.Link.ReadState; }
    int& WriteState() { return ctx_.Link.WriteState; }
    CoreServices Services() const { return ctx_.Services(); }
    PromptAnswer Ask(int textId, PromptButtons buttons, PromptIcon icon);

    // Sets the session kind, tests the port and asks the user; false when
    // nothing is to be done.
    bool ConfirmSession(int kind, int confirmTextId);
    bool OpenLinkPort();
    void Send(const Bytes& frame, int replyLength, Awaiting awaiting, bool ident = false);
    void SendProgramRequest();
    void SendIdentRequest();
    void SendPasswordRead();
    // The block at blockAddress_ (read or written by the session kind), or the end request past the last.
    void SendCurrentBlock();
    void SendNextBlock();
    void SendTestDataRead();
    void SendTestDataWrite();
    void BeginEnd();
    void SendEnd();
    void UpdateProgress();

    void Dispatch(const Bytes& reply);
    void DispatchSearch(const Bytes& reply);
    void ParseIdent(const Bytes& reply);
    void CheckPassword(const Bytes& reply);
    // A write to a radio whose flags forbid it is refused and ends; true when it was.
    bool RefusedWrite();
    bool CheckRadioModel();
    void StoreBlock(const Bytes& reply);

    // The write's block phase. An acknowledgement carries no block number, so
    // after any doubt (no answer, 0A, a surplus or stray byte) the engine lets
    // the line fall quiet, reads back the blocks before the doubtful one (since
    // the last sure point, at most a window) and the doubtful one itself, and
    // rewrites those that differ. Before END the last
    // block is read once: a stray acknowledgement still on its way shows there.
    bool DispatchWriteBlock(const Bytes& reply, Awaiting awaited);
    bool OnWriteBlockTimeout(Awaiting awaited);
    void Resync(int suspectEnd);
    void StartDrain();
    void AfterDrain();
    void SendVerifyRead();
    void SendSyncProbe();
    void CheckVerifiedBlock(const Bytes& reply);
    void RepairStepFailed();
    void NextStep();
    void AskRetryAll();
    void AskRetryInfo();
    void FinishSession(bool success);
    void EndOnPortLoss();
    void EndSession(bool success);

    void StartPortSearch();
    void TryNextSetting(bool advance);
    bool OpenTrialPort(int port, int handshake, int stopBits);
    void EndPortSearch();
    // Takes the port setting for this run and keeps it in mysetup.ini, unless
    // the run writes no settings.
    void SaveLinkSettings(int port, int handshake, int stopBits);

    LinkContext ctx_;
    SerialPort& port_;
    OneShotTimer& timer_;
    LinkUi& ui_;

    RadioImage image_{};
    RadioInfoImage infoImage_{};
    RadioIdent ident_;

    bool receiving_ = false;
    Bytes rxBuffer_;
    int rxExpected_ = 0;
    int rxCount_ = 0;
    int threshold_ = 1;
    Awaiting awaiting_ = Awaiting::Nothing;
    int blockAddress_ = 0;
    int blockSize_ = 16;
    int endAddress_ = 0;
    int lastPercent_ = 0;
    std::vector<int> blockRetries_;
    int programTries_ = 0;
    int identRetries_ = 3;
    bool surplus_ = false;       // the reply just taken had more bytes than awaited
    int verifyFrom_ = 0;         // blocks below are known written
    int suspectEnd_ = 0;         // the last block of the range being verified
    int verifyAddress_ = 0;      // the block being verified
    bool rewritten_ = false;     // verifyAddress_ was rewritten and acknowledged
    int drainLeft_ = 0;          // receive events a drain still tolerates
    int testDataRetries_ = 3;    // read-backs of the test-data block after doubtful answers
    int promptDepth_ = 0;   // >0 while a message or dialog of the engine is open
    bool portLost_ = false; // the device went away while a box was open
    bool readBack_ = false;
    bool portSearch_ = true;

    // Port search.
    int searchSavedKind_ = 0;
    std::vector<int> searchPorts_;
    std::size_t searchPos_ = 0;
    int searchPort_ = 0;
    int searchHandshake_ = 0;
    int searchStopBits_ = 1;
    std::string savedCaption_;
    bool candidateFound_ = false;
    int candidatePort_ = 0;
    int candidateHandshake_ = 0;
    int candidateStopBits_ = 1;
};

}  // namespace kv
