#pragma once
// Starting another installed program version and ending this process: the
// hand-over to a program that handles a file or firmware of another version.
#include <string>
#include <vector>

namespace kv {

class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    // Starts the program with the argument list (never through a shell).
    virtual bool StartProgram(const std::string& program, const std::vector<std::string>& args) = 0;
    // Ends the current process at once, without the closing flow.
    virtual void ExitNow() = 0;
};

}  // namespace kv
