/*
 * Wraps the program's own LinkUi, passing every call on and adding backups and a write check
 * around them. OpenProgress records the engine and the session kind, and when a write opens it
 * backs up the working document. ReadSucceeded backs up the document built from the read image.
 * SessionEnded keeps the written image and test data after a good write. StartVerify then starts a
 * read-back; the end of that read goes to FinishVerify, which compares the images and shows the
 * result. StartVerify does nothing unless the last session was a good write and the engine is
 * idle.
 */
#include "session/SafeTransfer.h"

#include <iostream>

#include "document/Bands.h"
#include "document/DataFile.h"

namespace kv {

namespace {

constexpr int kPartTextBase = 9150;     // + ImagePart::Kind
constexpr int kTestDataText = 9165;
constexpr std::size_t kPartsListed = 30; // a longer list says how many more

}  // namespace

// The text id is the base plus the part's kind. Channels, FM presets and DTMF memories add their
// index, so a channel part with Index 12 gives the channel text followed by " 12".
std::string PartText(const Language& language, const ImagePart& part)
{
    std::string text = LangText(language, kPartTextBase + part.kind);
    if (part.kind == ImagePart::Channel || part.kind == ImagePart::FmPreset || part.kind == ImagePart::DtmfMemory)
        text += " " + std::to_string(part.Index);
    return text;
}

// Passed and NotRead give their message alone. Differs gives its message, a line break and then
// the differing parts as a comma list.
std::string VerifyReportText(const Language& language, const VerifyReport& report)
{
    if (report.Outcome == VerifyOutcome::Passed) return LangText(language, kMsgVerifyPassed);
    if (report.Outcome == VerifyOutcome::NotRead) return LangText(language, kMsgVerifyNotRead);
    std::vector<std::string> items;
    for (const ImagePart& p : report.Parts) items.push_back(PartText(language, p));
    if (report.TestDataDiffers) items.push_back(LangText(language, kTestDataText));
    std::string list;
    // At most kPartsListed (30) items are named. For example, 33 items give 30 names followed by
    // ", ... (+3)".
    for (std::size_t i = 0; i < items.size() && i < kPartsListed; ++i) list += (i ? ", " : "") + items[i];
    if (items.size() > kPartsListed) list += ", ... (+" + std::to_string(items.size() - kPartsListed) + ")";
    return LangText(language, kMsgVerifyDiffers) + "\n" + list;
}

// Works on copies of the document and the capability flags, so the working document in ctx keeps
// its state. The result is taken from RadioDataTmp after the commit and stamped with the program's
// own file tag.
RadioDataRec RecordFromImage(const AppContext& ctx, const RadioImage& image)
{
    DocumentState scratch = ctx.Doc;
    CapabilityFlags flags = ctx.Capabilities;
    ViewNotifier quiet;
    ImageToDocument(image, scratch, flags, quiet);
    CommitToTmp(scratch);
    RadioDataRec rec = scratch.RadioDataTmp;
    rec.FileTag = kOwnVersion;
    return rec;
}

// A copy of the working record with the model state stored into it, stamped with the program's own
// file tag like a read backup.
RadioDataRec RecordBeingWritten(const DocumentState& doc)
{
    RadioDataRec rec = doc.RadioData;
    StoreModel(doc.Model, rec);
    rec.FileTag = kOwnVersion;
    return rec;
}

SafeTransfer::SafeTransfer(AppContext& ctx, LinkUi& inner, BackupStore& backups)
    : ctx_(ctx), inner_(inner), backups_(backups)
{
}

// Does nothing while the store is disabled. The backup's time comes from Now when it is set,
// otherwise from the current local date-time.
void SafeTransfer::Backup(BackupKind kind, const RadioDataRec& rec)
{
    if (!backups_.Enabled()) return;
    const BackupResult r = backups_.Save(kind, rec, Now ? Now() : CurrentLocalDateTime());
    if (r.Ok) return;
    // The transfer goes on: a missing backup is worth a line, not a stop.
    const std::string text = LangText(ctx_.Lang, kMsgBackupFailed) + " " + r.Path;
    std::cerr << text << std::endl;
    if (BackupProblem) BackupProblem(text);
}

void SafeTransfer::OpenProgress(LinkEngine& engine)
{
    engine_ = &engine;
    sessionKind_ = ctx_.Link.CommOpKind;
    writeSucceeded_ = false;
    // A verify read opens its window as a read, so the caption is replaced on its first progress
    // update.
    captionPending_ = verifying_;
    // The backup is taken as the write session opens, before the inner LinkUi is told.
    if (sessionKind_ == kCommWrite) Backup(BackupKind::Write, RecordBeingWritten(ctx_.Doc));
    inner_.OpenProgress(engine);
}

void SafeTransfer::SetProgress(int percent)
{
    // The window was opened as a read; it says what this read is for.
    if (captionPending_) {
        captionPending_ = false;
        inner_.SetProgressCaption(LangText(ctx_.Lang, kVerifyCaptionText));
    }
    inner_.SetProgress(percent);
}

void SafeTransfer::ReadSucceeded()
{
    // engine_ is set by OpenProgress; without it no image can be read, so no backup is made.
    if (engine_) Backup(BackupKind::Read, RecordFromImage(ctx_, engine_->Image()));
    inner_.ReadSucceeded();
}

void SafeTransfer::SessionEnded(bool success)
{
    // The end of a verify read goes to FinishVerify and is never taken as a write. Only a write
    // that succeeded keeps its image and the test data it wrote, for the later comparison.
    if (verifying_) {
        FinishVerify(success);
    } else if (sessionKind_ == kCommWrite && success && engine_) {
        writeSucceeded_ = true;
        written_ = engine_->Image();
        writtenTestData_ = ctx_.Doc.Factory.TestData;
    }
    // Going back to idle means a later SessionEnded without OpenProgress is not taken as a write
    // again.
    sessionKind_ = kCommIdle;
    inner_.SessionEnded(success);
}

void SafeTransfer::StartVerify(LinkEngine& engine)
{
    if (!writeSucceeded_ || engine.Active()) return;
    lastVerify_.reset();
    verifying_ = true;
    // The document's test data is kept here so FinishVerify can put it back after the read-back.
    documentTestData_ = ctx_.Doc.Factory.TestData;
    engine.ReadBack();
    // The port could not be opened: no session ran, and the engine said why.
    if (verifying_ && !engine.Active()) FinishVerify(false);
}

void SafeTransfer::FinishVerify(bool readOk)
{
    // Both flags are cleared, so checking again needs another good write.
    verifying_ = false;
    writeSucceeded_ = false;
    VerifyReport report;
    // A failed read, or no engine, leaves Outcome at NotRead. Test data counts only in factory
    // test mode.
    if (readOk && engine_) {
        report.Parts = DifferingParts(written_, engine_->Image());
        report.TestDataDiffers = ctx_.Doc.Factory.TestMode && ctx_.Doc.Factory.TestData != writtenTestData_;
        report.Outcome = report.Parts.empty() && !report.TestDataDiffers ? VerifyOutcome::Passed : VerifyOutcome::Differs;
    }
    // The read-back never becomes part of the document.
    ctx_.Doc.Factory.TestData = documentTestData_;
    lastVerify_ = report;
    // Passed shows an information icon; Differs and NotRead show an error icon.
    const PromptIcon icon = report.Outcome == VerifyOutcome::Passed ? PromptIcon::Information : PromptIcon::Error;
    const int id = report.Outcome == VerifyOutcome::Passed  ? kMsgVerifyPassed
                 : report.Outcome == VerifyOutcome::Differs ? kMsgVerifyDiffers
                                                            : kMsgVerifyNotRead;
    ShowText(ctx_.Services(), id, VerifyReportText(ctx_.Lang, report), PromptButtons::Ok, icon);
}

}  // namespace kv
