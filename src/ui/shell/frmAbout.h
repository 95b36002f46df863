#pragma once
// The about window: title, version, description and legal notice.
#include <QDialog>

class QLabel;
class QPushButton;

namespace kv {
struct Language;
}

namespace kv::ui {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(const kv::Language& language, QWidget* parent = nullptr);

private:
    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdOK = nullptr;
};

}  // namespace kv::ui
