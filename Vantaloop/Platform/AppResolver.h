#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace vl {

// What the desktop tells about the process behind a window, to find its desktop entry.
struct AppHints {
    QString gtkApplicationId; // _GTK_APPLICATION_ID, a desktop-file id by convention
    QString wmClassInstance;  // first part of WM_CLASS
    QString wmClassName;      // second part of WM_CLASS
    QString executablePath;
};

// An application identified by its installed desktop entry.
struct ResolvedApp {
    QString desktopId; // the .desktop file name without the suffix
    QString name;      // its localized Name
};

// Matches hints to an installed application (through _GTK_APPLICATION_ID, StartupWMClass,
// WM_CLASS, the executable); nothing when none matches. Called from any thread.
using AppResolver = std::function<std::optional<ResolvedApp>(const AppHints&)>;

// The identity of an application without a match: its GTK application id, else
// "wmclass:" + the window class; nothing when the window has no class either.
std::optional<QString> fallbackAppIdentifier(const AppHints& hints);

} // namespace vl
