#pragma once
// Starts another program version with an argument list (no shell) and ends
// this process at once.
#include "platform/ProcessControl.h"

namespace kv {

class QtProcessControl : public ProcessControl {
public:
    bool StartProgram(const std::string& program, const std::vector<std::string>& args) override;
    void ExitNow() override;
};

// The running executable's full path (its folder is the application folder).
std::string ExecutablePath();
// The system's locale name as the platform reports it ("zh_CN", "en_US", ...).
std::string SystemLocaleName();

}  // namespace kv
