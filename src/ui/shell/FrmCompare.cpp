/*
 * Shows, in a resizable dialog, the differences between a chosen data file and the working
 * document, one table row per difference, with a button that copies them as text. The static
 * CompareWithFile is the entry point: it asks for a file, reads it, reports a read failure, and
 * otherwise computes the difference list and opens the dialog modally. The constructor takes the
 * finished difference list and only lays it out. With an empty list, the table is hidden, Copy is
 * disabled, and the window shrinks to half the minimum width.
 */
#include "ui/shell/FrmCompare.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>

#include "ui/shell/UiText.h"

namespace kv::ui {

namespace {

constexpr int kMinWidthTwips = 10800;
constexpr int kMinHeightTwips = 5400;

}  // namespace

FrmCompare::FrmCompare(const kv::Language& language, const std::string& path,
                       std::vector<kv::DocumentDifference> diff, std::function<void(int)> showHelp, QWidget* parent)
    : QDialog(parent), diff_(std::move(diff)), showHelp_(std::move(showHelp))
{
    setObjectName(QStringLiteral("FrmCompare"));
    setWindowTitle(LangQ(language, 12100));
    setSizeGripEnabled(true);

    Label1 = new QLabel(LangQ(language, 12101) + QStringLiteral(" ") + ToQ(path), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label1->setWordWrap(true);
    // The second label's text depends on whether any difference was found.
    Label2 = new QLabel(LangQ(language, diff_.empty() ? 12103 : 12102), this);
    Label2->setObjectName(QStringLiteral("Label2"));

    // One row per difference and four columns: where, field, value in the file, value in the
    // document.
    Grid1 = new QTableWidget(static_cast<int>(diff_.size()), 4, this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setHorizontalHeaderLabels(
        {LangQ(language, 12104), LangQ(language, 12105), LangQ(language, 12106), LangQ(language, 12107)});
    Grid1->verticalHeader()->hide();
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->setWordWrap(false);
    const QString none = LangQ(language, 12109);
    for (int row = 0; row < static_cast<int>(diff_.size()); ++row) {
        const kv::DocumentDifference& d = diff_[static_cast<std::size_t>(row)];
        // An added entry has nothing in the file, a removed one nothing in the document.
        const QString cells[] = {ToQ(d.Where()), ToQ(d.field),
                                 d.change == kv::DiffChange::Added ? none : ToQ(d.before),
                                 d.change == kv::DiffChange::Removed ? none : ToQ(d.after)};
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Every cell of a row has the same tooltip, the difference's full line, so it can be
            // read from any column.
            item->setToolTip(ToQ(d.Line()));
            Grid1->setItem(row, column, item);
        }
    }
    // Row height is one line of the dialog font plus 90 twips of padding.
    Grid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + TwipsToPixels(this, 90));
    Grid1->resizeColumnsToContents();
    // The first three columns get 180 twips more than their contents. The last column is left as
    // it is because it stretches to fill the rest.
    for (int column = 0; column < 3; ++column)
        Grid1->setColumnWidth(column, Grid1->columnWidth(column) + TwipsToPixels(this, 180));
    Grid1->horizontalHeader()->setStretchLastSection(true);
    Grid1->setVisible(!diff_.empty());

    CommandCopy = new QPushButton(LangQ(language, 12108), this);
    CommandCopy->setObjectName(QStringLiteral("CommandCopy"));
    CommandCopy->setAutoDefault(false);
    CommandCopy->setEnabled(!diff_.empty());
    CommandHelp = new QPushButton(this);
    CommandHelp->setObjectName(QStringLiteral("CommandHelp"));
    CommandHelp->setAutoDefault(false);
    CommandClose = new QPushButton(this);
    CommandClose->setObjectName(QStringLiteral("CommandClose"));
    CommandClose->setDefault(true);
    SetCloseHelpCaptions(this, language);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CommandCopy);
    buttons->addStretch(1);
    buttons->addWidget(CommandHelp);
    buttons->addWidget(CommandClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Grid1, 1);
    // Without the table, the stretch keeps the labels at the top and the buttons at the bottom.
    if (diff_.empty()) layout->addStretch(1);
    layout->addLayout(buttons);

    connect(CommandCopy, &QPushButton::clicked, this, &FrmCompare::CommandCopy_Click);
    connect(CommandClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(CommandHelp, &QPushButton::clicked, this, [this] {
        if (showHelp_) showHelp_(kHelpContext);
    });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // F1 clicks the Help button, so both paths reach showHelp_ through the same lambda and the
    // same null check.
    connect(f1, &QShortcut::activated, CommandHelp, &QPushButton::click);

    if (diff_.empty()) {
        // With nothing to list, the window is half the minimum width and only as tall as its
        // contents need.
        resize(TwipsToPixels(this, kMinWidthTwips / 2), sizeHint().height());
    } else {
        // Wide enough for the widest row where the screen allows.
        const int wanted = Grid1->horizontalHeader()->length() + Grid1->frameWidth() * 2 +
                           layout->contentsMargins().left() + layout->contentsMargins().right() + 24;
        // Width is the wanted width clamped between the minimum and twice the minimum. If the
        // wanted width is below the minimum, the minimum is used; if it is above double the
        // minimum, double is used.
        resize(std::max(TwipsToPixels(this, kMinWidthTwips), std::min(wanted, TwipsToPixels(this, kMinWidthTwips * 2))),
               TwipsToPixels(this, kMinHeightTwips));
    }
}

// Copies the whole difference list as text, not only the selected rows.
void FrmCompare::CommandCopy_Click() { QApplication::clipboard()->setText(ToQ(kv::DiffToText(diff_))); }

void FrmCompare::CompareWithFile(kv::AppContext& ctx, std::function<void(int)> showHelp, QWidget* parent)
{
    kv::FileDialogRequest request;
    // The filter is a description followed by "|" and the patterns, accepting .dat and .json
    // files.
    request.filter = FromQ(LangQ(ctx.Lang, 9001) + QStringLiteral(" (*.dat *.json)|*.dat;*.json"));
    // An untitled document has no file name to take a folder from, so the dialog starts at its
    // default place.
    if (!ctx.Doc.Untitled) request.initialPath = kv::ParentFolder(ctx.Doc.FileName);
    const auto chosen = ctx.Prompt->AskFile(request);
    // Cancelling the file dialog ends the command with no message.
    if (!chosen) return;
    const kv::ComparedFile file = kv::ReadComparedFile(*ctx.Files, *chosen);
    // When the file cannot be read, the message id comes from the read result and no dialog is
    // shown.
    if (!file.doc) {
        kv::ShowMessage(ctx.Services(), file.messageId, kv::PromptButtons::Ok, kv::PromptIcon::Error);
        return;
    }
    // The file's document is compared against the working document's radio data. exec makes the
    // dialog modal, and it lives only for this call.
    FrmCompare dialog(ctx.Lang, *chosen, kv::DiffDocuments(*file.doc, ctx.Doc.RadioData, &ctx.Lang), std::move(showHelp), parent);
    dialog.exec();
}

}  // namespace kv::ui
