#pragma once

namespace vl {

// Watches input for this feature while it runs.
class SpaceMonitor {
public:
    static SpaceMonitor& shared();

    void start();
    void stop();
    bool isActive() const { return active_; }

private:
    bool active_ = false;
};

} // namespace vl
