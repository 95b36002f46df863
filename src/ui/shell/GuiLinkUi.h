#pragma once
// The windows around a radio session in the graphical program: the modal
// progress window, the password dialog, and the steps after a good read.
#include <QPointer>

#include "ui/shell/FrmProgress.h"
#include <QTimer>

#include "link/LinkUi.h"

namespace kv {
struct AppContext;
}

namespace kv::ui {

class frmMain;
class FrmProgress;

class GuiLinkUi : public QObject, public kv::LinkUi {
    Q_OBJECT
public:
    GuiLinkUi(kv::AppContext& ctx, frmMain& main);

    void OpenProgress(kv::LinkEngine& engine) override;
    void CloseProgress() override;
    void SetProgress(int percent) override;
    std::string ProgressCaption() const override;
    void SetProgressCaption(const std::string& caption) override;
    void AskPassword(std::string& password) override;
    void ReadSucceeded() override;
    void RadioInfoReady() override;
    void LinkSettingsSaved(int port) override;

    QTimer& ReadOKTimer() { return readOkTimer_; }
    FrmProgress* Progress() const { return progress_; }

private:
    void CompleteRead();

    kv::AppContext& ctx_;
    frmMain& main_;
    QPointer<FrmProgress> progress_;
    QTimer readOkTimer_;
};

}  // namespace kv::ui
