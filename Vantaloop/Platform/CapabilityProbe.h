#pragma once

#include <QStringList>

#include <memory>

namespace vl {

// What the desktop must offer before the features may run (the "trusted" check).
struct Capabilities {
    bool x11Display = false;        // an X11 session, not Wayland
    bool xinput22 = false;          // XInput 2.2 or later (raw input events)
    bool xtest = false;             // synthetic input
    bool ewmhWindowManager = false; // a window manager announcing _NET_SUPPORTING_WM_CHECK

    bool allPresent() const { return x11Display && xinput22 && xtest && ewmhWindowManager; }
    // Names of what is missing, in the order above ("x11Display", "xinput22", "xtest", "ewmhWindowManager").
    QStringList missing() const;
    bool operator==(const Capabilities&) const = default;
};

class CapabilityProbe {
public:
    virtual ~CapabilityProbe() = default;
    // Asked again on every call: a window manager may come and go while we run.
    virtual Capabilities probe() = 0;

    // The installed probe; until one is installed every capability reads as missing.
    static CapabilityProbe& shared();
    static void setShared(std::shared_ptr<CapabilityProbe> probe);
};

// Answers whatever it was told; for tests and the simulated desktop.
class FixedCapabilityProbe final : public CapabilityProbe {
public:
    explicit FixedCapabilityProbe(Capabilities capabilities = {}) : capabilities_(capabilities) {}
    Capabilities probe() override { return capabilities_; }
    void set(Capabilities capabilities) { capabilities_ = capabilities; }

private:
    Capabilities capabilities_;
};

} // namespace vl
