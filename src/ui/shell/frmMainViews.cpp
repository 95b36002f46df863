// The main window's views: the kinds it opens, the tree of views, the commands following the active view.
#include "ui/shell/frmMain.h"

#include <QAction>
#include <QLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <string_view>
#include <tuple>

#include "document/ChannelRows.h"
#include "ui/shell/UiText.h"
#include "ui/shell/frmMainParts.h"
#include "ui/editors/FrmDTMF.h"
#include "ui/editors/FrmEmbMsg.h"
#include "ui/editors/FrmOptFeatures.h"
#include "ui/editors/FrmRadio.h"
#include "ui/editors/FrmRadioInfo.h"
#include "ui/channels/FrmCHInfoEdit.h"
#include "ui/channels/frmCommChInfo.h"

namespace kv::ui {

// Each factory builds a new view widget when asked. The channel table also gets a callback that
// rebuilds the tree, and the optional-features view is wired to notifier_ before it is returned.
// LoadTree and UpdateViewCommands enable nodes and menu items only for kinds registered here.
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
    // One help callback is shared by the views registered below it.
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

void frmMain::FitPaneToTree()
{
    // The pane's starting width fits short node texts only: widen it so every
    // text of this font and language shows whole. It never narrows: a width
    // the user dragged stays.
    centralWidget()->layout()->activate();
    QTreeWidget* tree = pane_->Tree();
    tree->resizeColumnToContents(0);
    const int missing = tree->columnWidth(0) - tree->viewport()->width();
    // Example: with a 1000 px window, a 200 px pane and 120 px missing, min(320, max(200, 500))
    // gives 320. With 400 px missing it stops at half the window, 500. A pane already wider than
    // half keeps its own width.
    if (missing > 0) pane_->setFixedWidth(std::min(pane_->width() + missing, std::max(pane_->width(), width() / 2)));
}

void frmMain::LoadTree()
{
    QTreeWidget* tree = pane_->Tree();
    // The tree is rebuilt from scratch on each call. The root gets key N0, which OnTreeClicked
    // ignores.
    tree->clear();
    const QStyle* s = style();
    auto* root = new QTreeWidgetItem(tree, QStringList(pane_->Title()->text()));
    root->setData(0, Qt::UserRole, QStringLiteral("N0"));
    root->setIcon(0, ThemeIcon("phone", QStyle::SP_DriveNetIcon, s));
    // The fourth capability entry decides both the N4 node and whether the MnuDTMF menu item is
    // visible.
    const bool dtmf = ctx_.Capabilities[3] != 0;
    // The text numbers here must stay in step with kNodeTexts in OnTreeClicked.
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
        // OnTreeClicked later receives the key stored under Qt::UserRole.
        item->setData(0, Qt::UserRole, QString::fromLatin1(n.key));
        item->setIcon(0, ThemeIcon("document-properties", QStyle::SP_FileDialogDetailedView, s));
        // The test data open as a dialog, not as a registered view.
        const bool dialog = std::string_view(n.key) == "N11";
        // A node whose view is empty or unregistered is greyed out. N11 is the exception: it has
        // no view but stays enabled.
        item->setDisabled(!dialog && (n.view.isEmpty() || !views_->IsRegistered(n.view)));
    }
    root->setExpanded(true);
    Action(QStringLiteral("MnuDTMF"))->setVisible(dtmf);
}

void frmMain::OnTreeClicked(const QString& key)
{
    // N7 and N11 are routed to their menu handlers before the lookup. Keys not in kNodeViews, such
    // as the root N0, do nothing.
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
    // at() cannot throw here, because it is reached only for keys found in kNodeViews and both
    // maps hold the same five keys.
    static const std::map<QString, int> kNodeTexts = {{"N1", 12001}, {"N2", 12002}, {"N3", 12003}, {"N4", 12004}, {"N6", 12006}};
    if (const auto it = kNodeViews.find(key); it != kNodeViews.end()) OpenView(it->second, kNodeTexts.at(key));
}

void frmMain::OpenView(const QString& view, int titleId)
{
    // The view is opened through the undo runner as an OpenView step that carries the title text
    // number.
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
    // Action may return null, so each result is checked.
    for (const auto& [name, view] : items)
        if (QAction* a = Action(QString::fromLatin1(name))) a->setEnabled(views_->IsRegistered(view));
    ShowCHInfo(views_->IsActive(kChannelTableView));
}

void frmMain::UpdateChannelEditCommands(int row)
{
    // The command states come from the radio data, the selected row and the clipboard. Each
    // command's menu item and tool bar button always get the same state.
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
    // Example: rows 1 to 128 enable it, while row 0 or 129 disables it.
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
    // Does nothing when the FM presets view is not open or its widget is not an FrmRadio.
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

// Pending cell edits in the channel table and the FM presets view are committed into the document.
// The table commits before its editing is turned off.
void frmMain::SetSaveEditData()
{
    if (hub_.table) {
        hub_.table->CommitPendingEdit();
        hub_.table->SetEditDisable();
    }
    CommitFmPresetEdit();
}

}  // namespace kv::ui
