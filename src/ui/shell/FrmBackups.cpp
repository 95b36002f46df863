/*
 * Lists the backups that store.List() returns, copied once into entries_ in that order, and lets
 * the user pick one. The list rows are added in the same order as entries_, so a row's index is
 * its entry's index. Open, or activating a row, copies that entry's path into chosen_ and accepts.
 * Close rejects and leaves chosen_ empty for the caller that reads Chosen().
 */
#include "ui/shell/FrmBackups.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "document/Bands.h"
#include "session/AppContext.h"
#include "ui/shell/DialogParts.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

namespace {

constexpr int kTitleText = 9170;
// The five column headers are read from consecutive texts starting here, one per column.
constexpr int kColumnTexts = 9171;   // Date, Model, Band, Kind, Channels
constexpr int kReadText = 9176;
constexpr int kWriteText = 9177;
constexpr int kOpenText = 9178;
constexpr int kFolderText = 9179;
constexpr int kNoBackupsText = 9180;
constexpr int kCloseText = 9023;

}  // namespace

FrmBackups::FrmBackups(kv::AppContext& ctx, const kv::BackupStore& store, QWidget* parent)
    : QDialog(parent), entries_(store.List())
{
    setObjectName(QStringLiteral("FrmBackups"));
    const kv::Language& lang = ctx.Lang;
    setWindowTitle(LangQ(lang, kTitleText));
    // No context-help button in the title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    LabelFolder = new QLabel(LangQ(lang, kFolderText) + QStringLiteral(" ") + ToQ(store.Folder()), this);
    LabelFolder->setObjectName(QStringLiteral("LabelFolder"));
    // The label is selectable, so the folder path can be copied from it.
    LabelFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);

    lstBackups = new QTreeWidget(this);
    lstBackups->setObjectName(QStringLiteral("lstBackups"));
    // No expand decoration, because the list is flat.
    lstBackups->setRootIsDecorated(false);
    lstBackups->setUniformRowHeights(true);
    lstBackups->setAllColumnsShowFocus(true);
    QStringList headers;
    for (int i = 0; i < 5; ++i) headers << LangQ(lang, kColumnTexts + i);
    lstBackups->setHeaderLabels(headers);
    for (const kv::BackupEntry& e : entries_) {
        auto* item = new QTreeWidgetItem(lstBackups);
        item->setText(0, ToQ(e.DateTime));
        item->setText(1, ToQ(kv::ModelNameOf(e.ModelCode)));
        item->setText(2, ToQ(kv::BandTextOf(e.BandCode)));
        item->setText(3, LangQ(lang, e.Kind == kv::BackupKind::Read ? kReadText : kWriteText));
        item->setText(4, QString::number(e.Channels));
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        // The full path shows as the tooltip of the date cell.
        item->setToolTip(0, ToQ(e.Path));
    }
    // Room between the columns, which fit their texts exactly otherwise.
    for (int c = 0; c < 5; ++c) {
        lstBackups->resizeColumnToContents(c);
        lstBackups->setColumnWidth(c, lstBackups->columnWidth(c) + lstBackups->fontMetrics().horizontalAdvance(QStringLiteral("MM")));
    }
    // Without a stretched last section the columns keep these widths, and any spare width stays
    // empty.
    lstBackups->header()->setStretchLastSection(false);
    lstBackups->setMinimumSize(TwipsToPixels(this, 8000), TwipsToPixels(this, 4000));
    // The first row starts current, so Open works without a click.
    if (!entries_.empty()) lstBackups->setCurrentItem(lstBackups->topLevelItem(0));

    auto* empty = new QLabel(LangQ(lang, kNoBackupsText), this);
    empty->setObjectName(QStringLiteral("LabelEmpty"));
    empty->setWordWrap(true);
    // The notice shows only when there are no backups, and Open is then disabled as well.
    empty->setVisible(entries_.empty());

    CommandOpen = new QPushButton(LangQ(lang, kOpenText), this);
    CommandOpen->setObjectName(QStringLiteral("CommandOpen"));
    CommandOpen->setDefault(true);
    CommandOpen->setEnabled(!entries_.empty());
    CommandClose = new QPushButton(LangQ(lang, kCloseText), this);
    CommandClose->setObjectName(QStringLiteral("CommandClose"));
    CommandClose->setAutoDefault(false);

    auto* body = new QVBoxLayout;
    body->addWidget(LabelFolder);
    body->addWidget(lstBackups, 1);
    body->addWidget(empty);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    AddButtonRow(layout, {CommandOpen, CommandClose});

    connect(CommandOpen, &QPushButton::clicked, this, &FrmBackups::CommandOpen_Click);
    connect(CommandClose, &QPushButton::clicked, this, &QDialog::reject);
    // itemActivated also covers the platform's activation of a row, usually a double click or
    // Enter.
    connect(lstBackups, &QTreeWidget::itemActivated, this, [this] { CommandOpen_Click(); });
}

void FrmBackups::CommandOpen_Click()
{
    // With no current item, indexOfTopLevelItem gives -1, and the check below then does nothing.
    const int row = lstBackups->indexOfTopLevelItem(lstBackups->currentItem());
    if (row < 0 || row >= static_cast<int>(entries_.size())) return;
    chosen_ = entries_[static_cast<std::size_t>(row)].Path;
    accept();
}

}  // namespace kv::ui
