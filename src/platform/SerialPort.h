#pragma once
// The serial line to the radio: 9600 baud, no parity, 8 data bits, 1 or 2
// stop bits. Event-driven: the port calls its listener on the UI thread once
// at least the receive threshold of bytes is buffered; the listener then
// reads everything that is there.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/PortDetails.h"

namespace kv {

struct SerialSettings {
    int Port = 1;          // port number; the platform maps it to a device
    int Handshaking = 0;   // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 both
    int StopBits = 1;      // 1 or 2
};

class SerialPortListener {
public:
    virtual ~SerialPortListener() = default;
    virtual void OnComm() = 0;       // at least the threshold of bytes is buffered
    virtual void OnPortLost() = 0;   // the device went away; the port is closed already
};

class SerialPort {
public:
    virtual ~SerialPort() = default;
    void SetListener(SerialPortListener* listener) { listener_ = listener; }

    virtual bool Open(const SerialSettings& settings) = 0;
    // Why the last Open failed, as far as the system tells.
    virtual PortFault OpenFault() const { return PortFault::Unknown; }
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual void SetReceiveThreshold(int bytes) = 0;
    // Output buffer first, then input buffer.
    virtual void ClearBuffers() = 0;
    virtual bool Write(const Bytes& bytes) = 0;
    virtual Bytes ReadAll() = 0;
    // Numbers of the ports present now, in a stable order.
    virtual std::vector<int> ListSerialPorts() const = 0;
    // The device a port number names ("" when none), for dialogs.
    virtual std::string DeviceName(int port) const { (void)port; return {}; }
    // The devices of ports 1..upTo that name one, in one pass (dialogs refresh often).
    virtual std::map<int, std::string> DeviceNames(int upTo) const
    {
        std::map<int, std::string> names;
        for (int n = 1; n <= upTo; ++n)
            if (std::string d = DeviceName(n); !d.empty()) names[n] = std::move(d);
        return names;
    }

protected:
    SerialPortListener* listener_ = nullptr;
};

}  // namespace kv
