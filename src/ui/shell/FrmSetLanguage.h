#pragma once
// The language dialog: English or Chinese for the texts of every window.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace kv {
struct AppContext;
}

namespace kv::ui {

class FrmSetLanguage : public QDialog {
    Q_OBJECT
public:
    FrmSetLanguage(kv::AppContext& ctx, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CommandOK_Click();

    kv::AppContext& ctx_;
    QLabel* Label1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QPushButton* CommandOK = nullptr;
    QPushButton* CommandCancel = nullptr;
};

}  // namespace kv::ui
