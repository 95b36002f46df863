#pragma once
// The safety around radio transfers, shared by the graphical program and the
// command line: a backup of every good read and of every document about to be
// written, and the optional read-back that checks a write. It sits between
// the link engine and the program's own LinkUi and passes every call on.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/ImageParts.h"
#include "link/LinkEngine.h"
#include "session/Backups.h"

namespace kv {

constexpr int kMsgBackupFailed = 9140;
constexpr int kMsgVerifyPassed = 9141;
constexpr int kMsgVerifyDiffers = 9142;
constexpr int kMsgVerifyNotRead = 9143;
constexpr int kVerifyCaptionText = 9144;

enum class VerifyOutcome { Passed, Differs, NotRead };

struct VerifyReport {
    VerifyOutcome Outcome = VerifyOutcome::NotRead;
    std::vector<ImagePart> Parts;   // what differs (Differs)
    bool TestDataDiffers = false;   // the factory test data block (test mode)
};

// A part in the words of the views: "Channel 12", "DTMF memory 3", "Optional features".
std::string PartText(const Language& language, const ImagePart& part);
std::string VerifyReportText(const Language& language, const VerifyReport& report);

// The document a read image gives, without touching the working document.
RadioDataRec RecordFromImage(const AppContext& ctx, const RadioImage& image);
// The working document as it is being written.
RadioDataRec RecordBeingWritten(const DocumentState& doc);

class SafeTransfer : public LinkUi {
public:
    SafeTransfer(AppContext& ctx, LinkUi& inner, BackupStore& backups);

    // The clock of the backup names (tests fix it).
    std::function<LocalDateTime()> Now = CurrentLocalDateTime;
    // Told each backup that could not be written, besides stderr (the status bar).
    std::function<void(const std::string& text)> BackupProblem;

    // True when the last session was a write that ended well.
    bool WriteSucceeded() const { return writeSucceeded_; }
    // After a good write: reads the radio back through the engine, compares
    // every written block and reports the result through the prompt. The
    // read-back runs like any session (a console runs its event loop after
    // this returns while engine.Active()).
    void StartVerify(LinkEngine& engine);
    // The result of the last verify, once its read-back ended.
    const std::optional<VerifyReport>& LastVerify() const { return lastVerify_; }

    // LinkUi
    void OpenProgress(LinkEngine& engine) override;
    void CloseProgress() override { inner_.CloseProgress(); }
    void SetProgress(int percent) override;
    std::string ProgressCaption() const override { return inner_.ProgressCaption(); }
    void SetProgressCaption(const std::string& caption) override { inner_.SetProgressCaption(caption); }
    void AskPassword(std::string& password) override { inner_.AskPassword(password); }
    void ReadSucceeded() override;
    void RadioInfoReady() override { inner_.RadioInfoReady(); }
    void LinkSettingsSaved(int port) override { inner_.LinkSettingsSaved(port); }
    void SessionEnded(bool success) override;

private:
    void Backup(BackupKind kind, const RadioDataRec& rec);
    void FinishVerify(bool readOk);

    AppContext& ctx_;
    LinkUi& inner_;
    BackupStore& backups_;
    LinkEngine* engine_ = nullptr;
    int sessionKind_ = kCommIdle;
    bool writeSucceeded_ = false;
    bool verifying_ = false;
    bool captionPending_ = false;
    RadioImage written_{};
    decltype(FactoryState::TestData) writtenTestData_{};
    decltype(FactoryState::TestData) documentTestData_{};
    std::optional<VerifyReport> lastVerify_;
};

}  // namespace kv
