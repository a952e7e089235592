#include "Platform/Sim/SimDesktop.h"

#include "Base/MainQueue.h"

#include <QCoreApplication>

#include <algorithm>

namespace vl::sim {

namespace {
QString frameText(const QRectF& r) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(QString::number(r.x()), QString::number(r.y()), QString::number(r.width()),
             QString::number(r.height()));
}
} // namespace

SimDesktop::SimDesktop() : ownPid_(std::int32_t(QCoreApplication::applicationPid())) {}

SimDesktop::~SimDesktop() = default;

void SimDesktop::addScreen(const QRectF& frame, const QRectF& visibleFrame, double scale) {
    screens_.push_back({frame, visibleFrame, scale, screens_.empty()});
}

void SimDesktop::setScreenFrame(std::size_t index, const QRectF& frame, const QRectF& visibleFrame) {
    if (index >= screens_.size()) return;
    screens_[index].frame = frame;
    screens_[index].visibleFrame = visibleFrame;
}

void SimDesktop::setScreenScale(std::size_t index, double scale) {
    if (index < screens_.size()) screens_[index].scale = scale;
}

void SimDesktop::removeScreen(std::size_t index) {
    if (index >= screens_.size()) return;
    const bool wasPrimary = screens_[index].isPrimary;
    screens_.erase(screens_.begin() + std::ptrdiff_t(index));
    if (wasPrimary && !screens_.empty()) screens_.front().isPrimary = true;
}

void SimDesktop::setPrimaryScreen(std::size_t index) {
    for (std::size_t i = 0; i < screens_.size(); ++i)
        screens_[i].isPrimary = i == index;
}

void SimDesktop::addApp(SimApp app) {
    apps_.push_back(std::move(app));
}

WindowNumber SimDesktop::addWindow(SimWindow window) {
    if (window.id == 0) window.id = nextId_++;
    const WindowNumber id = window.id;
    windows_[id] = std::move(window);
    stacking_.push_back(id);
    clients_.push_back(id);
    reportRootChanges();
    return id;
}

void SimDesktop::removeApp(std::int32_t pid) {
    std::vector<WindowNumber> owned;
    for (const auto& [id, w] : windows_)
        if (w.pid == pid) owned.push_back(id);
    for (const WindowNumber id : owned)
        removeWindow(id);
    std::erase_if(apps_, [pid](const SimApp& app) { return app.pid == pid; });
    reportRootChanges();
}

void SimDesktop::removeWindow(WindowNumber id) {
    if (!windows_.erase(id)) return;
    std::erase(stacking_, id);
    std::erase(clients_, id);
    if (active_ == id) focusNextWindow();
    reportRootChanges();
}

SimWindow* SimDesktop::find(WindowNumber id) {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
}

void SimDesktop::focus(WindowNumber id) {
    if (id != 0 && !find(id)) return;
    if (id != 0) raise(id);
    active_ = id;
    reportRootChanges();
}

bool SimDesktop::onCurrentDesktop(const SimWindow& w) const {
    return w.desktop == SimWindow::onAllDesktops || w.desktop == currentDesktop_;
}

void SimDesktop::switchDesktop(int desktop) {
    currentDesktop_ = desktop;
    if (active_ != 0 && !onCurrentDesktop(windows_.at(active_))) focusNextWindow();
    reportRootChanges();
}

void SimDesktop::moveByUser(WindowNumber id, const QRectF& frame) {
    if (auto* w = find(id)) w->frame = frame;
    reportWindowChange();
}

void SimDesktop::retitle(WindowNumber id, const QString& title) {
    if (auto* w = find(id)) w->title = title;
    reportWindowChange();
}

WindowInfo SimDesktop::infoOf(const SimWindow& w) const {
    WindowInfo info;
    info.number = w.id;
    if (w.pid != 0) info.pid = w.pid;
    auto app = std::find_if(apps_.begin(), apps_.end(), [&](const SimApp& a) { return a.pid == w.pid; });
    if (app != apps_.end()) info.ownerName = app->name.value_or(QString());
    info.name = w.title;
    info.alpha = w.alpha;
    info.type = w.type;
    info.layer = layerOf(w.type, w.keptAbove);
    info.bounds = w.frame;
    info.minimized = w.minimized;
    info.fullScreen = w.fullScreen;
    info.clientOrder = std::find(clients_.begin(), clients_.end(), w.id) - clients_.begin();
    info.onScreen = !w.minimized && onCurrentDesktop(w);
    info.onCurrentDesktop = onCurrentDesktop(w);
    return info;
}

std::optional<std::vector<WindowInfo>> SimDesktop::windowList(ListScope scope) {
    ++windowListQueries_;
    if (failWindowList) return std::nullopt;
    std::vector<WindowInfo> list;
    for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
        WindowInfo info = infoOf(windows_.at(*it));
        if (scope == ListScope::All || info.onScreen) list.push_back(std::move(info));
    }
    return list;
}

std::optional<std::vector<WindowNumber>> SimDesktop::applicationWindows(std::int32_t pid) {
    if (unreadableApps.count(pid)) return std::nullopt;
    std::vector<WindowNumber> list;
    for (const WindowNumber id : clients_)
        if (windows_.at(id).pid == pid) list.push_back(id);
    return list;
}

std::optional<WindowInfo> SimDesktop::window(WindowNumber number) {
    auto* w = find(number);
    if (!w) return std::nullopt;
    return infoOf(*w);
}

std::vector<RunningApp> SimDesktop::runningApplications() {
    std::vector<RunningApp> list;
    for (const auto& app : apps_)
        list.push_back(*application(app.pid));
    return list;
}

std::optional<RunningApp> SimDesktop::application(std::int32_t pid) {
    auto app = std::find_if(apps_.begin(), apps_.end(), [&](const SimApp& a) { return a.pid == pid; });
    if (app == apps_.end()) return std::nullopt;
    return RunningApp{app->pid, app->bundleIdentifier, app->name, app->executablePath, app->policy};
}

bool SimDesktop::activateApplication(std::int32_t pid) {
    log(QStringLiteral("activate-app %1").arg(pid));
    if (!application(pid) || refuseActivation) return false;
    for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
        const SimWindow& w = windows_.at(*it);
        if (w.pid == pid && !w.minimized && onCurrentDesktop(w)) {
            activate(w.id);
            return true;
        }
    }
    return true;
}

bool SimDesktop::raiseWindow(WindowNumber number) {
    log(QStringLiteral("raise %1").arg(number));
    auto* w = find(number);
    if (!w) return false;
    if (!refuseActivation) {
        w->minimized = false;
        activate(number);
    }
    return true;
}

bool SimDesktop::setMinimized(WindowNumber number, bool minimized) {
    log(QStringLiteral("%1 %2").arg(minimized ? "minimize" : "unminimize").arg(number));
    auto* w = find(number);
    if (!w) return false;
    w->minimized = minimized;
    if (minimized && active_ == number) focusNextWindow();
    if (!minimized && !refuseActivation) activate(number);
    reportWindowChange();
    reportRootChanges();
    return true;
}

bool SimDesktop::setFrame(WindowNumber number, const QRectF& frame) {
    log(QStringLiteral("frame %1 %2").arg(number).arg(frameText(frame)));
    auto* w = find(number);
    if (!w) return false;
    if (w->maximized) {
        log(QStringLiteral("unmaximize %1").arg(number));
        w->maximized = false;
    }
    QRectF target = frame;
    if (clampMovesToScreen) {
        // The screen holding the frame's centre, else the first one: a frame sent off
        // every screen is pulled back onto the first.
        auto holder = std::find_if(screens_.begin(), screens_.end(),
                                   [&](const ScreenRect& s) { return s.frame.contains(frame.center()); });
        if (holder == screens_.end()) holder = screens_.begin();
        if (holder != screens_.end()) {
            const QRectF area = holder->visibleFrame;
            target.setWidth(std::min(target.width(), area.width()));
            target.setHeight(std::min(target.height(), area.height()));
            target.moveLeft(std::clamp(target.x(), area.left(), area.x() + area.width() - target.width()));
            target.moveTop(std::clamp(target.y(), area.top(), area.y() + area.height() - target.height()));
        }
    }
    if (keepOnScreen > 0) {
        // Like window managers that stop a window short of leaving the screen it is on.
        auto holder = std::find_if(screens_.begin(), screens_.end(),
                                   [&](const ScreenRect& s) { return s.frame.contains(w->frame.center()); });
        if (holder != screens_.end()) {
            const double keep = std::min(keepOnScreen, target.width());
            target.moveLeft(std::clamp(target.x(), holder->frame.left() - target.width() + keep,
                                       holder->frame.right() - keep));
        }
    }
    w->frame = target;
    reportWindowChange();
    reportRootChanges();
    return true;
}

bool SimDesktop::setFullScreen(WindowNumber number, bool fullScreen) {
    log(QStringLiteral("fullscreen %1 %2").arg(number).arg(fullScreen ? "on" : "off"));
    auto* w = find(number);
    if (!w) return false;
    if (fullScreen == w->fullScreen) return true;
    if (fullScreen) {
        w->frameBeforeFullScreen = w->frame;
        for (const auto& screen : screens_)
            if (screen.frame.contains(w->frame.center())) w->frame = screen.frame;
    } else {
        w->frame = w->frameBeforeFullScreen;
    }
    w->fullScreen = fullScreen;
    reportWindowChange();
    reportRootChanges();
    return true;
}

bool SimDesktop::moveToCurrentDesktop(WindowNumber number) {
    log(QStringLiteral("to-current-desktop %1").arg(number));
    auto* w = find(number);
    if (!w) return false;
    // A window property: nothing on the root changes.
    if (w->desktop != SimWindow::onAllDesktops) w->desktop = currentDesktop_;
    reportWindowChange();
    return true;
}

bool SimDesktop::pressCloseButton(WindowNumber number) {
    log(QStringLiteral("close-button %1").arg(number));
    auto* w = find(number);
    if (!w || !w->hasCloseButton) return false;
    removeWindow(number);
    return true;
}

bool SimDesktop::requestQuit(std::int32_t pid) {
    log(QStringLiteral("quit %1").arg(pid));
    if (!application(pid)) return false;
    std::vector<WindowNumber> closing;
    for (const auto& [id, w] : windows_)
        if (w.pid == pid && w.hasCloseButton) closing.push_back(id);
    for (auto id : closing)
        removeWindow(id);
    return true;
}

bool SimDesktop::postCloseShortcut(WindowNumber target) {
    if (target == 0 || active_ != target) return false;
    log(QStringLiteral("shortcut %1").arg(target));
    if (auto* w = find(target); w && w->closesOnShortcut) removeWindow(target);
    return true;
}

bool SimDesktop::postNewWindowShortcut(WindowNumber target) {
    if (target == 0 || active_ != target) return false;
    log(QStringLiteral("new-window-shortcut %1").arg(target));
    if (onNewWindowShortcut) onNewWindowShortcut(target);
    return true;
}

Observation SimDesktop::observeChanges(std::function<void()> handler) {
    return observers_.add(std::move(handler));
}

std::optional<Observation> SimDesktop::observeListedWindows(std::function<void()> handler) {
    return listedObservers_.add(std::move(handler));
}

void SimDesktop::raise(WindowNumber id) {
    std::erase(stacking_, id);
    stacking_.push_back(id);
}

void SimDesktop::activate(WindowNumber id) {
    if (const SimWindow& w = windows_.at(id); !onCurrentDesktop(w)) {
        log(QStringLiteral("switch-desktop %1").arg(w.desktop));
        currentDesktop_ = w.desktop;
    }
    raise(id);
    if (windows_.at(id).acceptsFocus) active_ = id;
    reportRootChanges();
}

void SimDesktop::focusNextWindow() {
    active_ = 0;
    for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
        const SimWindow& w = windows_.at(*it);
        if (!w.minimized && onCurrentDesktop(w) && w.acceptsFocus && !isSystemSurface(w.type)) {
            active_ = w.id;
            return;
        }
    }
}

void SimDesktop::reportWindowChange() {
    MainQueue::async(listedObservers_.notifier());
}

void SimDesktop::reportRootChanges() {
    MainQueue::async(screenObservers_.notifier());
    std::vector<WindowNumber> others{WindowNumber(currentDesktop_)};
    for (const WindowNumber id : stacking_)
        if (windows_.at(id).pid != ownPid_) others.push_back(id);
    if (others != reportedOthers_) {
        reportedOthers_ = std::move(others);
        reportWindowChange();
    }
    if (stacking_ == reportedStacking_ && active_ == reportedActive_ && currentDesktop_ == reportedDesktop_)
        return;
    reportedStacking_ = stacking_;
    reportedActive_ = active_;
    reportedDesktop_ = currentDesktop_;
    ++changeReports_;
    MainQueue::async(observers_.notifier());
}

} // namespace vl::sim
