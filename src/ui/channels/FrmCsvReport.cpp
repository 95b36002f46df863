/*
 * Builds the import report dialog from a CsvImport result: a summary label, a read-only table with
 * one row per note and six columns, and Help and Close buttons. When there are no notes, the
 * summary gets one more line, and the table is hidden with no minimum height, so the dialog shows
 * only the text and the buttons. Help goes to the caller's callback.
 */
#include "ui/channels/FrmCsvReport.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/shell/DialogParts.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

namespace {

constexpr int kFirstHeaderText = 27414;   // Line, Channel, Column, Action, Value in the file, Value stored
constexpr int kColumns = 6;
constexpr int kAllStoredText = 27413;

}  // namespace

FrmCsvReport::FrmCsvReport(const kv::Language& language, const kv::CsvImport& result,
                           std::function<void(int)> showHelp, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCsvReport"));
    setWindowTitle(LangQ(language, 27409));

    QString summary = ToQ(kv::CsvSummaryText(language, result));
    // An import with no notes adds the all-stored sentence on a new line under the summary.
    if (result.notes.empty()) summary += QLatin1Char('\n') + LangQ(language, kAllStoredText);
    label1_ = new QLabel(summary, this);
    label1_->setObjectName(QStringLiteral("Label1"));

    // The row count is the note count, and row r reads notes[r], so the table and the notes stay
    // in step.
    grid_ = new QTableWidget(static_cast<int>(result.notes.size()), kColumns, this);
    grid_->setObjectName(QStringLiteral("GridReport"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    QStringList headers;
    // The header texts are consecutive language ids, so the six columns read ids 27414 through
    // 27419 in order.
    for (int c = 0; c < kColumns; ++c) headers << LangQ(language, kFirstHeaderText + c);
    grid_->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const kv::CsvNote& note = result.notes[static_cast<std::size_t>(r)];
        // A note whose line is not positive gets an empty first cell instead of a zero.
        const QString cells[kColumns] = {note.line > 0 ? QString::number(note.line) : QString(),
                                         QString::number(note.channel), ToQ(note.column),
                                         ToQ(kv::CsvActionText(language, note.action)), ToQ(note.given),
                                         ToQ(note.stored)};
        for (int c = 0; c < kColumns; ++c) grid_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    grid_->resizeColumnsToContents();
    // Without notes the table is hidden and its minimum height is 0, so the empty table takes no
    // space in the layout.
    grid_->setVisible(!result.notes.empty());
    grid_->setMinimumSize(640, result.notes.empty() ? 0 : 240);

    auto* help = new QPushButton(this);
    help->setObjectName(QStringLiteral("CommandHelp"));
    auto* close = new QPushButton(this);
    close->setObjectName(QStringLiteral("CommandClose"));
    // Close is the default button, so Enter accepts the dialog.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The lambda holds its own copy of the callback, and an empty callback makes Help do nothing.
    connect(help, &QPushButton::clicked, this, [showHelp] {
        if (showHelp) showHelp(kHelpContext);
    });

    auto* body = new QVBoxLayout;
    body->addWidget(label1_);
    body->addWidget(grid_, 1);
    LayOutOverButtons(this, body, {help, close});
    SetCloseHelpCaptions(this, language);
}

}  // namespace kv::ui
