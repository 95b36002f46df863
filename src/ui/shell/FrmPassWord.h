#pragma once
// The programming password dialog, asked before a session or when the
// radio's password differs from the one entered.
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {
struct Language;
}

namespace kv::ui {

class FrmPassWord : public QDialog {
    Q_OBJECT
public:
    // OK stores the entered password into password; Cancel leaves it.
    FrmPassWord(const kv::Language& language, std::string& password, QWidget* parent = nullptr);

private:
    void CommandOK_Click();

    std::string& password_;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* CommandOK = nullptr;
    QPushButton* CommandCancel = nullptr;
};

}  // namespace kv::ui
