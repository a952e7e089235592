#pragma once

namespace vl {

// The gesture helper the controller creates at start; at shutdown it stops each half of the
// gestures only when that half's setting is off.
class SwiftMod {
public:
    static SwiftMod& shared();
    void stop();

private:
    SwiftMod() = default;
};

} // namespace vl
