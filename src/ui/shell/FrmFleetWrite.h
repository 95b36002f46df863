#pragma once
// Program > Write to several radios: the open document into the radios on the
// chosen ports at once, or one radio after another (station mode), each with
// its own progress, its own ID code and message line, and a record to save.
// The window is not modal: the fleet runs in the program's one event loop.
#include <QDialog>
#include <functional>
#include <map>
#include <memory>

#include "session/FleetWriter.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kv {
struct AppContext;
class SerialPort;
}  // namespace kv

namespace kv::ui {

class FrmFleetWrite : public QDialog, public kv::FleetListener {
public:
    // port lists and names the ports; makePort gives each cable its own port
    // (the number it stands for: the cable's device; the second: the number the session uses).
    using PortMaker = std::function<std::unique_ptr<kv::SerialPort>(int portNumber, int sessionNumber)>;
    FrmFleetWrite(kv::AppContext& ctx, kv::SerialPort& port, PortMaker makePort, std::function<void(int)> showHelp,
                  QWidget* parent = nullptr);
    ~FrmFleetWrite() override;

    QListWidget* ListPorts = nullptr;
    QCheckBox* CheckId = nullptr;
    QLineEdit* TextIdStart = nullptr;
    QLineEdit* TextIdStep = nullptr;
    QCheckBox* CheckMsg = nullptr;
    QSpinBox* SpinMsgLine = nullptr;
    QLineEdit* TextMsg = nullptr;
    QLineEdit* TextPassword = nullptr;
    QCheckBox* CheckBand = nullptr;
    QCheckBox* CheckStation = nullptr;
    QCheckBox* CheckVerify = nullptr;
    QTableWidget* GridRadios = nullptr;
    QTableWidget* GridResults = nullptr;
    QPushButton* CommandStart = nullptr;
    QPushButton* CommandStop = nullptr;
    QPushButton* CommandSave = nullptr;
    QPushButton* CommandClose = nullptr;
    QPushButton* CommandHelp = nullptr;

    void CommandStart_Click();
    void CommandStop_Click();
    void CommandSave_Click();
    const kv::FleetWriter* Writer() const { return writer_.get(); }

    // FleetListener
    void SlotChanged(std::size_t slot, kv::FleetSlotState state, int number) override;
    void Progress(std::size_t slot, int number, int percent) override;
    void RadioFinished(std::size_t slot, const kv::FleetRecord& record) override;
    void Finished() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Platform;
    void FillPorts();
    void UpdateButtons();
    int RadioRow(std::size_t slot, int number);
    void SetStatus(int row, const QString& text);

    kv::AppContext& ctx_;
    kv::SerialPort& port_;
    PortMaker makePort_;
    std::function<void(int)> showHelp_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<kv::FleetWriter> writer_;
    std::vector<std::string> names_;
    std::map<std::pair<std::size_t, int>, int> rows_;  // (cable, radio) -> row of GridRadios
    std::map<std::size_t, int> waitingRows_;           // station mode: the row of a cable with no radio
};

}  // namespace kv::ui
