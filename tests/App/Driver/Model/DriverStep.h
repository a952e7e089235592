#pragma once

#include <cstdint>
#include <string>

namespace vl::driver {

enum class StepKind {
    TrayMenuRow,  // open the tray menu, walk `row` rows down (and `subRow` into its submenu), Return
    TrayClick,    // `button` on the tray icon
    Click,        // `button` pressed `count` times at (x, y) of `window`
    Drag,         // `button` held from (x, y) to (x2, y2) of `window`
    Key,          // `key` with the modifiers in `modifiers` held
    DoubleTap,    // `key` (a modifier) tapped twice
    MoveRelative, // the pointer moved by (dx, dy) in `count` relative steps
    MoveAbsolute, // the pointer moved to (x, y) of `window` in `count` absolute steps
    Warp,         // the pointer jumps to (x, y) of `window` (no motion in between)
    WarpStroke,   // a right-button stroke from (x, y) to (x2, y2) of `window` in warps by xdotool
    OtherWindow,  // another program's window opened, or closed when one is open
    Workspace,    // the desktop switches to workspace `count`
    Monitor,      // a monitor unplugged, or plugged in again
    Theme,        // the desktop's colour scheme switches between light and dark
    FocusBurst,   // Focus's shortcut pressed `count` times, `paceMs` apart, Alt+Tab between if `altTab`
    PickFile,     // a panel's Add file (`count` 0) or Add folder (1) sheet, its chooser answered with a
                  // typed path and Return (`button` 1) or with Escape (0)
    BrowserFrame, // an open browser window dragged by its top bar by (dx, dy) pixels, then by its grip
                  // by (x2, y2) pixels
    DropFile,     // another program drops a file URL at (x, y) of our biggest window: a path holding a
                  // NUL (`count` 0) or a name holding a right-to-left override (1)
};
constexpr int kStepKinds = int(StepKind::DropFile) + 1;

// Modifier bits of a Key step.
enum Modifier : int { Ctrl = 1, Shift = 2, Alt = 4, Super = 8 };

// One step of a run: a small value, its position fields in thousandths of the target's width and
// height so that it replays the same on windows that open a few pixels elsewhere.
struct Step {
    StepKind kind = StepKind::Key;
    int window = -1; // index into our windows, topmost first; -1 is the whole screen
    int button = 1;
    int count = 1;
    int x = 0, y = 0, x2 = 0, y2 = 0; // thousandths
    int dx = 0, dy = 0;               // pixels
    int row = 0, subRow = 0;
    uint8_t key = 0; // X key code on the test server
    int modifiers = 0;
    int paceMs = 0; // between a burst's presses; 0: as fast as the server takes them
    bool altTab = false;

    bool operator==(const Step&) const = default;
};

// One line that says what the step does, for the log of a run.
std::string describe(const Step& step);

// Slide's shortcut at its defaults (Space with Shift held, other modifiers held too or not): the
// window under the pointer is slid to the screen's edge and from then on parks there, partly off
// the screen, whenever the pointer leaves it.
bool slidesTheWindowUnderThePointer(const Step& step);

} // namespace vl::driver
