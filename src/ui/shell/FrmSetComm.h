#pragma once
// The port dialog: which serial port the radio link uses.
#include <QDialog>
#include <array>

#include "platform/HostView.h"

class QGroupBox;
class QPushButton;
class QRadioButton;
class QTimer;

namespace kv {
struct AppContext;
class SerialPort;
}

namespace kv::ui {

class FrmSetComm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPortCount = 16;

    FrmSetComm(kv::AppContext& ctx, kv::SerialPort& port, QWidget* parent = nullptr);
    // Where the devices' descriptions are read (tests give a fake system).
    void SetHost(kv::HostView host);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ShowAvailablePorts();
    void ReCommTimer_Timer();
    void CommandOK_Click();
    int SelectedIndex() const;

    kv::AppContext& ctx_;
    kv::SerialPort& port_;
    kv::HostView host_;
    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, kPortCount> Option1{};
    QTimer* ReCommTimer = nullptr;
    QPushButton* CommandOK = nullptr;
    QPushButton* CommandCancel = nullptr;
};

}  // namespace kv::ui
