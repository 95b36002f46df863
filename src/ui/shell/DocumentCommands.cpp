/*
 * Guards every replacement of the document with the 9006 save question, asked only when IsModified
 * finds the document differs from its tmp copy. New and Initialize close the views and build the
 * default document when a 100 ms single-shot timer fires. That build reads InitializeFlag, which
 * MnuInit sets and every outcome clears. Open and Save go through the shared file box and the
 * data-file functions, then refresh the main window. discardAgreed_ carries a No answer from
 * mnuFileOpen_Click into ConfirmHandOver while the file opens.
 */
#include "ui/shell/DocumentCommands.h"

#include "document/DataFile.h"
#include "ui/shell/UiText.h"
#include "ui/shell/frmMain.h"

namespace kv::ui {

DocumentCommands::DocumentCommands(kv::AppContext& ctx, frmMain& main) : ctx_(ctx), main_(main)
{
    newDocTimer_.setObjectName(QStringLiteral("NewDocTimer"));
    newDocTimer_.setSingleShot(true);
    newDocTimer_.setInterval(kNewDocDelayMs);
    // The timer fires once per start; a second LoadNewDoc before it fires restarts the wait.
    connect(&newDocTimer_, &QTimer::timeout, this, [this] {
        newDocTimer_.stop();
        BuildNewDocument();
    });
}

QString DocumentCommands::FileFilter() const { return LangQ(ctx_.Lang, 9001) + QStringLiteral(" (*.dat)|*.dat"); }

void DocumentCommands::mnuFileNew_Click()
{
    if (IsModified()) {
        const auto a = kv::ShowMessage(ctx_.Services(), kMsgSaveChanges, kv::PromptButtons::YesNoCancel,
                                       kv::PromptIcon::Warning);
        // No and Cancel go on to the next question; a cancelled Save As box ends the command.
        if (a == kv::PromptAnswer::Yes && !SaveBeforeReplacing()) {
            // The flag is cleared on every way out, so a later plain New does not inherit
            // Initialize.
            ctx_.Doc.InitializeFlag = false;
            return;
        }
    }
    if (kv::ShowMessage(ctx_.Services(), kMsgConfirmNew, kv::PromptButtons::OkCancel, kv::PromptIcon::Warning) ==
        kv::PromptAnswer::Ok) {
        LoadNewDoc();
    } else {
        ctx_.Doc.InitializeFlag = false;
    }
}

void DocumentCommands::MnuInit_Click()
{
    // The flag is read only when the timer fires: MnuInit, then OK at 9026, then 100 ms later
    // ShowDefaultDocument(true), after which BuildNewDocument clears it.
    ctx_.Doc.InitializeFlag = true;
    mnuFileNew_Click();
}

void DocumentCommands::NewFileButton()
{
    // The button asks no 9026 question, so 9006 is all that guards unsaved work.
    if (IsModified()) {
        const auto a = kv::ShowMessage(ctx_.Services(), kMsgSaveChanges, kv::PromptButtons::YesNoCancel,
                                       kv::PromptIcon::Warning);
        if (a == kv::PromptAnswer::Cancel) return;
        if (a == kv::PromptAnswer::Yes && !SaveBeforeReplacing()) return;
    }
    LoadNewDoc();
}

void DocumentCommands::LoadNewDoc()
{
    main_.CloseCurAllWindows();
    // The document is built only when the timer fires, after the views are closed.
    newDocTimer_.start();
}

void DocumentCommands::BuildNewDocument()
{
    ShowDefaultDocument(ctx_.Doc.InitializeFlag);
    main_.Area()->cascadeSubWindows();
    ctx_.Doc.InitializeFlag = false;
}

void DocumentCommands::LoadNewDoc2() { ShowDefaultDocument(false); }

void DocumentCommands::ShowDefaultDocument(bool keepAll)
{
    ctx_.BuildDefaultDocument(keepAll);
    main_.ApplyMainCaptions();
    main_.LoadTree();
    main_.Views().ShowSingleView(kChannelTableView);
    main_.ShowMainTxt();
    // Reset comes last, so undo cannot step back into the document that was replaced.
    main_.Undo().Reset();
}

void DocumentCommands::mnuFileOpen_Click()
{
    if (IsModified()) {
        const auto a = kv::ShowMessage(ctx_.Services(), kMsgSaveChanges, kv::PromptButtons::YesNoCancel,
                                       kv::PromptIcon::Warning);
        if (a == kv::PromptAnswer::Cancel) return;
        if (a == kv::PromptAnswer::Yes && !SaveBeforeReplacing()) return;
        // Only No sets it. OpenDocument may reach ConfirmHandOver, which then asks nothing, and
        // the flag is cleared once the open ends.
        discardAgreed_ = a == kv::PromptAnswer::No;
    }
    OpenDocument();
    discardAgreed_ = false;
}

void DocumentCommands::OpenDocument()
{
    kv::FileDialogRequest request;
    request.filter = FromQ(FileFilter());
    // An untitled document proposes no path.
    request.initialPath = ctx_.Doc.Untitled ? std::string() : ctx_.Doc.FileName;
    const auto chosen = ctx_.Prompt->AskFile(request);
    if (!chosen) return;
    main_.CloseCurAllWindows();
    kv::DataFileEnv env = ctx_.FileEnv();
    if (!kv::OpenDataFile(env, ctx_.Doc, *chosen)) {
        // The document still in memory keeps its own name, so a following
        // Save never writes it over the file just refused; its table returns.
        main_.ShowMainTxt();
        main_.Views().ShowSingleView(kChannelTableView);
        return;
    }
    main_.Views().ShowSingleView(kChannelTableView);
    main_.ShowMainTxt();
    main_.Change_Language();
    main_.Area()->cascadeSubWindows();
    // Only a file that opened becomes titled, so a later Save writes back to it.
    ctx_.Doc.Untitled = false;
    main_.Undo().Reset();
}

void DocumentCommands::OpenBackup(const std::string& path)
{
    if (IsModified()) {
        const auto a = kv::ShowMessage(ctx_.Services(), kMsgSaveChanges, kv::PromptButtons::YesNoCancel,
                                       kv::PromptIcon::Warning);
        if (a == kv::PromptAnswer::Cancel) return;
        if (a == kv::PromptAnswer::Yes && !SaveBeforeReplacing()) return;
    }
    main_.CloseCurAllWindows();
    kv::DataFileEnv env = ctx_.FileEnv();
    const bool opened = kv::OpenDataFile(env, ctx_.Doc, path);
    if (opened) {
        ctx_.Doc.FileName = "new.dat";
        ctx_.Doc.Untitled = true;
        main_.Views().ShowSingleView(kChannelTableView);
    }
    // The main text is refreshed whether or not the backup opened; the steps below run only after
    // success.
    main_.ShowMainTxt();
    if (!opened) return;
    main_.Change_Language();
    main_.Area()->cascadeSubWindows();
    main_.Undo().Reset();
}

bool DocumentCommands::mnuFileSave_Click()
{
    if (ctx_.Doc.Untitled) return mnuFileSaveAs_Click();
    // Even a titled document is written only after OK at 9007.
    if (!ConfirmOverwrite(ctx_.Doc.FileName)) return false;
    return SaveDocument();
}

bool DocumentCommands::ConfirmOverwrite(const std::string& path)
{
    // The question shows the quoted file name followed by the 9007 text.
    const std::string question = "\"" + kv::FileNameOf(path) + "\"" + kv::LangText(ctx_.Lang, kMsgOverwrite);
    return kv::ShowText(ctx_.Services(), kMsgOverwrite, question, kv::PromptButtons::OkCancel,
                        kv::PromptIcon::Question) == kv::PromptAnswer::Ok;
}

bool DocumentCommands::mnuFileSaveAs_Click()
{
    kv::FileDialogRequest request;
    request.save = true;
    request.filter = FromQ(FileFilter());
    request.initialPath = ctx_.Doc.FileName;
    const auto chosen = ctx_.Prompt->AskFile(request);
    if (!chosen) return false;
    // The box does not add the filter's extension on every platform; "PLAN.DAT" already has it.
    QString path = ToQ(*chosen);
    if (!path.endsWith(QStringLiteral(".dat"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".dat");
        // The box asked about the name as typed, not about the file that will be written.
        if (ctx_.Files->Exists(FromQ(path)) && !ConfirmOverwrite(FromQ(path))) return false;
    }
    // The new name is kept even if the save below fails.
    ctx_.Doc.FileName = FromQ(path);
    return SaveDocument();
}

bool DocumentCommands::SaveDocument()
{
    kv::DataFileEnv env = ctx_.FileEnv();
    const bool ok = kv::SaveDataFile(env, ctx_.Doc, ctx_.Doc.FileName);
    // ShowMainTxt runs after either outcome.
    main_.ShowMainTxt();
    return ok;
}

bool DocumentCommands::SaveBeforeReplacing()
{
    if (ctx_.Doc.Untitled) return mnuFileSaveAs_Click();
    // Unlike mnuFileSave_Click, this saves a titled document without the 9007 question.
    return SaveDocument();
}

bool DocumentCommands::ConfirmHandOver(const std::string& keepFile)
{
    if (!IsModified() || discardAgreed_) return true;
    const auto a =
        kv::ShowMessage(ctx_.Services(), kMsgSaveChanges, kv::PromptButtons::YesNoCancel, kv::PromptIcon::Warning);
    if (a == kv::PromptAnswer::Cancel) return false;
    if (a == kv::PromptAnswer::No) return true;
    // A document that is untitled or still named keepFile goes through Save As, so Yes never
    // writes the handed-over file; any other name goes through Save and its 9007 question.
    const bool saved = ctx_.Doc.Untitled || ctx_.Doc.FileName == keepFile ? mnuFileSaveAs_Click() : mnuFileSave_Click();
    // A cancelled or failed save still lets the hand-over go on when the document no longer counts
    // as modified.
    return saved || !IsModified();
}

bool DocumentCommands::ConfirmClose()
{
    if (!IsModified()) return true;
    const auto a =
        kv::ShowMessage(ctx_.Services(), kMsgSaveChanges, kv::PromptButtons::YesNoCancel, kv::PromptIcon::Warning);
    if (a == kv::PromptAnswer::Cancel) return false;
    // A Save As box cancelled at this point keeps the window open: nothing unsaved is lost.
    if (a == kv::PromptAnswer::Yes) return mnuFileSave_Click() || !IsModified();
    // No closes without saving.
    return true;
}

}  // namespace kv::ui
