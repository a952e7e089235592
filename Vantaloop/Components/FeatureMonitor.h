#pragma once

namespace vl {

// A feature's input monitor: runs between start and stop.
class FeatureMonitor {
public:
    virtual ~FeatureMonitor() = default;
    virtual void start() { active_ = true; }
    virtual void stop() { active_ = false; }
    bool isActive() const { return active_; }

private:
    bool active_ = false;
};

} // namespace vl
