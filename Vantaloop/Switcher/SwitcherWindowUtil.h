#pragma once

#include "Input/Windows/WindowData.h"
#include "Switcher/SwitcherWindowInfo.h"

#include <QImage>

#include <functional>
#include <vector>

namespace vl {

// Builds the switcher's list afresh at every opening.
namespace SwitcherWindowUtil {

// The first substitute number for windows that have none or share one.
inline constexpr std::uint32_t firstSubstituteId = 3'000'000'000u;

// Other applications' windows, in the order window discovery gives them (front to back with
// `sortByWindowOrder`), our own process left out, numbers made unique. Any thread.
std::vector<SwitcherWindowInfo> otherWindows(bool sortByWindowOrder);
// The same from a list already found (the pure part).
std::vector<SwitcherWindowInfo> entriesFor(const std::vector<WindowData>& windows, std::int32_t ownPid,
                                           const std::function<QImage(const WindowData&)>& iconOf);
// Our own titled windows (settings) and built-in browser windows, appended when their number
// is new. Main thread only.
void appendOwnWindows(std::vector<SwitcherWindowInfo>& list);

// Asks the browser registry whether a window of ours is a built-in browser window (those are
// frameless, yet listed). Set by the runtime; unset: none is.
void setBrowserWindowTest(std::function<bool(WindowNumber)> isBrowserWindow);

// Where applications' icons come from: their desktop entry, else the window's own icon.
// Icons found are cached per application. Set by the runtime; any thread; the lookup may wait.
using AppIconLookup = std::function<QImage(const QString& bundleIdentifier, int size)>;
void setAppIconLookup(AppIconLookup lookup);
QImage iconFor(const WindowData& window);

} // namespace SwitcherWindowUtil
} // namespace vl
