#pragma once
// The model dialog: model and frequency band of a new document.
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace kv {
struct AppContext;
}

namespace kv::ui {

class FrmModelInfo : public QDialog {
    Q_OBJECT
public:
    // closeOtherViews and loadNewDoc are the main window's steps around a
    // change of model or band.
    FrmModelInfo(kv::AppContext& ctx, std::function<void()> closeOtherViews, std::function<void()> loadNewDoc,
                 QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillBands();
    void CommandOK_Click();

    kv::AppContext& ctx_;
    std::function<void()> closeOtherViews_;
    std::function<void()> loadNewDoc_;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* Combo1 = nullptr;
    QComboBox* Combo2 = nullptr;
    QPushButton* CommandOK = nullptr;
    QPushButton* CommandCancel = nullptr;
};

}  // namespace kv::ui
