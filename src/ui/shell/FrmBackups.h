#pragma once
// The backups window (File > Backups...): the automatic copies of reads and
// writes, newest first; Open (or a double click) picks one to open.
#include <QDialog>
#include <string>
#include <vector>

#include "session/Backups.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace kv {
struct AppContext;
}

namespace kv::ui {

class FrmBackups : public QDialog {
    Q_OBJECT
public:
    FrmBackups(kv::AppContext& ctx, const kv::BackupStore& store, QWidget* parent = nullptr);

    // The backup chosen with Open; empty after Close.
    const std::string& Chosen() const { return chosen_; }

private:
    void CommandOpen_Click();

    std::vector<kv::BackupEntry> entries_;
    std::string chosen_;
    QLabel* LabelFolder = nullptr;
    QTreeWidget* lstBackups = nullptr;
    QPushButton* CommandOpen = nullptr;
    QPushButton* CommandClose = nullptr;
};

}  // namespace kv::ui
