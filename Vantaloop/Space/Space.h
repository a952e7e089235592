#pragma once

#include "Components/FeatureSwitch.h"
#include "Space/SpaceTypes.h"

#include <QtGlobal>

#include <functional>

namespace vl {

// The feature object: writes the Space defaults, follows "SpaceConfigChanged" and runs the
// shortcut monitor while "space" is on. Its getters read the store on every call.
class Space final : public FeatureSwitch {
public:
    static Space& shared();

    static bool isEnabled();               // "space", true when absent
    static quint16 shortcutKey();          // "spaceShortcutKey", 0xFFFF when absent or out of range
    static quint64 shortcutFlags();        // "spaceShortcutFlags", all bits set when absent
    static SpaceRestoreMode restoreMode(); // "spaceRestoreMode", minimize for anything unknown
    static bool skipMinimized();           // "spaceSkipMinimized", true when absent
    static void setRestoreMode(SpaceRestoreMode mode);

    // What the shortcut opens: the launcher window on its snapshot list (wired by the app).
    static void setOpenSpaceView(std::function<void()> open);
    static void openSpaceView();

private:
    Space();
};

} // namespace vl
