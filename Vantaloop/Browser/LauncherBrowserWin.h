#pragma once

#include "Platform/WindowSystem.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace vl {

class BrowserWindowController;

// The registry of the browser windows: at most one controller per link address. Decides
// whether opening a web link shows, restores or hides its window. Main thread, except
// `setDocked` and `isBrowserWindow`, which any thread may call without waiting on it.
class LauncherBrowserWin final : public QObject {
    Q_OBJECT
public:
    static LauncherBrowserWin& shared();
    LauncherBrowserWin();
    ~LauncherBrowserWin() override;

    void toggleBrowser(const QString& url, const QString& title, bool animated);
    void openBrowser(const QString& url, const QString& title, bool animated);
    void updateBrowserURL(const QString& oldUrl, const QString& newUrl);
    // Another thread: queued on the main thread, returns at once.
    void setDocked(WindowNumber number, bool docked);
    // Any thread: answered from the registry's own list of window numbers.
    bool isBrowserWindow(WindowNumber number) const;
    // The link's keep-alive flag changed elsewhere.
    void setKeepAlive(const QString& url, bool keepAlive);
    // Closes every window at once (the app quits).
    void closeAll();

    BrowserWindowController* controller(const QString& url) const;
    std::size_t count() const { return windows_.size(); }

    // A toggle this soon after the same link's window hid is ignored (seconds).
    static constexpr double toggleDebounce = 0.2;

    // Used by the controllers.
    void recordClose(const QString& url);
    void controllerClosed(const QString& url);
    void rememberWindowNumber(WindowNumber number);
    void forgetWindowNumber(WindowNumber number);

private:
    void front(BrowserWindowController& controller);

    std::map<QString, std::unique_ptr<BrowserWindowController>> windows_;
    // Monotonic seconds of each link's last hide or close; never removed.
    std::map<QString, double> lastCloseTimes_;
    mutable std::mutex numbersMutex_;
    std::unordered_set<WindowNumber> numbers_;
};

} // namespace vl
