#pragma once
// The progress window of a read or write. Showing it starts the transfer;
// the session closes it when it ends.
#include <QDialog>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kv {
struct AppContext;
class LinkEngine;
}

namespace kv::ui {

class FrmProgress : public QDialog {
    Q_OBJECT
public:
    FrmProgress(kv::AppContext& ctx, kv::LinkEngine& engine, QWidget* parent = nullptr);

    // Bar and percentage text.
    void SetProgressValue(int percent);
    // The caption, which the port search replaces while it runs.
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    // The session has ended.
    void CloseFromSession();

public slots:
    // Cancel button, close box and Esc end the session as a failure.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    kv::AppContext& ctx_;
    kv::LinkEngine& engine_;
    bool started_ = false;
    bool closedBySession_ = false;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* CommandCancel = nullptr;
};

}  // namespace kv::ui
