// The main window's menus, tool bar and status bar, and the texts they take from the language.
#include "ui/shell/frmMain.h"

#include <QAction>
#include <QDate>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>

#include "document/Bands.h"
#include "ui/shell/FrmCableDoctor.h"
#include "ui/shell/FrmCompare.h"
#include "ui/shell/UiText.h"
#include "ui/shell/frmMainParts.h"

namespace kv::ui {

// Finds an action by object name in actions_, which both AddItem and the tool bar's button helper
// fill; a name that was never registered gives null.
QAction* frmMain::Action(const QString& name) const
{
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

// Each item is an action owned by the window. Its help context goes in data() and its text id in
// the "textId" property, which ApplyMainCaptions reads to set the text in the current language. An
// empty key sets no shortcut, a null menu leaves the action detached, and a repeated name replaces
// the earlier entry in actions_.
QAction* frmMain::AddItem(QMenu* menu, const QString& name, int textId, int helpContext, const QKeySequence& key,
                          std::function<void()> action)
{
    auto* a = new QAction(this);
    a->setObjectName(name);
    a->setData(helpContext);
    a->setProperty("textId", textId);
    if (!key.isEmpty()) a->setShortcut(key);
    // The handler is moved into the slot and checked at trigger time, so items built with an empty
    // function (Print, the verify and view check boxes) do nothing when chosen.
    connect(a, &QAction::triggered, this, [action = std::move(action)] {
        if (action) action();
    });
    if (menu) menu->addAction(a);
    actions_[name] = a;
    return a;
}

void frmMain::BuildMenus()
{
    // Menus start with no title; ApplyMainCaptions sets it from the text id stored in menus_. The
    // help context sits in the menu action's data, as AddItem does for items, and the window
    // filters the menu's events.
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
    // The undo controller is told before and after the save, in that order, around the document's
    // own save command; Save As below does the same.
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
    // The import runs inside one Import step, so the whole import can be undone at once.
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
    // Help contexts are numbered in table order: Cut 901, Copy 902, Paste 903, Insert 904 up to
    // Move Down 907, which leaves 908 for the spreadsheet paste.
    int context = 901;
    for (const auto& item : chItems) {
        // A separator splits the clipboard items from the row items that start at Insert.
        if (item.command == kChInsert) chEditMenu_->addSeparator();
        const int command = item.command;
        AddItem(chEditMenu_, QString::fromLatin1(item.name), item.text, context++, item.key,
                [this, command] {
                    // Copy has no entry because it changes nothing, so it records no expected
                    // step. Every other row command tells the controller its kind and the current
                    // row before the request runs.
                    static const std::map<int, kv::StepKind> kSteps = {
                        {kChCut, kv::StepKind::RowCut},         {kChPaste, kv::StepKind::RowPaste},
                        {kChInsert, kv::StepKind::RowInsert},   {kChDelete, kv::StepKind::RowDelete},
                        {kChMoveUp, kv::StepKind::RowMoveUp},   {kChMoveDown, kv::StepKind::RowMoveDown}};
                    // A step is expected only while the channel table is open; without it there is
                    // no current row to record.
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
    // The spreadsheet paste is placed just before whatever precedes Insert. With Cut 0, Copy 1,
    // Paste 2, separator 3, Insert 4, that is the separator at 3, so it lands right after Paste.
    // If Insert is missing or first, the action is appended at the end.
    const QList<QAction*> items = chEditMenu_->actions();
    const qsizetype insertAt = items.indexOf(Action(QStringLiteral("MnuCHInsert")));
    chEditMenu_->insertAction(insertAt > 0 ? items[insertAt - 1] : nullptr, pasteSheet);

    QMenu* edit = menu(QStringLiteral("mnuEdit"), 10200, 300);
    // Texts and enabled state follow the history (UndoController::UpdateActions).
    AddItem(edit, QStringLiteral("mnuEditUndo"), 0, 310, QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { undo_->Undo(); });
    // Text id 0 makes ApplyMainCaptions skip these two items. setShortcuts replaces the single key
    // with two, Ctrl+Y and Ctrl+Shift+Z.
    AddItem(edit, QStringLiteral("mnuEditRedo"), 0, 311, QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { undo_->Redo(); })
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    edit->addSeparator();
    // The view's title id is derived from the menu text id. For example, mnuChannelInfo 10201
    // gives 10201 - 10200 + 12000 = 12001, and MnuDTMF 10204 gives 12004.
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
    // The check box has no handler of its own; WriteWithVerify reads its state after a write. The
    // state persists in QSettings under "Settings/VerifyAfterWrite", defaulting to off.
    QAction* verify = AddItem(program, QStringLiteral("mnuVerifyAfterWrite"), 10320, 410, none, {});
    verify->setCheckable(true);
    {
        QSettings settings(QStringLiteral("kvcps"), SettingsApplicationName());
        verify->setChecked(settings.value(QStringLiteral("Settings/VerifyAfterWrite"), false).toBool());
    }
    // The toggled handler is connected after the stored value is applied, so loading the setting
    // does not write it back.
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
    // Channel habits sits in the Set menu but goes through the channel command runner, with no
    // expected undo step.
    AddItem(set, QStringLiteral("MnuCHHabits"), 10808, 504, QKeySequence(Qt::CTRL | Qt::Key_H),
            [this] { channelCommands_->Request(kChHabits); });

    QMenu* view = menu(QStringLiteral("mnuView"), 10500, 600);
    QAction* tree = AddItem(view, QStringLiteral("mnuTreeView"), 10501, 601, none, {});
    tree->setCheckable(true);
    tree->setChecked(true);
    // The check box shows and hides the tree pane directly, with no other bookkeeping.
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
    // Both tile items call the same tiling. Their text ids are 0, so ApplyMainCaptions gives them
    // fixed English texts instead of language texts.
    AddItem(window, QStringLiteral("mnuWindowTileHorizontal"), 0, 0, none, [this] { area_->tileSubWindows(); });
    AddItem(window, QStringLiteral("mnuWindowTileVertical"), 0, 0, none, [this] { area_->tileSubWindows(); });
    AddItem(window, QStringLiteral("mnuWindowArrangeIcons"), 0, 0, none, {});
    window->addSeparator();
    AddItem(window, QStringLiteral("mnuCloseAll"), 10602, 702, none, [this] { CloseCurAllWindows(); });
    window->addSeparator();
    // The window list: the open views, the active one checked.
    connect(window, &QMenu::aboutToShow, this, [this, window] {
        // Entries from the last showing are found by the "windowList" property, then removed and
        // deleted later. The fixed items above are untouched.
        for (QAction* a : window->actions())
            if (a->property("windowList").toBool()) window->removeAction(a), a->deleteLater();
        // One checkable entry per open view, rebuilt each time the menu opens, so titles and the
        // active mark are current; triggering an entry activates that view.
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
        // The cable dialog is modal here and gets an empty second argument.
        FrmCableDoctor dialog(ctx_, {}, this);
        dialog.exec();
    });
    help->addSeparator();
    AddItem(help, QStringLiteral("mnuHelpAbout"), 10702, 802, none, [this] { mnuHelpAbout_Click(); });
}

void frmMain::BuildToolBar()
{
    // The tool bar cannot be moved. Its visibility is driven by the mnuViewToolbar check box,
    // which needs toolBar_ to exist by the time it is toggled.
    toolBar_ = addToolBar(QString());
    toolBar_->setObjectName(QStringLiteral("tbToolBar"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(24, 24));   // the size the icon theme draws, unscaled
    const QStyle* s = style();
    DocumentCommands* doc = commands_.get();
    // Buttons get no text, only a "tipId" property that ApplyMainCaptions turns into a tool tip.
    // Each is registered in actions_ under its key, alongside the menu items.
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
    // Most buttons forward to the menu action of the same command, so they share its handler, undo
    // wrapping and verify step. The lookup happens on each click, so the named menu item must
    // exist by then.
    auto fire = [this](const char* name) { return [this, name] { Action(QString::fromLatin1(name))->trigger(); }; };

    // New File calls the document's button command directly rather than forwarding to mnuFileNew.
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
    // Nine entries are collected: the seven channel buttons and the two separators around the row
    // group. This lets them be handled as one group.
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
    // Panel 0 stretches across the bar. Panels 1 to 4 are permanent, with sunken frames, and hold
    // the model and band, the port, the date and the time.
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
    // The clock ticks once a second and is filled at once, so the date and time panels are not
    // empty during the first second.
    clockTimer_.setInterval(1000);
    connect(&clockTimer_, &QTimer::timeout, this, &frmMain::UpdateClock);
    clockTimer_.start();
    UpdateClock();
}

void frmMain::UpdateClock()
{
    // A default QLocale follows the application's default locale, so short date and time formats
    // match it.
    const QLocale locale;
    panels_[3]->setText(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    panels_[4]->setText(locale.toString(QTime::currentTime(), QLocale::ShortFormat));
}

void frmMain::ApplyMainCaptions()
{
    const kv::Language& l = ctx_.Lang;
    const QString model = ToQ(kv::ModelNameOf(ctx_.Doc.Model.ModelCode));
    // The port panel is language text 12008 followed by the port number from the setup, for
    // example the prefix then "3" for port 3.
    panels_[2]->setText(LangQ(l, 12008) + QString::number(ctx_.Setup.comPort));
    panels_[1]->setText(model + QStringLiteral("[") + ToQ(ctx_.Doc.Model.BandText) + QStringLiteral("]"));
    ShowMainTxt();
    // Every menu and action text is reapplied from its stored id, so this runs after a language
    // change as well as at start.
    for (const auto& [name, entry] : menus_) entry.first->setTitle(LangQ(l, entry.second));
    // Only ids above 0 are applied. Actions with id 0 or no property keep texts set elsewhere,
    // such as the undo items and the window list.
    for (const auto& [name, action] : actions_) {
        const int textId = action->property("textId").toInt();
        const int tipId = action->property("tipId").toInt();
        if (textId > 0) action->setText(LangQ(l, textId));
        if (tipId > 0) action->setToolTip(LangQ(l, tipId));
    }
    // These three texts are fixed English whatever the language.
    Action(QStringLiteral("mnuWindowTileHorizontal"))->setText(QStringLiteral("Tile Windows &Horizontally"));
    Action(QStringLiteral("mnuWindowTileVertical"))->setText(QStringLiteral("Tile Windows &Vertically"));
    Action(QStringLiteral("mnuWindowArrangeIcons"))->setText(QStringLiteral("&Arrange Icons"));
    UpdateViewCommands();
    // The undo controller may not exist yet on an early call, so it is checked; when present it
    // restores the Undo and Redo texts that the loop skipped.
    if (undo_) undo_->UpdateActions();
}

void frmMain::ShowMainTxt()
{
    const kv::Language& l = ctx_.Lang;
    const QString model = ToQ(kv::ModelNameOf(ctx_.Doc.Model.ModelCode));
    // The title reads app title[model:band][file label:file name[*]]. "[*]" is Qt's placeholder,
    // shown only when the window is marked modified.
    setWindowTitle(LangQ(l, kv::kAppTitleText) + QStringLiteral("[") + model + QStringLiteral(":") +
                   ToQ(ctx_.Doc.Model.BandText) + QStringLiteral("][") + LangQ(l, 12009) + QStringLiteral(":") +
                   ToQ(kv::FileNameOf(ctx_.Doc.FileName)) + QStringLiteral("[*]]"));
    pane_->Title()->setText(model);
    // The tree's root node takes the model name only once the tree has been loaded.
    if (pane_->Tree()->topLevelItemCount() > 0) pane_->Tree()->topLevelItem(0)->setText(0, model);
}

}  // namespace kv::ui
