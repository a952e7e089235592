#pragma once

#include "Launcher/Data/LauncherTypes.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace vl {

// The launcher window's decisions as pure functions, so they are tested without a window.

inline constexpr double kLauncherDebounceSeconds = 0.2;
inline constexpr std::uint16_t kLauncherKeyEscape = 53;
inline constexpr std::uint16_t kLauncherKeyTab = 48;

// What a toggle does.
enum class ToggleAction { nothing, hide, switchMode, show };

struct ToggleState {
    LauncherMode current = LauncherMode::launcher; // the model's mode
    bool onShow = false;                           // up (faded in, not torn down)
    bool hasWindow = false;
    bool isHiding = false;
    double now = 0;
    double lastShowTime = 0;
    double lastHideTime = 0;
};

ToggleAction toggleAction(const ToggleState& state, LauncherMode requested, bool debounce);

// What a key seen by the window's listener does. `swallow` keeps it from the focused field.
enum class KeyAction { pass, swallowOnly, escapeInSearch, hideWindow, toLauncher, toSearch };

struct KeyDecision {
    KeyAction action = KeyAction::pass;
    bool swallow = false;
};

struct KeyContext {
    bool windowVisible = false;
    bool isHiding = false;
    bool settingsWindowOpen = false;
    LauncherMode mode = LauncherMode::launcher;
    TabKeyType tabKey = TabKeyType::bidirectional;
    // A menu, sheet or alert of ours is open, or took the Escape that this key-up ends: the key
    // is theirs.
    bool menuHasEscape = false;
};

// Escape and Tab act on key-up only; on key-down the event is swallowed (or passed) alike.
KeyDecision keyDecision(const KeyContext& context, std::uint16_t keyCode, std::uint64_t flags, bool keyUp);

// Whether Tab switches the window's mode here (the search field then leaves it alone).
bool tabSwitchesMode(LauncherMode mode, TabKeyType tabKey, std::uint64_t flags);

struct ClickContext {
    bool windowVisible = false;
    bool isHiding = false;
    bool settingsWindowOpen = false;
    bool dialogShowing = false;
    bool keepMode = false;        // one of our menus or popups is open
    bool insideWindow = false;    // the point hits the launcher window
    bool insideOwnDialog = false; // the point hits one of our own dialogs or popups
    LauncherMode mode = LauncherMode::launcher;
};

// Whether a mouse-down hides the launcher (the event itself always goes on).
bool clickHidesLauncher(const ClickContext& context);

// Whether another source's "FunctionExecuted" hides the launcher.
bool functionExecutedHides(const QString& source, const QString& function, bool settingsWindowOpen,
                           bool onShow, const QString& launcherTitle, const QString& spaceTitle);

// The search frame: the visible frame of the screen under the pointer (in points).
// The launcher frame: centred in that visible frame, and never larger than it.
QRectF centeredFrame(const QSizeF& size, const QRectF& visibleFrame);

// After the screens changed, the visible frame (points) the open launcher is placed in again, as
// it opens: that of the screen now holding the centre of the frame it was placed in (its size or
// panels changed), else `underPointer`. None when the frame it was placed in is still a screen's.
std::optional<QRectF> visibleFrameAfterScreenChange(const QRectF& placedIn, const std::vector<QRectF>& frames,
                                                    const std::vector<QRectF>& visibleFrames,
                                                    const QRectF& underPointer);

// A content size kept within the visible frame (a wide panel row scrolls instead).
QSizeF clampedToVisible(const QSizeF& size, const QRectF& visibleFrame);

// The scroll position, at most `maxScroll`, of a row of columns (their left edges, in order, the
// first at 0) that begins at a column's left edge, so the first column shown is whole: the first
// edge from which the column from `left` to `right` shows whole in a view `viewWidth` wide, else
// the last edge the row can scroll to.
int scrollRevealing(const QList<int>& columnLefts, int left, int right, int viewWidth, int maxScroll);

// The stored content height after a measurement: the larger of 300 and the tallest panel.
inline constexpr double kLauncherMinContentHeight = 300;
double launcherHeightFor(double tallestPanel);

// "launcherMaxHeight" is written only when it changes; a stored value of 0 or less reads 0.
void saveLauncherMaxHeight(double height);
// The stored content height, or 300 when none is stored.
double readLauncherMaxHeight();

} // namespace vl
