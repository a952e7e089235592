#pragma once

namespace vl {

// Watches input for this feature while it runs.
class FocusMonitor {
public:
    static FocusMonitor& shared();

    void start();
    void stop();
    bool isActive() const { return active_; }

private:
    bool active_ = false;
};

} // namespace vl
