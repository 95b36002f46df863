#pragma once
// The run-wide state of the radio link that outlives one session: which
// session runs, its step, and the programming password.
#include <string>

namespace kv {

enum CommOpKindValue { kCommIdle = 0, kCommRead = 1, kCommWrite = 2, kCommRadioInfo = 3, kCommPortSearch = 9 };

struct LinkSession {
    int CommOpKind = kCommIdle;
    int ReadState = 0;
    int WriteState = 0;
    std::string Password;      // programming password, empty at start-up
    int PasswordRetry = 0;     // retry budget of the password dialog

    void ResetToIdle()
    {
        CommOpKind = kCommIdle;
        ReadState = 0;
        WriteState = 0;
    }
};

}  // namespace kv
