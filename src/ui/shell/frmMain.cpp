// The main window: construction, position, language change, help and the window's own events.
#include "ui/shell/frmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTreeWidget>
#include <algorithm>

#include "settings/SettingsFiles.h"
#include "ui/shell/GuiLinkUi.h"
#include "ui/shell/HelpBrowser.h"
#include "ui/shell/QtTranslations.h"
#include "ui/shell/UiText.h"
#include "ui/shell/frmMainParts.h"

namespace kv::ui {

namespace {

constexpr int kWaitSaveDataMs = 100;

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
