#pragma once

#include "Platform/WindowSystem.h"

#include <QString>

#include <optional>
#include <vector>

namespace vl {

// One application window as a restore or a capture sees it.
struct LiveWindow {
    WindowNumber number = 0;
    std::int32_t pid = 0;
    QString appId; // the owning application's bundle identifier
    QString appName;
    std::optional<QString> title;
    QRectF frame;
    bool minimized = false;
    bool onCurrentDesktop = true;  // false: on another desktop (workspace) of the user's
    std::int64_t clientOrder = -1; // see WindowInfo::clientOrder
};

// The application's windows among `windows` in the order they were first shown; windows of
// unknown order keep their place in the list, after the others.
std::vector<const LiveWindow*> inShownOrder(const std::vector<LiveWindow>& windows, const QString& appId);

// The running applications and their windows, read in one batch: one window-list read and
// one application list, instead of a round trip per window. Windows of every desktop are
// listed: a restore claims them wherever they are, and an application with windows on another
// desktop is running, not to be started again. Desktop surfaces, this program's windows,
// windows without an application id and the file manager's desktop at (0, 0) are left out.
class LiveDesktop {
public:
    static LiveDesktop read(WindowSystem& system);

    bool readable() const { return readable_; }
    const std::vector<RunningApp>& apps() const { return apps_; }
    // Front to back.
    const std::vector<LiveWindow>& windows() const { return windows_; }
    std::vector<const LiveWindow*> windowsOf(const QString& appId) const;
    // The application's windows in the order they were first shown: the order a capture writes
    // and a restore claims them in, which raising or moving a window leaves as it was.
    std::vector<const LiveWindow*> windowsInShownOrder(const QString& appId) const;
    bool isRunning(const QString& appId) const;
    bool ownsPid(const QString& appId, std::int32_t pid) const;

private:
    bool readable_ = false;
    std::vector<RunningApp> apps_;
    std::vector<LiveWindow> windows_;
};

} // namespace vl
