#pragma once
// The serial port over QSerialPort. Port numbers name devices: key N of
// section "Ports" in mysetup.ini wins (a pseudo-terminal or any device path);
// otherwise the present devices, sorted by name, are numbered from 1.
#include <QObject>
#include <QSerialPort>
#include <QTimer>
#include <map>
#include <string>

#include "platform/OneShotTimer.h"
#include "platform/SerialPort.h"

namespace kv {

class QtSerialPort : public QObject, public SerialPort {
public:
    explicit QtSerialPort(std::string mysetupPath, QObject* parent = nullptr);

    bool Open(const SerialSettings& settings) override;
    PortFault OpenFault() const override { return openFault_; }
    void Close() override;
    bool IsOpen() const override;
    void SetReceiveThreshold(int bytes) override;
    void ClearBuffers() override;
    bool Write(const Bytes& bytes) override;
    Bytes ReadAll() override;
    std::vector<int> ListSerialPorts() const override;
    std::string DeviceName(int port) const override;
    std::map<int, std::string> DeviceNames(int upTo) const override;

    // A port given as a device path instead of a number (command line): every
    // number names that device, and it is the only port there is.
    void SetDeviceOverride(std::string device, int portNumber)
    {
        deviceOverride_ = std::move(device);
        overrideNumber_ = portNumber;
    }

private:
    // The device of every port number from 1 to upTo, or to the count of
    // present devices when that is larger; numbers that name none are left out.
    std::map<int, std::string> DeviceMap(int upTo) const;
    void OnReadyRead();
    void OnError(QSerialPort::SerialPortError error);

    std::string mysetupPath_;
    std::string deviceOverride_;
    int overrideNumber_ = 1;
    QSerialPort port_;
    int threshold_ = 1;
    PortFault openFault_ = PortFault::Unknown;
};

class QtOneShotTimer : public QObject, public OneShotTimer {
public:
    explicit QtOneShotTimer(QObject* parent = nullptr);
    void Start(int milliseconds) override;
    void Stop() override;
    bool IsActive() const override;

private:
    QTimer timer_;
};

}  // namespace kv
