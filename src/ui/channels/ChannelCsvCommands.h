#pragma once
// Channel plans in and out of the program: File > Import Channels and Export
// Channels (channel lists as CSV), and the spreadsheet side of the channel
// table's clipboard (tab-separated rows with a header line). Every import runs
// on a copy of the document, which replaces it in one step once the whole
// list was stored; a refused list changes nothing.
#include <QObject>
#include <functional>

#include "document/ChannelCsv.h"
#include "session/AppContext.h"
#include "ui/channels/ChannelViews.h"

class QWidget;

namespace kv::ui {

constexpr int kMsgCsvReplaceOrMerge = 27407;
constexpr int kMsgCsvClipboardEmpty = 27408;

class ChannelCsvCommands : public QObject {
    Q_OBJECT
public:
    ChannelCsvCommands(kv::AppContext& ctx, ChannelHub& hub, QWidget* dialogParent);

    void ImportChannels();
    void ExportChannels();
    // The clipboard's text into the channels from the table's current row on.
    void PasteFromSpreadsheet();

    std::function<void(int)> showHelp;

private:
    void CommitTableEdit();
    kv::CsvImportEnv Env() const { return kv::CsvImportEnv{ctx_.Doc.Model, ctx_.Lang}; }
    void ShowProblem(const kv::CsvImport& result);
    void TakeResult(const kv::RadioDataRec& work);
    void ShowReport(const kv::CsvImport& result);

    kv::AppContext& ctx_;
    ChannelHub& hub_;
    QWidget* dialogParent_;
};

// Ctrl+C's second half: the table's selected channel rows, as a spreadsheet
// takes them, on the system clipboard. Rows without a channel are left out;
// with none left the clipboard keeps what it had.
void CopyRowsAsText(const kv::AppContext& ctx, const ChannelHub& hub);

}  // namespace kv::ui
