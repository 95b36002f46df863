/*
 * Implements the link's user-interface calls with Qt windows on top of the main window.
 * OpenProgress runs the progress dialog modally and keeps a guarded pointer to it only while
 * exec() runs. Outside a session, the progress, caption and close calls therefore do nothing.
 * After a good read the open windows close, and half a second later the single-shot timer finishes
 * the read as one undoable step.
 */
#include "ui/shell/GuiLinkUi.h"

#include "ui/shell/FrmPassWord.h"
#include "ui/shell/FrmProgress.h"
#include "ui/shell/UiText.h"
#include "ui/shell/frmMain.h"

namespace kv::ui {

constexpr int kReadOkDelayMs = 500;

GuiLinkUi::GuiLinkUi(kv::AppContext& ctx, frmMain& main) : ctx_(ctx), main_(main)
{
    readOkTimer_.setObjectName(QStringLiteral("ReadOKTimer"));
    readOkTimer_.setSingleShot(true);
    readOkTimer_.setInterval(kReadOkDelayMs);
    connect(&readOkTimer_, &QTimer::timeout, this, [this] {
        readOkTimer_.stop();
        CompleteRead();
    });
}

void GuiLinkUi::OpenProgress(kv::LinkEngine& engine)
{
    FrmProgress dialog(ctx_, engine, &main_);
    progress_ = &dialog;
    dialog.exec();  // showing it starts the transfer; the session's end closes it
    progress_ = nullptr;
}

void GuiLinkUi::CloseProgress()
{
    if (progress_) progress_->CloseFromSession();
}

void GuiLinkUi::SetProgress(int percent)
{
    if (progress_) progress_->SetProgressValue(percent);
}

// Empty text when no progress window is open.
std::string GuiLinkUi::ProgressCaption() const { return progress_ ? progress_->Caption() : std::string(); }

void GuiLinkUi::SetProgressCaption(const std::string& caption)
{
    if (progress_) progress_->SetCaption(caption);
}

void GuiLinkUi::AskPassword(std::string& password)
{
    FrmPassWord dialog(ctx_.Lang, password, &main_);
    dialog.exec();
}

void GuiLinkUi::ReadSucceeded()
{
    main_.CloseCurAllWindows();
    // The event loop gets half a second between closing the windows and showing the read document.
    readOkTimer_.start();
}

void GuiLinkUi::CompleteRead()
{
    // The read document, with what its views store on opening, is one step; its undo gives back the file too.
    main_.Undo().RunReplacing({kv::StepKind::Read, 0, {}}, [this] {
        main_.Engine().CompleteRead();
        main_.ShowMainTxt();
        main_.Change_Language();
        main_.Views().ShowSingleView(kChannelTableView);
        main_.Area()->cascadeSubWindows();
    });
}

void GuiLinkUi::RadioInfoReady() { main_.Views().ShowSingleView(kRadioInfoView); }

void GuiLinkUi::LinkSettingsSaved(int) { main_.ApplyMainCaptions(); }

}  // namespace kv::ui
