#pragma once

namespace vl {

// The switcher panel's holder. The panel itself arrives with the switcher; until then
// there is nothing to show, so close() has nothing to do.
class SwitcherWin final {
public:
    static SwitcherWin& shared();

    // Hides the panel at once, without animation; nothing when it does not exist. The
    // controller calls it when the active desktop changes.
    void close();

private:
    SwitcherWin() = default;
};

} // namespace vl
