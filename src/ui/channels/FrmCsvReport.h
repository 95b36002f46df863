#pragma once
// The import report: what was stored and, row by row, every value the channel
// rules corrected or refused.
#include <QDialog>
#include <functional>

#include "document/ChannelCsv.h"

class QLabel;
class QTableWidget;

namespace kv::ui {

class FrmCsvReport : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 106;

    FrmCsvReport(const kv::Language& language, const kv::CsvImport& result, std::function<void(int)> showHelp,
                 QWidget* parent = nullptr);

    QLabel* Summary() const { return label1_; }
    QTableWidget* Grid() const { return grid_; }

private:
    QLabel* label1_ = nullptr;
    QTableWidget* grid_ = nullptr;
};

}  // namespace kv::ui
