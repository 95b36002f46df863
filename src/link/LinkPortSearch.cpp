// The automatic port search: when the configured port gets no answer, every
// port and setting is tried in turn; a radio of the document's model is taken
// at once, else the first radio that answered at all.
#include "link/LinkEngine.h"
#include "link/LinkReplies.h"
#include "platform/PlainText.h"

namespace kv {

// Only language number kChinese gets the Chinese caption; every other number gets the English one.
std::string SearchCaption(int languageNumber)
{
    return languageNumber == kChinese ? "正在匹配串口配置，可能需要几分钟，请等待。。。"
                                      : "Search for communication setting,please wait for a few minutes...";
}

// Kind and caption are saved here because DispatchSearch and EndPortSearch put them back, and the
// port is closed because each trial reopens it with its own setting. An empty port list ends the
// search at once, which leads to the retry question on the configured port.
void LinkEngine::StartPortSearch()
{
    searchSavedKind_ = Kind();
    Kind() = kCommPortSearch;
    candidateFound_ = false;
    savedCaption_ = ui_.ProgressCaption();
    ui_.SetProgressCaption(SearchCaption(ctx_.Lang.Number));
    if (port_.IsOpen()) port_.Close();
    searchPorts_ = port_.ListSerialPorts();
    // At most the first 256 listed ports are tried.
    if (searchPorts_.size() > 256) searchPorts_.resize(256);
    if (searchPorts_.empty()) {
        EndPortSearch();
        return;
    }
    searchPos_ = 0;
    searchPort_ = searchPorts_[0];
    searchHandshake_ = 0;
    searchStopBits_ = 1;
    TryNextSetting(false);
}

// Handshake 0..3 turns fastest, then stop bits 1..2, then the port, giving eight settings per
// port: (h3, s1) advances to (h0, s2), and (h3, s2) moves to the next port at (h0, s1). With
// advance false the current setting is tried as it stands.
void LinkEngine::TryNextSetting(bool advance)
{
    if (advance) {
        if (++searchHandshake_ > 3) {
            searchHandshake_ = 0;
            if (++searchStopBits_ > 2) {
                searchStopBits_ = 1;
                if (++searchPos_ >= searchPorts_.size()) {
                    EndPortSearch();
                    return;
                }
                searchPort_ = searchPorts_[searchPos_];
            }
        }
    }
    bool opened = OpenTrialPort(searchPort_, searchHandshake_, searchStopBits_);
    while (!opened && searchPos_ + 1 < searchPorts_.size()) {
        // A port that cannot be opened is skipped with all its settings.
        searchPort_ = searchPorts_[++searchPos_];
        searchHandshake_ = 0;
        searchStopBits_ = 1;
        opened = OpenTrialPort(searchPort_, searchHandshake_, searchStopBits_);
    }
    if (!opened) {
        EndPortSearch();
        return;
    }
    // Each trial setting starts its program-mode attempts from zero.
    programTries_ = 0;
    SendProgramRequest();
}

bool LinkEngine::OpenTrialPort(int port, int handshake, int stopBits)
{
    // Clearing the receive flag before the switch makes collection on the new setting start
    // afresh.
    receiving_ = false;
    if (port_.IsOpen()) port_.Close();
    if (!port_.Open(SerialSettings{port, handshake, stopBits})) return false;
    port_.SetReceiveThreshold(1);
    return true;
}

void LinkEngine::DispatchSearch(const Bytes& reply)
{
    // The search runs both handshake steps itself: a program acknowledgement at ReadState 1 leads
    // to the identity request at ReadState 3, and any reply that fits neither step is ignored
    // here.
    if (IsProgramAck(reply) && ReadState() == 1 && awaiting_ == Awaiting::ProgramAck) {
        awaiting_ = Awaiting::Nothing;
        timer_.Stop();
        ReadState() = 3;
        SendIdentRequest();
        return;
    }
    if (!IsIdentReply(reply) || ReadState() != 3 || awaiting_ != Awaiting::Ident) return;
    awaiting_ = Awaiting::Nothing;
    ParseIdent(reply);
    timer_.Stop();
    // A radio of the document's model ends the search on this setting: the saved kind comes back
    // with its state at 2, and the setting is kept.
    if (StripText(ident_.ModelCode) == StripText(ctx_.Doc.Model.ModelCode)) {
        Kind() = searchSavedKind_;
        if (Kind() == kCommRead) {
            ReadState() = 2;
            WriteState() = 0;
        } else {
            WriteState() = 2;
            ReadState() = 0;
        }
        SaveLinkSettings(searchPort_, searchHandshake_, searchStopBits_);
        ui_.SetProgressCaption(savedCaption_);
        // A radio found by the search may refuse a write just as one that answered at once.
        if (!RefusedWrite()) NextStep();
        return;
    }
    // Only the first radio of another model is remembered; later ones leave it unchanged, and the
    // search moves on to the next setting.
    if (!candidateFound_) {
        candidateFound_ = true;
        candidatePort_ = searchPort_;
        candidateHandshake_ = searchHandshake_;
        candidateStopBits_ = searchStopBits_;
    }
    TryNextSetting(true);
}

void LinkEngine::EndPortSearch()
{
    Kind() = searchSavedKind_;
    ui_.SetProgressCaption(savedCaption_);
    // With a candidate, the session restarts on its setting from the program request at state 1
    // with fresh retries. If that port no longer opens, or no radio answered anywhere, the user is
    // asked to retry.
    if (candidateFound_) {
        if (Kind() == kCommRead) ReadState() = 1;
        else WriteState() = 1;
        SaveLinkSettings(candidatePort_, candidateHandshake_, candidateStopBits_);
        if (OpenTrialPort(candidatePort_, candidateHandshake_, candidateStopBits_)) {
            programTries_ = 0;
            identRetries_ = 3;
            SendProgramRequest();
            return;
        }
    } else {
        // Back on the configured port, so that Retry talks to it again.
        OpenTrialPort(ctx_.Setup.comPort, ctx_.Setup.Handshaking, ctx_.Setup.StopBit);
    }
    AskRetryAll();
}

void LinkEngine::SaveLinkSettings(int port, int handshake, int stopBits)
{
    ctx_.Setup.comPort = port;
    ctx_.Setup.Handshaking = handshake;
    ctx_.Setup.StopBit = stopBits;
    // The in-memory setup always takes the setting; the file takes it only when this run writes
    // settings, and the window hears of the port either way.
    if (ctx_.Writes != SettingsWrites::None) {
        const std::string path = ctx_.Paths.MySetup();
        WriteSetupInt(*ctx_.Files, path, "comPort", port);
        WriteSetupInt(*ctx_.Files, path, "Handshaking", handshake);
        WriteSetupInt(*ctx_.Files, path, "StopBit", stopBits);
    }
    ui_.LinkSettingsSaved(port);
}

}  // namespace kv
