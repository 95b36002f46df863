/*
 * Maps port numbers to serial devices and drives a QSerialPort for the chosen one. A device
 * override answers for every number; otherwise a non-empty [Ports] entry in the setup file wins,
 * and the remaining numbers index the present devices sorted by name. Open resolves the number,
 * opens read-write, then applies the line settings, and on failure stores a PortFault for
 * OpenFault. readyRead wakes the listener only once the threshold is buffered, while resource and
 * read errors close the port and report the loss once. QtOneShotTimer wraps a single-shot QTimer
 * that calls Fire.
 */
#include "platform/qt/QtSerialPort.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <algorithm>
#include <map>

#include "platform/IniFile.h"

namespace kv {

namespace {

constexpr int kMappedPortLimit = 64;

std::vector<std::string> PresentDevices()
{
    std::vector<std::string> devices;
    for (const auto& info : QSerialPortInfo::availablePorts()) devices.push_back(info.systemLocation().toStdString());
    // Sorting by path keeps numbers stable while the same devices are present, e.g. /dev/ttyS0 is
    // 1 and /dev/ttyUSB0 is 2.
    std::sort(devices.begin(), devices.end());
    return devices;
}

}  // namespace

QtSerialPort::QtSerialPort(std::string mysetupPath, QObject* parent)
    : QObject(parent), mysetupPath_(std::move(mysetupPath))
{
    connect(&port_, &QSerialPort::readyRead, this, &QtSerialPort::OnReadyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialPort::OnError);
}

std::map<int, std::string> QtSerialPort::DeviceMap(int upTo) const
{
    // The devices and the [Ports] section are read once for all numbers.
    const auto devices = PresentDevices();
    const auto mapped = ReadProfileSection(mysetupPath_, "Ports");
    // Example: upTo 4 with six devices runs to 6; with Ports 1=/dev/pts/3 and devices A, B, number
    // 1 is the pseudo-terminal, 2 is B, and A gets no number.
    const int last = std::max(upTo, static_cast<int>(devices.size()));
    std::map<int, std::string> names;
    for (int n = 1; n <= last; ++n) {
        const auto it = mapped.find(std::to_string(n));
        // An empty mapping counts as none and falls back to the device at that position.
        if (it != mapped.end() && !it->second.empty()) names[n] = it->second;
        else if (n <= static_cast<int>(devices.size())) names[n] = devices[static_cast<std::size_t>(n - 1)];
    }
    return names;
}

std::string QtSerialPort::DeviceName(int port) const
{
    // The override answers every number, even 0 or negative ones.
    if (!deviceOverride_.empty()) return deviceOverride_;
    // Reads the setup file on each call, unlike DeviceMap, which reads it once for all numbers.
    const std::string mapped = ReadProfileText(mysetupPath_, "Ports", std::to_string(port));
    if (!mapped.empty()) return mapped;
    const auto devices = PresentDevices();
    if (port >= 1 && port <= static_cast<int>(devices.size())) return devices[static_cast<std::size_t>(port - 1)];
    return {};
}

std::map<int, std::string> QtSerialPort::DeviceNames(int upTo) const
{
    if (deviceOverride_.empty()) {
        auto names = DeviceMap(upTo);
        // DeviceMap may run past upTo when more devices are present; those numbers are cut off
        // here.
        names.erase(names.upper_bound(upTo), names.end());
        return names;
    }
    std::map<int, std::string> names;
    for (int n = 1; n <= upTo; ++n) names[n] = deviceOverride_;
    return names;
}

std::vector<int> QtSerialPort::ListSerialPorts() const
{
    // Only the override number is listed, whether or not its device exists.
    if (!deviceOverride_.empty()) return {overrideNumber_};
    std::vector<int> ports;
    for (const auto& [n, device] : DeviceMap(kMappedPortLimit))
        if (QFileInfo::exists(QString::fromStdString(device))) ports.push_back(n);
    return ports;
}

bool QtSerialPort::Open(const SerialSettings& settings)
{
    // Reopening closes first and clears the previous fault, so OpenFault always describes this
    // attempt.
    if (port_.isOpen()) port_.close();
    openFault_ = PortFault::Unknown;
    const std::string device = DeviceName(settings.Port);
    if (device.empty()) {
        // A number that names no device is Gone without touching the system.
        openFault_ = PortFault::Gone;
        return false;
    }
    port_.setPortName(QString::fromStdString(device));
    if (!port_.open(QIODevice::ReadWrite)) {
        // The diagnosis examines the live system (RealHost) with the device name as resolved
        // above.
        openFault_ = DiagnoseOpenFailure(RealHost(), device);
        // Qt reports an exclusive lock or lock file of another program as a
        // permission error although the user may open the device.
        if (openFault_ == PortFault::Unknown && port_.error() == QSerialPort::PermissionError)
            openFault_ = PortFault::Busy;
        return false;
    }
    // Modem-line and pin-out calls fail on pseudo-terminals; the line still works.
    port_.setBaudRate(QSerialPort::Baud9600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    // Any value other than 2 gives one stop bit.
    port_.setStopBits(settings.StopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    // Mode 3 (XON/XOFF and RTS/CTS together) has no equivalent: hardware flow
    // control is the closer of the two.
    switch (settings.Handshaking) {
    case 1: port_.setFlowControl(QSerialPort::SoftwareControl); break;
    case 2:
    case 3: port_.setFlowControl(QSerialPort::HardwareControl); break;
    default: port_.setFlowControl(QSerialPort::NoFlowControl); break;
    }
    // Drops any error left by setting calls that failed on a pseudo-terminal, so port_.error()
    // starts clean.
    port_.clearError();
    return true;
}

void QtSerialPort::Close()
{
    if (port_.isOpen()) port_.close();
}

bool QtSerialPort::IsOpen() const { return port_.isOpen(); }

// 0 or a negative count becomes 1, so a notification always needs at least one byte.
void QtSerialPort::SetReceiveThreshold(int bytes) { threshold_ = std::max(1, bytes); }

void QtSerialPort::ClearBuffers()
{
    if (!port_.isOpen()) return;
    port_.clear(QSerialPort::Output);
    port_.clear(QSerialPort::Input);
    // readAll discards whatever is still in the port's read buffer after the two clears.
    port_.readAll();
}

bool QtSerialPort::Write(const Bytes& bytes)
{
    if (!port_.isOpen()) return false;
    const auto written = port_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // Hand the bytes to the device now rather than on the next event loop turn.
    port_.flush();
    // True only when every byte was accepted; a -1 from write never equals the size.
    return written == static_cast<qint64>(bytes.size());
}

Bytes QtSerialPort::ReadAll()
{
    if (!port_.isOpen()) return {};
    const QByteArray data = port_.readAll();
    return Bytes(data.begin(), data.end());
}

void QtSerialPort::OnReadyRead()
{
    // Below the threshold nothing is called and the bytes stay; the next readyRead tests the new
    // total, e.g. threshold 5 with 3 then 2 bytes calls once at 5.
    if (listener_ && port_.bytesAvailable() >= threshold_) listener_->OnComm();
}

void QtSerialPort::OnError(QSerialPort::SerialPortError error)
{
    // A vanished device keeps reporting errors while the port stays "open".
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError) {
        // Errors arriving after the close are ignored, so OnPortLost fires once per loss.
        if (!port_.isOpen()) return;
        port_.close();
        if (listener_) listener_->OnPortLost();
    }
}

QtOneShotTimer::QtOneShotTimer(QObject* parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    // Fire runs the callback set through SetCallback, if there is one.
    connect(&timer_, &QTimer::timeout, this, [this] { Fire(); });
}

void QtOneShotTimer::Start(int milliseconds) { timer_.start(milliseconds); }
void QtOneShotTimer::Stop() { timer_.stop(); }
bool QtOneShotTimer::IsActive() const { return timer_.isActive(); }

}  // namespace kv
