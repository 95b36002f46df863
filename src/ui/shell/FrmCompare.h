#pragma once
// Compare with File: what changes from a chosen data file to the working
// document, one row per difference.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "document/DocumentDiff.h"
#include "session/AppContext.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace kv::ui {

class FrmCompare : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 110;

    FrmCompare(const kv::Language& language, const std::string& path, std::vector<kv::DocumentDifference> diff,
               std::function<void(int)> showHelp, QWidget* parent = nullptr);

    // The menu command: asks for the file, reads it and shows the
    // differences; a file that cannot be read is reported and shows nothing.
    static void CompareWithFile(kv::AppContext& ctx, std::function<void(int)> showHelp, QWidget* parent);

private:
    void CommandCopy_Click();

    std::vector<kv::DocumentDifference> diff_;
    std::function<void(int)> showHelp_;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QTableWidget* Grid1 = nullptr;
    QPushButton* CommandCopy = nullptr;
    QPushButton* CommandHelp = nullptr;
    QPushButton* CommandClose = nullptr;
};

}  // namespace kv::ui
