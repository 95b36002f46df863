#pragma once
// A one-shot delay delivered on the UI thread.
#include <functional>

namespace kv {

class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    void SetCallback(std::function<void()> callback) { callback_ = std::move(callback); }
    virtual void Start(int milliseconds) = 0;  // restarts when running
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;

protected:
    void Fire()
    {
        if (callback_) callback_();
    }
    std::function<void()> callback_;
};

}  // namespace kv
