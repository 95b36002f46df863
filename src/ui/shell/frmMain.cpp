#include "ui/shell/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <string_view>
#include <tuple>

#include "document/Bands.h"
#include "document/ChannelRows.h"
#include "platform/qt/QtSerialPort.h"
#include "settings/SettingsFiles.h"
#include "ui/shell/FrmCompare.h"
#include "ui/shell/FrmModelInfo.h"
#include "ui/shell/FrmFleetWrite.h"
#include "ui/shell/FrmPassWord.h"
#include "ui/shell/FrmCableDoctor.h"
#include "ui/shell/FrmSetComm.h"
#include "ui/shell/FrmSetLanguage.h"
#include "ui/shell/FrmBackups.h"
#include "ui/shell/GuiLinkUi.h"
#include "ui/shell/HelpBrowser.h"
#include "ui/shell/QtTranslations.h"
#include "ui/shell/UiText.h"
#include "ui/shell/frmAbout.h"
#include "ui/editors/FrmDTMF.h"
#include "ui/editors/FrmEmbMsg.h"
#include "ui/editors/FrmOptFeatures.h"
#include "ui/editors/FrmRadio.h"
#include "ui/editors/FrmRadioInfo.h"
#include "ui/editors/FrmTestData.h"
#include "ui/channels/FrmCHBatch.h"
#include "ui/channels/FrmCHInfoEdit.h"
#include "ui/channels/frmCommChInfo.h"

namespace kv::ui {

namespace {

constexpr int kWaitSaveDataMs = 100;

QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback, const QStyle* style)
{
    return QIcon::fromTheme(QString::fromLatin1(name), style->standardIcon(fallback));
}

// The tool bar icons come from the program's own icon theme in the
// installation tree, so they look the same on every desktop; icons it does
// not hold come from the desktop's theme.
void UseProgramIconTheme(const std::string& appFolder)
{
    const QString programTheme = QStringLiteral("kvcps");
    const QString folder = ToQ(kv::JoinPath(appFolder, "icons"));
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(folder)) QIcon::setThemeSearchPaths(paths << folder);
    const QString desktop = QIcon::themeName();
    if (desktop != programTheme) {
        QIcon::setFallbackThemeName(desktop.isEmpty() ? QStringLiteral("hicolor") : desktop);
        QIcon::setThemeName(programTheme);
    }
}

// The window's rectangle moved and shrunk as little as needed to lie within room.
QRect FittedInto(QRect r, const QRect& room)
{
    r.setWidth(std::min(r.width(), room.width()));
    r.setHeight(std::min(r.height(), room.height()));
    r.moveLeft(std::clamp(r.left(), room.left(), room.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), room.top(), room.bottom() + 1 - r.height()));
    return r;
}

}  // namespace

frmMain::frmMain(kv::AppContext& ctx, kv::SerialPort& port, kv::OneShotTimer& waitTimer, QWidget* parent)
    : QMainWindow(parent), ctx_(ctx), port_(port)
{
    setObjectName(QStringLiteral("frmMain"));
    // The core's view hooks reach this window's channel views from now on.
    previousNotifier_ = ctx_.Views;
    ctx_.Views = &notifier_;
    notifier_.titleChanged = [this] { ShowMainTxt(); };
    hub_.host = this;
    channelCommands_ = std::make_unique<ChannelCommands>(ctx_, hub_, this);
    csvCommands_ = std::make_unique<ChannelCsvCommands>(ctx_, hub_, this);
    csvCommands_->showHelp = [this](int context) { ShowHelp(context); };
    appliedLanguage_ = ctx_.Lang.Number;
    if (QCoreApplication* app = QCoreApplication::instance()) LoadQtTranslations(*app, appliedLanguage_);
    UseProgramIconTheme(ctx_.Paths.AppFolder);

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    area_ = new QMdiArea(central);
    area_->setObjectName(QStringLiteral("ClientArea"));
    // Views keep their size; one larger than the area is reached by scrolling.
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pane_ = new TreePane([this] { return area_->width() + pane_->width(); }, central);
    row->addWidget(pane_);
    row->addWidget(area_, 1);
    setCentralWidget(central);
    views_ = std::make_unique<ViewRegistry>(*area_);
    commands_ = std::make_unique<DocumentCommands>(ctx_, *this);
    linkUi_ = std::make_unique<GuiLinkUi>(ctx_, *this);
    backups_ = std::make_unique<kv::BackupStore>(kv::UserBackups(ctx_));
    safe_ = std::make_unique<kv::SafeTransfer>(ctx_, *linkUi_, *backups_);
    // A backup that cannot be written is told beside the work, never in the way of it.
    safe_->BackupProblem = [this](const std::string& text) { statusBar()->showMessage(ToQ(text), 30000); };
    engine_ = std::make_unique<kv::LinkEngine>(ctx_, port_, waitTimer, *safe_);
    // A hand-over to another program version leaves as a normal exit does.
    ctx_.BeforeHandOver = [this](const std::string& keepFile) {
        if (!commands_->ConfirmHandOver(keepFile)) return false;
        SavePosition();
        kv::SaveCapabilityFlags(*ctx_.Files, ctx_.Paths.WritableAppFolder(), ctx_.Capabilities);
        return true;
    };

    connect(pane_, &TreePane::closeRequested, this, [this] {
        pane_->hide();
        Action(QStringLiteral("mnuTreeView"))->setChecked(false);
    });
    connect(pane_->Tree(), &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { OnTreeClicked(item->data(0, Qt::UserRole).toString()); });
    connect(pane_->Tree(), &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { OnTreeClicked(item->data(0, Qt::UserRole).toString()); });
    connect(area_, &QMdiArea::subWindowActivated, this, [this] { UpdateViewCommands(); });

    RegisterViews();
    BuildMenus();
    BuildToolBar();
    BuildStatusBar();
    undo_ = std::make_unique<UndoController>(ctx_, *this);
    // A row command runs on the table's timer, after its menu item was handled.
    connect(channelCommands_->TimerCHEdit(), &QTimer::timeout, this, [this] { undo_->RowCommandRan(); });

    waitSaveDataTimer_.setObjectName(QStringLiteral("WaitSaveDataTimer"));
    waitSaveDataTimer_.setSingleShot(true);
    waitSaveDataTimer_.setInterval(kWaitSaveDataMs);
    connect(&waitSaveDataTimer_, &QTimer::timeout, this, [this] {
        waitSaveDataTimer_.stop();
        WriteWithVerify();
    });

    // Opening: channel commands hidden, help shown, factory items only in factory mode.
    ShowCHInfo(false);
    channelCommands_->Cancel();
    Action(QStringLiteral("mnuTestData"))->setVisible(ctx_.Doc.Factory.TestMode);
    Action(QStringLiteral("mnuFilePrint"))->setVisible(false);
    for (const char* name : {"mnuWindowTileHorizontal", "mnuWindowTileVertical", "mnuWindowArrangeIcons"})
        Action(QString::fromLatin1(name))->setVisible(false);
    RestorePosition();
    const QString icon = ToQ(kv::JoinPath(ctx_.Paths.AppFolder, "kvcps.png"));
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));
    ApplyMainCaptions();
    LoadTree();
}

frmMain::~frmMain()
{
    // The area outlives the registry and still reports its views closing while the base class tears them down.
    disconnect(area_, nullptr, this, nullptr);
    // The views use the channel hub, which goes with this window.
    for (QMdiSubWindow* sub : area_->subWindowList()) delete sub;
    engine_.reset();
    ctx_.BeforeHandOver = nullptr;
    ctx_.Views = previousNotifier_;
}

void frmMain::RegisterViews()
{
    views_->Register(kChannelTableView, [this] {
        auto* table = new frmCommChInfo(ctx_, hub_);
        table->reloadTree = [this] { LoadTree(); };
        return table;
    });
    views_->Register(kChannelDetailView, [this] { return new FrmCHInfoEdit(ctx_, hub_); });
    views_->Register(kRadioInfoView,
                     [this] { return new FrmRadioInfo(ctx_, [this](int context) { ShowHelp(context); }); });
    const auto help = [this](int context) { ShowHelp(context); };
    views_->Register(kOptFeaturesView, [this, help] {
        auto* view = new FrmOptFeatures(ctx_, help);
        ConnectOptFeatures(notifier_, view);
        return view;
    });
    views_->Register(kFmPresetsView, [this, help] { return new FrmRadio(ctx_, help); });
    views_->Register(kDtmfView, [this, help] { return new FrmDTMF(ctx_, help); });
    views_->Register(kEmbMsgView, [this, help] { return new FrmEmbMsg(ctx_, help); });
}

void frmMain::Start()
{
    commands_->LoadNewDoc2();
    UpdateViewCommands();
    FitPaneToTree();
    // Shown, the window has its frame: the frame too must lie on the screen.
    if (const QScreen* s = screen()) {
        const QRect frame = frameGeometry();
        const QRect fitted = FittedInto(frame, s->availableGeometry());
        if (fitted != frame) {
            resize(size() - (frame.size() - fitted.size()));
            move(fitted.topLeft());
        }
    }
}

void frmMain::FitPaneToTree()
{
    // The pane's starting width fits short node texts only: widen it so every
    // text of this font and language shows whole. It never narrows: a width
    // the user dragged stays.
    centralWidget()->layout()->activate();
    QTreeWidget* tree = pane_->Tree();
    tree->resizeColumnToContents(0);
    const int missing = tree->columnWidth(0) - tree->viewport()->width();
    if (missing > 0) pane_->setFixedWidth(std::min(pane_->width() + missing, std::max(pane_->width(), width() / 2)));
}

QAction* frmMain::Action(const QString& name) const
{
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

QAction* frmMain::AddItem(QMenu* menu, const QString& name, int textId, int helpContext, const QKeySequence& key,
                          std::function<void()> action)
{
    auto* a = new QAction(this);
    a->setObjectName(name);
    a->setData(helpContext);
    a->setProperty("textId", textId);
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, [action = std::move(action)] {
        if (action) action();
    });
    if (menu) menu->addAction(a);
    actions_[name] = a;
    return a;
}

void frmMain::BuildMenus()
{
    auto menu = [this](const QString& name, int textId, int helpContext) {
        QMenu* m = menuBar()->addMenu(QString());
        m->setObjectName(name);
        m->menuAction()->setData(helpContext);
        m->installEventFilter(this);
        menus_[name] = {m, textId};
        return m;
    };
    const auto none = QKeySequence();
    DocumentCommands* doc = commands_.get();

    QMenu* file = menu(QStringLiteral("mnuFile"), 10000, 100);
    AddItem(file, QStringLiteral("mnuFileNew"), 10001, 101, QKeySequence(Qt::CTRL | Qt::Key_N), [doc] { doc->mnuFileNew_Click(); });
    AddItem(file, QStringLiteral("mnuFileOpen"), 10002, 102, QKeySequence(Qt::CTRL | Qt::Key_O), [doc] { doc->mnuFileOpen_Click(); });
    AddItem(file, QStringLiteral("mnuFileSave"), 10003, 103, QKeySequence(Qt::CTRL | Qt::Key_S), [this, doc] {
        undo_->BeforeSave();
        doc->mnuFileSave_Click();
        undo_->AfterSave();
    });
    AddItem(file, QStringLiteral("mnuFileSaveAs"), 10004, 104, none, [this, doc] {
        undo_->BeforeSave();
        doc->mnuFileSaveAs_Click();
        undo_->AfterSave();
    });
    AddItem(file, QStringLiteral("mnuFileCompare"), 10030, FrmCompare::kHelpContext, none,
            [this] { mnuFileCompare_Click(); });
    file->addSeparator();
    AddItem(file, QStringLiteral("mnuFileImportCh"), 10020, 106, none, [this] {
        undo_->Run({kv::StepKind::Import, 0, {}}, [this] { csvCommands_->ImportChannels(); });
    });
    AddItem(file, QStringLiteral("mnuFileExportCh"), 10021, 107, none, [this] { csvCommands_->ExportChannels(); });
    AddItem(file, QStringLiteral("mnuFileBackups"), 10031, 111, none, [this] { mnuFileBackups_Click(); });
    file->addSeparator();
    AddItem(file, QStringLiteral("mnuFilePrint"), 10005, 0, none, {});
    file->addSeparator();
    AddItem(file, QStringLiteral("mnuFileExit"), 10006, 105, none, [this] { close(); });

    QMenu* model = menu(QStringLiteral("mnuModel"), 10100, 200);
    AddItem(model, QStringLiteral("mnuModelInfo"), 10101, 201, none, [this] { mnuModelInfo_Click(); });

    chEditMenu_ = menu(QStringLiteral("MnuCHEdit"), 10800, 900);
    const struct {
        const char* name;
        int text;
        QKeySequence key;
        int command;
    } chItems[] = {{"MnuCHCut", 10801, QKeySequence(Qt::CTRL | Qt::Key_X), kChCut},
                   {"MnuCHCopy", 10802, QKeySequence(Qt::CTRL | Qt::Key_C), kChCopy},
                   {"MnuCHPaste", 10803, QKeySequence(Qt::CTRL | Qt::Key_V), kChPaste},
                   {"MnuCHInsert", 10804, QKeySequence(Qt::CTRL | Qt::Key_I), kChInsert},
                   {"MnuCHDelete", 10805, QKeySequence(Qt::Key_Delete), kChDelete},
                   {"MnuCHMoveUp", 10806, QKeySequence(Qt::CTRL | Qt::Key_U), kChMoveUp},
                   {"MnuCHMoveDown", 10807, QKeySequence(Qt::CTRL | Qt::Key_D), kChMoveDown}};
    int context = 901;
    for (const auto& item : chItems) {
        if (item.command == kChInsert) chEditMenu_->addSeparator();
        const int command = item.command;
        AddItem(chEditMenu_, QString::fromLatin1(item.name), item.text, context++, item.key,
                [this, command] {
                    static const std::map<int, kv::StepKind> kSteps = {
                        {kChCut, kv::StepKind::RowCut},         {kChPaste, kv::StepKind::RowPaste},
                        {kChInsert, kv::StepKind::RowInsert},   {kChDelete, kv::StepKind::RowDelete},
                        {kChMoveUp, kv::StepKind::RowMoveUp},   {kChMoveDown, kv::StepKind::RowMoveDown}};
                    if (const auto it = kSteps.find(command); it != kSteps.end() && hub_.table)
                        undo_->ExpectRowCommand({it->second, hub_.table->CurrentRow(), {}});
                    channelCommands_->Request(command);
                });
    }
    // Beside Paste; the same menu is the grid's pop-up.
    QAction* pasteSheet = AddItem(nullptr, QStringLiteral("MnuCHPasteSheet"), 10820, 908,
                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
                                  [this] {
                                      undo_->Run({kv::StepKind::SheetPaste, 0, {}},
                                                 [this] { csvCommands_->PasteFromSpreadsheet(); });
                                  });
    const QList<QAction*> items = chEditMenu_->actions();
    const qsizetype insertAt = items.indexOf(Action(QStringLiteral("MnuCHInsert")));
    chEditMenu_->insertAction(insertAt > 0 ? items[insertAt - 1] : nullptr, pasteSheet);

    QMenu* edit = menu(QStringLiteral("mnuEdit"), 10200, 300);
    // Texts and enabled state follow the history (UndoController::UpdateActions).
    AddItem(edit, QStringLiteral("mnuEditUndo"), 0, 310, QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { undo_->Undo(); });
    AddItem(edit, QStringLiteral("mnuEditRedo"), 0, 311, QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { undo_->Redo(); })
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    edit->addSeparator();
    auto viewItem = [this, edit](const char* name, int text, int help, const QString& view) {
        return AddItem(edit, QString::fromLatin1(name), text, help, QKeySequence(),
                       [this, view, text] { OpenView(view, text - 10200 + 12000); });   // the tree node's text
    };
    viewItem("mnuChannelInfo", 10201, 3100, kChannelTableView);
    edit->addSeparator();
    viewItem("mnuOptFeature", 10202, 3200, kOptFeaturesView);
    viewItem("MnuRadioFre", 10203, 3300, kFmPresetsView);
    viewItem("MnuDTMF", 10204, 3400, kDtmfView);
    AddItem(edit, QStringLiteral("mnuTestData"), 10212, 0, none, [this] { mnuTestData_Click(); });
    edit->addSeparator();
    viewItem("mnuEmbeddedMsg", 10206, 3500, kEmbMsgView);
    AddItem(edit, QStringLiteral("MnuLocalInfo"), 10207, 3600, none, [this] { MnuLocalInfo_Click(); });
    edit->addSeparator();
    AddItem(edit, QStringLiteral("MnuCHBatch"), 10208, 3700, none, [this] { MnuCHBatch_Click(); });

    QMenu* program = menu(QStringLiteral("mnuProgram"), 10300, 400);
    AddItem(program, QStringLiteral("mnuReadFromRadio"), 10301, 401, QKeySequence(Qt::CTRL | Qt::Key_R),
            [this] { mnuReadFromRadio_Click(); });
    AddItem(program, QStringLiteral("mnuWriteToRadio"), 10302, 402, QKeySequence(Qt::CTRL | Qt::Key_W),
            [this] { mnuWriteToRadio_Click(); });
    AddItem(program, QStringLiteral("MnuProPassWord"), 10303, 403, QKeySequence(Qt::CTRL | Qt::Key_P),
            [this] { MnuProPassWord_Click(); });
    program->addSeparator();
    QAction* verify = AddItem(program, QStringLiteral("mnuVerifyAfterWrite"), 10320, 410, none, {});
    verify->setCheckable(true);
    {
        QSettings settings(QStringLiteral("kvcps"), SettingsApplicationName());
        verify->setChecked(settings.value(QStringLiteral("Settings/VerifyAfterWrite"), false).toBool());
    }
    connect(verify, &QAction::toggled, this, [this](bool on) {
        QSettings settings(QStringLiteral("kvcps"), SettingsApplicationName());
        settings.setValue(QStringLiteral("Settings/VerifyAfterWrite"), on);
    });
    AddItem(program, QStringLiteral("MnuFleetWrite"), 27736, 404, QKeySequence(), [this] { MnuFleetWrite_Click(); });

    QMenu* set = menu(QStringLiteral("mnuSet"), 10400, 500);
    AddItem(set, QStringLiteral("mnuComm"), 10401, 501, none, [this] { mnuComm_Click(); });
    AddItem(set, QStringLiteral("mnuLanguage"), 10402, 502, none, [this] { mnuLanguage_Click(); });
    AddItem(set, QStringLiteral("MnuInit"), 10403, 503, none, [doc] { doc->MnuInit_Click(); });
    set->addSeparator();
    AddItem(set, QStringLiteral("MnuCHHabits"), 10808, 504, QKeySequence(Qt::CTRL | Qt::Key_H),
            [this] { channelCommands_->Request(kChHabits); });

    QMenu* view = menu(QStringLiteral("mnuView"), 10500, 600);
    QAction* tree = AddItem(view, QStringLiteral("mnuTreeView"), 10501, 601, none, {});
    tree->setCheckable(true);
    tree->setChecked(true);
    connect(tree, &QAction::toggled, pane_, &QWidget::setVisible);
    view->addSeparator();
    QAction* bar = AddItem(view, QStringLiteral("mnuViewToolbar"), 10502, 602, none, {});
    bar->setCheckable(true);
    bar->setChecked(true);
    connect(bar, &QAction::toggled, this, [this](bool on) { toolBar_->setVisible(on); });
    QAction* status = AddItem(view, QStringLiteral("mnuViewStatusBar"), 10503, 603, none, {});
    status->setCheckable(true);
    status->setChecked(true);
    connect(status, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });

    QMenu* window = menu(QStringLiteral("mnuWindow"), 10600, 700);
    AddItem(window, QStringLiteral("mnuWindowCascade"), 10601, 701, none, [this] { area_->cascadeSubWindows(); });
    AddItem(window, QStringLiteral("mnuWindowTileHorizontal"), 0, 0, none, [this] { area_->tileSubWindows(); });
    AddItem(window, QStringLiteral("mnuWindowTileVertical"), 0, 0, none, [this] { area_->tileSubWindows(); });
    AddItem(window, QStringLiteral("mnuWindowArrangeIcons"), 0, 0, none, {});
    window->addSeparator();
    AddItem(window, QStringLiteral("mnuCloseAll"), 10602, 702, none, [this] { CloseCurAllWindows(); });
    window->addSeparator();
    // The window list: the open views, the active one checked.
    connect(window, &QMenu::aboutToShow, this, [this, window] {
        for (QAction* a : window->actions())
            if (a->property("windowList").toBool()) window->removeAction(a), a->deleteLater();
        for (QMdiSubWindow* sub : area_->subWindowList()) {
            QAction* a = window->addAction(sub->windowTitle());
            a->setProperty("windowList", true);
            a->setCheckable(true);
            a->setChecked(sub == area_->activeSubWindow());
            connect(a, &QAction::triggered, this, [this, sub] { area_->setActiveSubWindow(sub); });
        }
    });

    QMenu* help = menu(QStringLiteral("mnuHelp"), 10700, 800);
    AddItem(help, QStringLiteral("mnuHelpTopic"), 10701, 801, QKeySequence(), [this] { ShowHelp(0); });
    AddItem(help, QStringLiteral("mnuHelpCable"), 10710, FrmCableDoctor::kHelpContext, none, [this] {
        FrmCableDoctor dialog(ctx_, {}, this);
        dialog.exec();
    });
    help->addSeparator();
    AddItem(help, QStringLiteral("mnuHelpAbout"), 10702, 802, none, [this] { mnuHelpAbout_Click(); });
}

void frmMain::BuildToolBar()
{
    toolBar_ = addToolBar(QString());
    toolBar_->setObjectName(QStringLiteral("tbToolBar"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(24, 24));   // the size the icon theme draws, unscaled
    const QStyle* s = style();
    DocumentCommands* doc = commands_.get();
    auto button = [this](const char* key, int tip, const QIcon& icon, std::function<void()> action) {
        QAction* a = toolBar_->addAction(icon, QString());
        a->setObjectName(QString::fromLatin1(key));
        a->setProperty("tipId", tip);
        // A failure inside the dispatched action never escapes the tool bar.
        connect(a, &QAction::triggered, this, [action = std::move(action)] {
            try {
                if (action) action();
            } catch (...) {
            }
        });
        actions_[a->objectName()] = a;
        return a;
    };
    auto fire = [this](const char* name) { return [this, name] { Action(QString::fromLatin1(name))->trigger(); }; };

    button("NewFile", 11000, ThemeIcon("document-new", QStyle::SP_FileIcon, s), [doc] { doc->NewFileButton(); });
    button("OpenFile", 11001, ThemeIcon("document-open", QStyle::SP_DialogOpenButton, s), fire("mnuFileOpen"));
    button("SaveFile", 11002, ThemeIcon("document-save", QStyle::SP_DialogSaveButton, s), fire("mnuFileSave"));
    toolBar_->addSeparator();
    button("Print", 11003, QIcon(), {})->setVisible(false);  // no print in this program
    toolBar_->addSeparator();
    button("ReadRadio", 11004, ThemeIcon("insert-object", QStyle::SP_ArrowDown, s), fire("mnuReadFromRadio"));
    button("CommSet", 11005, ThemeIcon("preferences-system", QStyle::SP_ComputerIcon, s), fire("mnuComm"));
    button("WriteRadio", 11006, ThemeIcon("software-update-available", QStyle::SP_ArrowUp, s), fire("mnuWriteToRadio"));
    toolBar_->addSeparator();
    channelButtons_.push_back(button("CHCut", 11010, ThemeIcon("edit-cut", QStyle::SP_TrashIcon, s), fire("MnuCHCut")));
    channelButtons_.push_back(button("CHCopy", 11011, ThemeIcon("edit-copy", QStyle::SP_FileDialogContentsView, s), fire("MnuCHCopy")));
    channelButtons_.push_back(button("CHPaste", 11012, ThemeIcon("edit-paste", QStyle::SP_FileDialogDetailedView, s), fire("MnuCHPaste")));
    channelButtons_.push_back(toolBar_->addSeparator());
    channelButtons_.push_back(button("CHInsert", 11013, ThemeIcon("list-add", QStyle::SP_FileDialogNewFolder, s), fire("MnuCHInsert")));
    channelButtons_.push_back(button("CHDelete", 11014, ThemeIcon("list-remove", QStyle::SP_DialogDiscardButton, s), fire("MnuCHDelete")));
    channelButtons_.push_back(button("CHMoveUp", 11015, ThemeIcon("go-up", QStyle::SP_ArrowUp, s), fire("MnuCHMoveUp")));
    channelButtons_.push_back(button("CHMoveDown", 11016, ThemeIcon("go-down", QStyle::SP_ArrowDown, s), fire("MnuCHMoveDown")));
    channelButtons_.push_back(toolBar_->addSeparator());
    button("About", 11007, ThemeIcon("help-about", QStyle::SP_MessageBoxInformation, s), fire("mnuHelpAbout"));
    toolBar_->addSeparator();
    button("Undo", 11020, ThemeIcon("edit-undo", QStyle::SP_ArrowBack, s), fire("mnuEditUndo"));
    button("Redo", 11021, ThemeIcon("edit-redo", QStyle::SP_ArrowForward, s), fire("mnuEditRedo"));
}

void frmMain::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    for (int i = 0; i < 5; ++i) {
        panels_[i] = new QLabel(bar);
        panels_[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        if (i > 0) {
            panels_[i]->setFrameShape(QFrame::Panel);
            panels_[i]->setFrameShadow(QFrame::Sunken);
            panels_[i]->setContentsMargins(6, 0, 6, 0);
        }
        if (i == 0) bar->addWidget(panels_[i], 1);
        else bar->addPermanentWidget(panels_[i]);
    }
    clockTimer_.setInterval(1000);
    connect(&clockTimer_, &QTimer::timeout, this, &frmMain::UpdateClock);
    clockTimer_.start();
    UpdateClock();
}

void frmMain::UpdateClock()
{
    const QLocale locale;
    panels_[3]->setText(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    panels_[4]->setText(locale.toString(QTime::currentTime(), QLocale::ShortFormat));
}

void frmMain::ApplyMainCaptions()
{
    const kv::Language& l = ctx_.Lang;
    const QString model = ToQ(kv::ModelNameOf(ctx_.Doc.Model.ModelCode));
    panels_[2]->setText(LangQ(l, 12008) + QString::number(ctx_.Setup.comPort));
    panels_[1]->setText(model + QStringLiteral("[") + ToQ(ctx_.Doc.Model.BandText) + QStringLiteral("]"));
    ShowMainTxt();
    for (const auto& [name, entry] : menus_) entry.first->setTitle(LangQ(l, entry.second));
    for (const auto& [name, action] : actions_) {
        const int textId = action->property("textId").toInt();
        const int tipId = action->property("tipId").toInt();
        if (textId > 0) action->setText(LangQ(l, textId));
        if (tipId > 0) action->setToolTip(LangQ(l, tipId));
    }
    Action(QStringLiteral("mnuWindowTileHorizontal"))->setText(QStringLiteral("Tile Windows &Horizontally"));
    Action(QStringLiteral("mnuWindowTileVertical"))->setText(QStringLiteral("Tile Windows &Vertically"));
    Action(QStringLiteral("mnuWindowArrangeIcons"))->setText(QStringLiteral("&Arrange Icons"));
    UpdateViewCommands();
    if (undo_) undo_->UpdateActions();
}

void frmMain::ShowMainTxt()
{
    const kv::Language& l = ctx_.Lang;
    const QString model = ToQ(kv::ModelNameOf(ctx_.Doc.Model.ModelCode));
    setWindowTitle(LangQ(l, kv::kAppTitleText) + QStringLiteral("[") + model + QStringLiteral(":") +
                   ToQ(ctx_.Doc.Model.BandText) + QStringLiteral("][") + LangQ(l, 12009) + QStringLiteral(":") +
                   ToQ(kv::FileNameOf(ctx_.Doc.FileName)) + QStringLiteral("[*]]"));
    pane_->Title()->setText(model);
    if (pane_->Tree()->topLevelItemCount() > 0) pane_->Tree()->topLevelItem(0)->setText(0, model);
}

void frmMain::LoadTree()
{
    QTreeWidget* tree = pane_->Tree();
    tree->clear();
    const QStyle* s = style();
    auto* root = new QTreeWidgetItem(tree, QStringList(pane_->Title()->text()));
    root->setData(0, Qt::UserRole, QStringLiteral("N0"));
    root->setIcon(0, ThemeIcon("phone", QStyle::SP_DriveNetIcon, s));
    const bool dtmf = ctx_.Capabilities[3] != 0;
    const struct {
        const char* key;
        int text;
        bool shown;
        QString view;
    } nodes[] = {{"N1", 12001, true, kChannelTableView},  {"N2", 12002, true, kOptFeaturesView},
                 {"N3", 12003, true, kFmPresetsView},     {"N4", 12004, dtmf, kDtmfView},
                 {"N11", 12013, ctx_.Doc.Factory.TestMode, QString()},
                 {"N6", 12006, true, kEmbMsgView},        {"N7", 12007, true, kRadioInfoView}};
    for (const auto& n : nodes) {
        if (!n.shown) continue;
        auto* item = new QTreeWidgetItem(root, QStringList(LangQ(ctx_.Lang, n.text)));
        item->setData(0, Qt::UserRole, QString::fromLatin1(n.key));
        item->setIcon(0, ThemeIcon("document-properties", QStyle::SP_FileDialogDetailedView, s));
        // The test data open as a dialog, not as a registered view.
        const bool dialog = std::string_view(n.key) == "N11";
        item->setDisabled(!dialog && (n.view.isEmpty() || !views_->IsRegistered(n.view)));
    }
    root->setExpanded(true);
    Action(QStringLiteral("MnuDTMF"))->setVisible(dtmf);
}

void frmMain::OnTreeClicked(const QString& key)
{
    static const std::map<QString, QString> kNodeViews = {{"N1", kChannelTableView}, {"N2", kOptFeaturesView},
                                                          {"N3", kFmPresetsView},    {"N4", kDtmfView},
                                                          {"N6", kEmbMsgView}};
    if (key == QStringLiteral("N7")) {
        MnuLocalInfo_Click();
        return;
    }
    if (key == QStringLiteral("N11")) {
        mnuTestData_Click();
        return;
    }
    static const std::map<QString, int> kNodeTexts = {{"N1", 12001}, {"N2", 12002}, {"N3", 12003}, {"N4", 12004}, {"N6", 12006}};
    if (const auto it = kNodeViews.find(key); it != kNodeViews.end()) OpenView(it->second, kNodeTexts.at(key));
}

void frmMain::OpenView(const QString& view, int titleId)
{
    undo_->Run({kv::StepKind::OpenView, titleId, {}}, [this, view] { views_->ShowSingleView(view); }, false);
}

void frmMain::UpdateViewCommands()
{
    const std::pair<const char*, QString> items[] = {{"mnuChannelInfo", kChannelTableView},
                                                     {"mnuOptFeature", kOptFeaturesView},
                                                     {"MnuRadioFre", kFmPresetsView},
                                                     {"MnuDTMF", kDtmfView},
                                                     {"mnuEmbeddedMsg", kEmbMsgView},
                                                     {"MnuLocalInfo", kRadioInfoView}};
    for (const auto& [name, view] : items)
        if (QAction* a = Action(QString::fromLatin1(name))) a->setEnabled(views_->IsRegistered(view));
    ShowCHInfo(views_->IsActive(kChannelTableView));
}

void frmMain::UpdateChannelEditCommands(int row)
{
    const kv::ChannelEditCommands c = kv::ChannelEditCommandsFor(ctx_.Doc.RadioData, row, ctx_.Clipboard);
    // Each command as menu item and tool bar button.
    const std::tuple<const char*, const char*, bool> commands[] = {
        {"MnuCHCut", "CHCut", c.Cut},          {"MnuCHCopy", "CHCopy", c.Copy},
        {"MnuCHPaste", "CHPaste", c.Paste},    {"MnuCHInsert", "CHInsert", c.Insert},
        {"MnuCHDelete", "CHDelete", c.Delete}, {"MnuCHMoveUp", "CHMoveUp", c.MoveUp},
        {"MnuCHMoveDown", "CHMoveDown", c.MoveDown}};
    for (const auto& [item, button, on] : commands) {
        Action(QString::fromLatin1(item))->setEnabled(on);
        Action(QString::fromLatin1(button))->setEnabled(on);
    }
    Action(QStringLiteral("MnuCHPasteSheet"))->setEnabled(row >= 1 && row <= 128);
}

void frmMain::OpenDetailEditor()
{
    QMdiSubWindow* table = views_->Find(kChannelTableView);
    QMdiSubWindow* editor = views_->ShowSingleView(kChannelDetailView);
    if (!editor) return;
    // Beside the table rather than over it, where the area has room.
    if (table && table->geometry().right() + editor->width() <= area_->width()) {
        editor->move(table->geometry().right() + 1, table->y());
        table->raise();
        area_->setActiveSubWindow(editor);
    }
    // Never outside the visible part of the area, where it could not be reached.
    const QRect fitted = FittedInto(editor->geometry(), area_->viewport()->rect());
    if (fitted != editor->geometry()) editor->setGeometry(fitted);
}

void frmMain::CommitFmPresetEdit()
{
    if (QMdiSubWindow* sub = views_->Find(kFmPresetsView))
        if (auto* presets = qobject_cast<FrmRadio*>(sub->widget())) presets->CommitCell();
}

void frmMain::CloseDetailEditor() { views_->CloseViewsNamed(kChannelDetailView); }

void frmMain::ShowCHInfo(bool show)
{
    chEditMenu_->menuAction()->setVisible(show);
    for (QAction* a : channelButtons_) a->setVisible(show);
}

void frmMain::CloseCurAllOtherWindows(const QString& keepName) { views_->CloseAllExcept(keepName); }

void frmMain::CloseCurAllWindows() { views_->CloseAllExcept(); }

void frmMain::SetSaveEditData()
{
    if (hub_.table) {
        hub_.table->CommitPendingEdit();
        hub_.table->SetEditDisable();
    }
    CommitFmPresetEdit();
}

void frmMain::ReadRMGDataFromRadio() { engine_->ReadRadioInfo(); }

void frmMain::MnuLocalInfo_Click()
{
    views_->CloseViewsNamed(kRadioInfoView);
    ReadRMGDataFromRadio();
}

void frmMain::mnuReadFromRadio_Click()
{
    SetSaveEditData();
    engine_->ReadFromRadio();
}

void frmMain::mnuWriteToRadio_Click()
{
    // Every open editor commits what is still being typed before the image is built.
    if (hub_.table) hub_.table->CommitPendingEdit();
    if (hub_.detail) hub_.detail->CommitPendingEdit();
    CommitFmPresetEdit();
    waitSaveDataTimer_.start();
}

void frmMain::WriteWithVerify()
{
    engine_->WriteToRadio();
    if (Action(QStringLiteral("mnuVerifyAfterWrite"))->isChecked() && safe_->WriteSucceeded())
        safe_->StartVerify(*engine_);
}

void frmMain::mnuFileBackups_Click()
{
    SetSaveEditData();
    if (hub_.detail) hub_.detail->CommitPendingEdit();
    FrmBackups dialog(ctx_, *backups_, this);
    if (dialog.exec() == QDialog::Accepted && !dialog.Chosen().empty()) commands_->OpenBackup(dialog.Chosen());
}

void frmMain::mnuComm_Click()
{
    FrmSetComm dialog(ctx_, port_, this);
    dialog.exec();
    ApplyMainCaptions();
}

void frmMain::mnuLanguage_Click()
{
    FrmSetLanguage dialog(ctx_, this);
    dialog.exec();
    // Under a window manager activation follows; check at once as well.
    CheckLanguageOnActivation();
}

void frmMain::mnuModelInfo_Click()
{
    FrmModelInfo dialog(
        ctx_, [this] { CloseCurAllOtherWindows(QString()); }, [this] { LoadNewDoc(); }, this);
    dialog.exec();
}

void frmMain::mnuFileCompare_Click()
{
    // The comparison shows a value still being typed as part of the document.
    if (hub_.table) hub_.table->CommitPendingEdit();
    if (hub_.detail) hub_.detail->CommitPendingEdit();
    FrmCompare::CompareWithFile(ctx_, [this](int context) { ShowHelp(context); }, this);
}

void frmMain::mnuTestData_Click()
{
    // Only factory mode shows the item and the node; shortcuts reach hidden items too.
    if (!ctx_.Doc.Factory.TestMode) return;
    FrmTestData dialog(ctx_, this);
    dialog.exec();
}

void frmMain::MnuCHBatch_Click()
{
    // A value still being typed in a channel view is stored before the batch overwrites channels.
    SetSaveEditData();
    if (hub_.detail) hub_.detail->CommitPendingEdit();
    FrmCHBatch dialog(ctx_, hub_, [this](int context) { ShowHelp(context); }, this);
    // Each Apply is one step.
    undo_->Run({kv::StepKind::Batch, 0, {}}, [&dialog] { dialog.exec(); });
}

void frmMain::MnuProPassWord_Click()
{
    FrmPassWord dialog(ctx_.Lang, ctx_.Link.Password, this);
    dialog.exec();
}

void frmMain::MnuFleetWrite_Click()
{
    // One window at a time; it stays open beside the main window while radios are written.
    if (auto* open = findChild<FrmFleetWrite*>()) {
        open->raise();
        open->activateWindow();
        return;
    }
    SetSaveEditData();
    if (hub_.detail) hub_.detail->CommitPendingEdit();
    CommitFmPresetEdit();
    const std::string mysetup = ctx_.Paths.MySetup();
    auto makePort = [this, mysetup](int portNumber, int sessionNumber) -> std::unique_ptr<kv::SerialPort> {
        auto port = std::make_unique<kv::QtSerialPort>(mysetup);
        port->SetDeviceOverride(port_.DeviceName(portNumber), sessionNumber);
        return port;
    };
    auto* dialog = new FrmFleetWrite(ctx_, port_, makePort, [this](int context) { ShowHelp(context); }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void frmMain::mnuHelpAbout_Click()
{
    frmAbout dialog(ctx_.Lang, this);
    dialog.exec();
}

void frmMain::ShowHelp(int context) { HelpBrowser::ShowHelp(ctx_, context, this); }

void frmMain::CheckLanguageOnActivation()
{
    if (ctx_.Lang.Number == appliedLanguage_) return;
    appliedLanguage_ = ctx_.Lang.Number;
    if (QCoreApplication* app = QCoreApplication::instance()) LoadQtTranslations(*app, appliedLanguage_);
    Change_Language();
    FitPaneToTree();
    CloseCurAllWindows();
    views_->ShowSingleView(kChannelTableView);
    LoadBKPic();
}

void frmMain::Change_Language()
{
    ApplyMainCaptions();
    LoadTree();
}

void frmMain::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) CheckLanguageOnActivation();
    if (event->type() == QEvent::LanguageChange) Change_Language();
    QMainWindow::changeEvent(event);
}

void frmMain::LoadBKPic()
{
    const QString path = ToQ(kv::JoinPath(ctx_.Paths.AppFolder, "PIC/BK_" + std::to_string(ctx_.Lang.Number) + ".jpg"));
    const QImage file(path);
    // A missing picture, or one too small to tile, leaves the area's own background.
    if (file.isNull() || file.width() <= 2 || file.height() <= 2) {
        area_->setBackground(palette().brush(QPalette::Dark));
        return;
    }
    const int tw = file.width() - 2;
    const int th = file.height() - 2;
    const int wp = std::max(1, width());
    const int hp = std::max(1, height());
    QImage composed(wp, hp + th + 2, QImage::Format_RGB32);
    composed.fill(Qt::white);
    QPainter painter(&composed);
    for (int x = 0; x <= wp; x += tw) painter.drawImage(QPoint(x, 0), file, QRect(1, 0, tw, th + 2));
    painter.end();
    QPainter rows(&composed);
    const QImage firstRow = composed.copy(0, 1, wp, th);
    for (int y = th; y <= hp; y += th) rows.drawImage(QPoint(0, y), firstRow);
    rows.end();
    area_->setBackground(QBrush(composed.copy(0, 0, wp, hp)));
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    LoadBKPic();
}

// One name in every language: a language change keeps the stored position.
QString frmMain::SettingsApplicationName() const { return QStringLiteral("kvcps"); }

void frmMain::RestorePosition()
{
    QSettings settings(QStringLiteral("kvcps"), SettingsApplicationName());
    settings.beginGroup(QStringLiteral("Settings"));
    auto read = [&](const char* key, int fallback) {
        bool ok = false;
        const int v = settings.value(QString::fromLatin1(key), fallback).toInt(&ok);
        return TwipsToPixels(this, ok ? v : fallback);
    };
    // On a first start the window is made wide enough for the tree pane and the
    // whole channel table where the screen allows; a stored size wins, as far
    // as the screen holds it.
    const bool stored = settings.contains(QStringLiteral("MainWidth"));
    const int left = read("MainLeft", 1000), top = read("MainTop", 1000);
    int w = read("MainWidth", stored ? 12500 : 17000), h = read("MainHeight", stored ? 9500 : 10500);
    QRect r(left, top, std::max(w, 400), std::max(h, 300));
    // A position stored on a larger or another screen is brought back onto
    // the screen it now lies on (or the primary one).
    const QScreen* screen = QGuiApplication::screenAt(r.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) r = FittedInto(r, screen->availableGeometry());
    resize(r.size());
    move(r.topLeft());
}

void frmMain::SavePosition()
{
    if (isMinimized()) return;
    auto twips = [this](int px) { return PixelsToTwips(this, px); };
    QSettings settings(QStringLiteral("kvcps"), SettingsApplicationName());
    settings.beginGroup(QStringLiteral("Settings"));
    settings.setValue(QStringLiteral("MainLeft"), QString::number(twips(x())));
    settings.setValue(QStringLiteral("MainTop"), QString::number(twips(y())));
    settings.setValue(QStringLiteral("MainWidth"), QString::number(twips(width())));
    settings.setValue(QStringLiteral("MainHeight"), QString::number(twips(height())));
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (engine_->Active()) {
        event->ignore();
        return;
    }
    // The views close first, each storing its pending edit.
    CloseCurAllWindows();
    SavePosition();
    if (!commands_->ConfirmClose()) {
        event->ignore();
        return;
    }
    if (port_.IsOpen()) port_.Close();
    kv::SaveCapabilityFlags(*ctx_.Files, ctx_.Paths.WritableAppFolder(), ctx_.Capabilities);
    HelpBrowser* help = HelpBrowser::Instance();
    if (help) help->close();
    event->accept();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // F1 on a highlighted menu item opens the help at that item's number.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            const QAction* a = menu->activeAction();
            const int context = a ? a->data().toInt() : menu->menuAction()->data().toInt();
            menu->close();
            ShowHelp(context);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        ShowHelp(0);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace kv::ui
