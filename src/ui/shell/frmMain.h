#pragma once
// The main window: the frame around the views of the one open document, with
// its menus, tool bar, status bar and tree of views. It routes the document
// commands and the radio sessions; the views do the editing.
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QTimer>
#include <map>
#include <memory>

#include "link/LinkEngine.h"
#include "session/AppContext.h"
#include "session/SafeTransfer.h"
#include "ui/channels/ChannelCommands.h"
#include "ui/channels/ChannelCsvCommands.h"
#include "ui/channels/ChannelViews.h"
#include "ui/channels/GuiViewNotifier.h"
#include "ui/shell/DocumentCommands.h"
#include "ui/shell/TreePane.h"
#include "ui/shell/UndoController.h"
#include "ui/shell/ViewRegistry.h"

class QAction;
class QMenu;
class QToolBar;

namespace kv::ui {

class GuiLinkUi;

inline const QString kChannelDetailView = QStringLiteral("FrmCHInfoEdit");

class frmMain : public QMainWindow, public ChannelHost {
    Q_OBJECT
public:
    frmMain(kv::AppContext& ctx, kv::SerialPort& port, kv::OneShotTimer& waitTimer, QWidget* parent = nullptr);
    ~frmMain() override;

    // Operations other windows use.
    void Change_Language();
    void ShowCHInfo(bool show) override;
    // ChannelHost
    void UpdateChannelEditCommands(int row) override;
    QMenu* ChannelEditMenu() override { return chEditMenu_; }
    void OpenDetailEditor() override;
    void CloseDetailEditor() override;
    ChannelHub& Hub() { return hub_; }
    ChannelCommands& ChannelCommandRunner() { return *channelCommands_; }
    void LoadBKPic();
    void CloseCurAllOtherWindows(const QString& keepName);
    void CloseCurAllWindows();
    void SetSaveEditData();
    // The FM preset being typed, stored before the document is written or saved.
    void CommitFmPresetEdit();
    void ShowMainTxt();
    void LoadTree();
    void LoadNewDoc() { commands_->LoadNewDoc(); }
    void LoadNewDoc2() { commands_->LoadNewDoc2(); }
    void ReadRMGDataFromRadio();
    void ApplyMainCaptions();
    // The language chosen in the dialog takes effect when the window is activated.
    void CheckLanguageOnActivation();

    ViewRegistry& Views() { return *views_; }
    kv::LinkEngine& Engine() { return *engine_; }
    kv::SafeTransfer& Safety() { return *safe_; }
    kv::BackupStore& Backups() { return *backups_; }
    kv::AppContext& Context() { return ctx_; }
    DocumentCommands& Commands() { return *commands_; }
    UndoController& Undo() { return *undo_; }
    QMdiArea* Area() const { return area_; }
    TreePane* Pane() const { return pane_; }
    QAction* Action(const QString& name) const;
    void ShowHelp(int context) override;
    // Shows the views once the first document is built (opening the window).
    void Start();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* AddItem(QMenu* menu, const QString& name, int textId, int helpContext, const QKeySequence& key,
                     std::function<void()> action);
    // Every view kind the program has, in one place.
    void RegisterViews();
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    void UpdateViewCommands();
    // A view opened by the user; what it stores on opening is a step of its own.
    void OpenView(const QString& view, int titleId);
    void OnTreeClicked(const QString& key);
    void RestorePosition();
    void SavePosition();
    void UpdateClock();
    QString SettingsApplicationName() const;
    void FitPaneToTree();

    void mnuReadFromRadio_Click();
    void mnuWriteToRadio_Click();
    void mnuFileBackups_Click();
    // The write, then (when chosen) its verification.
    void WriteWithVerify();
    void MnuLocalInfo_Click();
    void mnuComm_Click();
    void mnuLanguage_Click();
    void mnuModelInfo_Click();
    void mnuFileCompare_Click();
    void mnuTestData_Click();
    void MnuCHBatch_Click();
    void MnuProPassWord_Click();
    void MnuFleetWrite_Click();
    void mnuHelpAbout_Click();

    kv::AppContext& ctx_;
    kv::SerialPort& port_;
    ChannelHub hub_;
    GuiViewNotifier notifier_{hub_};
    kv::ViewNotifier* previousNotifier_ = nullptr;
    std::unique_ptr<ChannelCommands> channelCommands_;
    std::unique_ptr<ChannelCsvCommands> csvCommands_;
    QMdiArea* area_;
    TreePane* pane_;
    QToolBar* toolBar_ = nullptr;
    std::unique_ptr<ViewRegistry> views_;
    std::unique_ptr<DocumentCommands> commands_;
    std::unique_ptr<GuiLinkUi> linkUi_;
    std::unique_ptr<kv::BackupStore> backups_;
    std::unique_ptr<kv::SafeTransfer> safe_;
    std::unique_ptr<kv::LinkEngine> engine_;
    std::unique_ptr<UndoController> undo_;
    std::map<QString, QAction*> actions_;
    std::map<QString, std::pair<QMenu*, int>> menus_;   // name -> (menu, text id)
    std::vector<QAction*> channelButtons_;              // tool bar positions 11..19
    QMenu* chEditMenu_ = nullptr;
    QLabel* panels_[5] = {};
    QTimer clockTimer_;
    QTimer waitSaveDataTimer_;
    int appliedLanguage_ = 1;
};

}  // namespace kv::ui
