/*
 * Maps each link address to the controller that owns its window, and turns a toggle or open
 * request into creating, showing, raising, restoring or hiding that window. A toggle that finds
 * nothing visible goes on to the open path, which reuses a controller before it makes one. The
 * window map is touched without a lock and so belongs to the main thread, while the set of window
 * numbers has its own mutex for queries from other threads.
 */
#include "Browser/LauncherBrowserWin.h"

#include "Base/Clock.h"
#include "Base/MainQueue.h"
#include "Browser/BrowserWindowController.h"

#include <QPointer>
#include <QWidget>

namespace vl {

LauncherBrowserWin& LauncherBrowserWin::shared() {
    // Never deleted, so the destructor does not run for this instance: its windows close at quit
    // only through an explicit closeAll().
    static LauncherBrowserWin* const registry = new LauncherBrowserWin;
    return *registry;
}

LauncherBrowserWin::LauncherBrowserWin() = default;

LauncherBrowserWin::~LauncherBrowserWin() {
    closeAll();
}

BrowserWindowController* LauncherBrowserWin::controller(const QString& url) const {
    const auto found = windows_.find(url);
    return found == windows_.end() ? nullptr : found->second.get();
}

void LauncherBrowserWin::front(BrowserWindowController& controller) {
    QWidget* window = controller.window();
    window->raise();
    window->activateWindow();
}

void LauncherBrowserWin::toggleBrowser(const QString& url, const QString& title, bool animated) {
    const auto closed = lastCloseTimes_.find(url);
    // With a close recorded at 10.00 s, a toggle at 10.15 s is dropped and one at 10.25 s goes on.
    if (closed != lastCloseTimes_.end() && Clock::shared().monotonic() - closed->second < toggleDebounce)
        return;
    BrowserWindowController* existing = controller(url);
    if (!existing || !existing->window() || existing->isHidden()) return openBrowser(url, title, animated);
    if (existing->window()->isMinimized()) {
        existing->window()->showNormal();
        front(*existing);
        return;
    }
    // Hidden, the window would leave its page's dialog standing alone, and closed (without
    // keep-alive) it would cancel it: the window comes to the front instead, the dialog above it
    // keeping the keyboard.
    if (existing->pageModal()) {
        existing->window()->raise();
        return;
    }
    existing->hideWindow(animated);
}

void LauncherBrowserWin::openBrowser(const QString& url, const QString& title, bool animated) {
    if (BrowserWindowController* existing = controller(url)) {
        if (existing->window() && !existing->isHidden())
            front(*existing);
        else
            existing->showWindow(animated);
        return;
    }
    auto created = std::make_unique<BrowserWindowController>(url, title, *this);
    BrowserWindowController& controller = *created;
    // Stored before it is shown, so a lookup by address during showWindow() already finds it.
    windows_[url] = std::move(created);
    controller.showWindow(animated);
}

void LauncherBrowserWin::updateBrowserURL(const QString& oldUrl, const QString& newUrl) {
    auto found = windows_.find(oldUrl);
    if (found == windows_.end() || oldUrl == newUrl) return;
    // Taken out before the erase, which would otherwise destroy the controller along with its
    // entry.
    std::unique_ptr<BrowserWindowController> moved = std::move(found->second);
    windows_.erase(found);
    moved->setUrl(newUrl);
    windows_[newUrl] = std::move(moved);
}

void LauncherBrowserWin::setDocked(WindowNumber number, bool docked) {
    if (!MainQueue::isMainThread()) {
        // The registry may be gone by the time the queued call runs; the guarded pointer is then
        // null and the call does nothing.
        QPointer<LauncherBrowserWin> self(this);
        MainQueue::async([self, number, docked] {
            if (self) self->setDocked(number, docked);
        });
        return;
    }
    for (auto& [url, controller] : windows_)
        if (controller->window() && controller->windowNumber() == number) {
            controller->setDocked(docked);
            return;
        }
}

bool LauncherBrowserWin::isBrowserWindow(WindowNumber number) const {
    if (number == 0) return false;
    std::lock_guard lock(numbersMutex_);
    return numbers_.count(number) != 0;
}

void LauncherBrowserWin::setKeepAlive(const QString& url, bool keepAlive) {
    if (BrowserWindowController* existing = controller(url)) existing->setKeepAlive(keepAlive);
}

void LauncherBrowserWin::closeAll() {
    // Emptied before the controllers are destroyed: a controllerClosed() call made meanwhile finds
    // no entry and returns, instead of changing the map being cleared.
    auto windows = std::move(windows_);
    windows_.clear();
    windows.clear(); // each controller closes its window and page
}

void LauncherBrowserWin::recordClose(const QString& url) {
    lastCloseTimes_[url] = Clock::shared().monotonic();
}

void LauncherBrowserWin::controllerClosed(const QString& url) {
    auto found = windows_.find(url);
    if (found == windows_.end()) return;
    // Released after the current event: the controller may be on the stack.
    found->second.release()->deleteLater();
    // The entry's pointer is null after the release, so this destroys nothing and frees the
    // address for a new controller at once.
    windows_.erase(found);
}

void LauncherBrowserWin::rememberWindowNumber(WindowNumber number) {
    std::lock_guard lock(numbersMutex_);
    numbers_.insert(number);
}

void LauncherBrowserWin::forgetWindowNumber(WindowNumber number) {
    std::lock_guard lock(numbersMutex_);
    numbers_.erase(number);
}

} // namespace vl
