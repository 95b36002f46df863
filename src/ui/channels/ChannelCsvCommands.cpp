/*
 * Implements CSV import and export and the table's spreadsheet paste. Each command first stores
 * any value still being typed in the table or the detail editor. Imports and pastes parse into a
 * copy of RadioData. Only a successful result replaces the document through TakeResult, which then
 * tells the views; a failure leaves the document as it was and shows the problem.
 */
#include "ui/channels/ChannelCsvCommands.h"

#include <QClipboard>
#include <QGuiApplication>

#include "document/DataFile.h"
#include "ui/channels/FrmCsvReport.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

namespace {

constexpr int kFilterText = 27400;
// A channel list of 128 rows is a few kilobytes; a file far larger is not one.
constexpr std::size_t kMaxListBytes = 16u << 20;

}  // namespace

ChannelCsvCommands::ChannelCsvCommands(kv::AppContext& ctx, ChannelHub& hub, QWidget* dialogParent)
    : QObject(dialogParent), ctx_(ctx), hub_(hub), dialogParent_(dialogParent)
{
    setObjectName(QStringLiteral("ChannelCsvCommands"));
}

void ChannelCsvCommands::CommitTableEdit()
{
    if (hub_.table) hub_.table->CommitPendingEdit();
    if (hub_.detail) hub_.detail->CommitPendingEdit();
}

void ChannelCsvCommands::ImportChannels()
{
    CommitTableEdit();
    kv::FileDialogRequest request;
    request.filter = kv::LangText(ctx_.Lang, kFilterText) + " (*.csv)|*.csv";
    // If no file is chosen, nothing changes.
    const auto path = ctx_.Prompt->AskFile(request);
    if (!path) return;
    // Yes replaces the list, No merges it, and Cancel stops before the file is read.
    const auto mode = kv::ShowMessage(ctx_.Services(), kMsgCsvReplaceOrMerge, kv::PromptButtons::YesNoCancel,
                                      kv::PromptIcon::Question);
    if (mode == kv::PromptAnswer::Cancel) return;
    // One byte over the limit is read, so a larger file is caught by its size and refused as
    // NoHeader without being parsed.
    const auto bytes = ctx_.Files->Read(*path, kMaxListBytes + 1);
    if (!bytes) {
        kv::ShowMessage(ctx_.Services(), kv::kMsgFileError, kv::PromptButtons::Ok, kv::PromptIcon::Error);
        return;
    }
    kv::RadioDataRec work = ctx_.Doc.RadioData;
    kv::CsvImport result;
    if (bytes->size() > kMaxListBytes) result.problem = kv::CsvProblem::NoHeader;
    else
        result = kv::ImportChannelsCsv(work, Env(), std::string(bytes->begin(), bytes->end()),
                                       mode == kv::PromptAnswer::Yes ? kv::CsvMode::Replace : kv::CsvMode::Merge);
    if (!result.Ok()) {
        ShowProblem(result);
        return;
    }
    TakeResult(work);
    ShowReport(result);
}

void ChannelCsvCommands::ExportChannels()
{
    CommitTableEdit();
    kv::FileDialogRequest request;
    request.save = true;
    request.filter = kv::LangText(ctx_.Lang, kFilterText) + " (*.csv)|*.csv";
    const auto chosen = ctx_.Prompt->AskFile(request);
    if (!chosen) return;
    QString path = ToQ(*chosen);
    // "plan" becomes "plan.csv", while "plan.CSV" is kept as it is.
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) path += QStringLiteral(".csv");
    const std::string text = kv::ChannelsToCsv(ctx_.Doc.RadioData);
    if (!ctx_.Files->WriteReplacing(FromQ(path), kv::Bytes(text.begin(), text.end())))
        kv::ShowMessage(ctx_.Services(), kv::kMsgFileError, kv::PromptButtons::Ok, kv::PromptIcon::Error);
}

void ChannelCsvCommands::PasteFromSpreadsheet()
{
    // The paste starts at the table's current row, so without the table nothing happens.
    if (!hub_.table) return;
    CommitTableEdit();
    const int row = hub_.table->CurrentRow();
    const QString text = QGuiApplication::clipboard()->text();
    kv::RadioDataRec work = ctx_.Doc.RadioData;
    const kv::CsvImport result = kv::PasteChannelRows(work, Env(), FromQ(text), row);
    // These two problems get their own text; any other failure, or a paste that stores zero rows,
    // gets the empty-clipboard message.
    if (result.problem == kv::CsvProblem::PastEnd || result.problem == kv::CsvProblem::NotText) {
        ShowProblem(result);
        return;
    }
    if (!result.Ok() || result.stored == 0) {
        kv::ShowMessage(ctx_.Services(), kMsgCsvClipboardEmpty, kv::PromptButtons::Ok, kv::PromptIcon::Information);
        return;
    }
    TakeResult(work);
    // A report opens only when the paste left notes.
    if (!result.notes.empty()) ShowReport(result);
}

void ChannelCsvCommands::ShowProblem(const kv::CsvImport& result)
{
    kv::ShowText(ctx_.Services(), kv::CsvProblemTextId(result.problem), kv::CsvProblemText(ctx_.Lang, result),
                 kv::PromptButtons::Ok, kv::PromptIcon::Warning);
}

void ChannelCsvCommands::TakeResult(const kv::RadioDataRec& work)
{
    // One assignment replaces the document, and then the views refresh.
    ctx_.Doc.RadioData = work;
    kv::ViewNotifier& views = *ctx_.Views;
    views.AllChannelsChanged();
    // The list was stored with the option fields reconciled directly; an open
    // optional features view shows them afresh.
    if (views.IsOptFeaturesOpen()) views.ReshowOptFeaturesByCh();
    views.DocumentTitleChanged();
}

void ChannelCsvCommands::ShowReport(const kv::CsvImport& result)
{
    // Beside the table rather than over it: the report names the rows to look at.
    auto* report = new FrmCsvReport(ctx_.Lang, result, showHelp, dialogParent_);
    // The report is modeless: show() returns at once, and the report frees itself when closed.
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->show();
}

void CopyRowsAsText(const kv::AppContext& ctx, const ChannelHub& hub)
{
    if (!hub.table) return;
    std::vector<int> rows = hub.table->SelectedRows();
    const std::string text = kv::ChannelsToCsv(ctx.Doc.RadioData, rows, '\t');
    // A header line alone plus its newline (size 2) puts the newline at 1, and 1 + 1 >= 2 returns;
    // a header plus one row goes on to the clipboard.
    if (text.find('\n') + 1 >= text.size()) return;   // the header alone: no channel among the rows
    QGuiApplication::clipboard()->setText(ToQ(text));
}

}  // namespace kv::ui
