#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

namespace vl {
class InstalledApps;
}

// Icons of the desktop's icon theme, found with Qt's theme lookup (the theme, the themes it
// inherits, hicolor, then the pixmaps folders; any folder layout the theme's index names) and
// decoded on one worker thread of their own. Qt keeps its theme state unguarded, so every
// lookup of ours goes through that one thread; it hands back images, never pixmaps.
namespace vl::themeicons {

// Qt's icon-theme loader and its cache of theme icons are unguarded process-wide state, reached
// by the icon worker and, on the interface thread, by Qt's style (standard icons) and file
// dialogs: every call into them holds this lock. Recursive, as Qt's styles call into themselves.
[[nodiscard]] std::unique_lock<std::recursive_mutex> qtIconLock();
// Called on each taking of qtIconLock, on the taking thread; nullptr for none. Lets tests see
// which paths take it.
void setQtIconLockWatcher(void (*watcher)());

// Lookups start from the desktop's theme, as Qt's platform theme names it. Main thread, at start.
void useDesktopTheme();
// The theme lookups start from; "hicolor" until one is set.
void setThemeName(const QString& name);
// The installed applications requestAppIcon reads Icon= from, and the data folders it searches
// (icons/ and pixmaps/ below each). Called on the main thread (at start, after useDesktopTheme),
// it also points Qt's theme settings there, so the worker need not change them, and fixes Qt's
// theme name, so a theme change from the platform no longer rewrites the loader unguarded.
void setDesktop(std::shared_ptr<const InstalledApps> apps, QStringList dataDirs);

// The icon by theme name or absolute path, aspect-fit into size × size; null when there is
// none. Waits for the worker: for other workers, not the main thread.
QImage load(const QString& nameOrPath, int size, const QStringList& dataDirs);

// The icon of the installed application with this desktop-file id, from its entry's Icon=;
// null when it has none or is not installed. Waits for the worker: for other workers.
QImage loadAppIcon(const QString& desktopId, int size);

// The same as load, without waiting: `done` runs on the main thread unless `context` is gone by then.
void request(const QString& nameOrPath, int size, QObject* context, std::function<void(QImage)> done);

// The icon of the installed application with this desktop-file id, from its entry's Icon=,
// without waiting. `done` runs on the main thread unless `context` is gone by then; the image
// is null when the application has no icon or is not installed.
void requestAppIcon(const QString& desktopId, int size, QObject* context, std::function<void(QImage)> done);

} // namespace vl::themeicons
