#include "Platform/WindowSystem.h"

#include "Platform/AppResolver.h"

#include <QCoreApplication>

#include <algorithm>
#include <map>
#include <mutex>

namespace vl {

bool isSystemSurface(WindowType type) {
    switch (type) {
    case WindowType::Dock:
    case WindowType::Desktop:
    case WindowType::Notification:
    case WindowType::Menu:
    case WindowType::Tooltip:
    case WindowType::DragAndDrop:
        return true;
    default:
        return false;
    }
}

std::optional<ScreenRect> mainScreen(const std::vector<ScreenRect>& screens) {
    const auto it =
        std::find_if(screens.begin(), screens.end(), [](const ScreenRect& s) { return s.isPrimary; });
    if (it == screens.end()) return std::nullopt;
    return *it;
}

// The type decides first: keptAbove counts only for types without a layer of their own. A dock
// kept above stays at 20, while a normal window goes from 0 to 3.
std::int64_t layerOf(WindowType type, bool keptAbove) {
    switch (type) {
    case WindowType::Desktop:
        return -1;
    case WindowType::Dock:
        return 20;
    case WindowType::Notification:
        return 23;
    case WindowType::Menu:
        return 101;
    case WindowType::Tooltip:
        return 103;
    case WindowType::DragAndDrop:
        return 500;
    default:
        return keptAbove ? 3 : 0;
    }
}

struct ChangeObservers::State {
    int nextId = 1;
    std::map<int, std::function<void()>> handlers;

    void notify() {
        // Handlers may add or remove observers while they run, so the loop walks a copy. The check
        // against the live map skips one removed meanwhile: if handler 1 removes handler 2, 2 is
        // not called. One added meanwhile waits for the next notice.
        const auto copy = handlers;
        for (const auto& [id, handler] : copy)
            if (handlers.count(id)) handler();
    }
};

ChangeObservers::ChangeObservers() : state_(std::make_shared<State>()) {}

Observation ChangeObservers::add(std::function<void()> handler) {
    const int id = state_->nextId++;
    state_->handlers[id] = std::move(handler);
    std::weak_ptr<State> weak = state_;
    return Observation([weak, id] {
        if (auto state = weak.lock()) state->handlers.erase(id);
    });
}

void ChangeObservers::notify() {
    state_->notify();
}

std::function<void()> ChangeObservers::notifier() const {
    std::weak_ptr<State> weak = state_;
    // Made for calls that come later, as from a queue: once the observers are gone it does
    // nothing. The lock keeps the state alive until the last handler returns.
    return [weak] {
        if (auto state = weak.lock()) state->notify();
    };
}

namespace {

// Stands in until the real desktop is set: sees no windows and does nothing.
class NoWindowSystem final : public WindowSystem {
public:
    std::optional<std::vector<WindowInfo>> windowList(ListScope) override { return std::nullopt; }
    std::optional<std::vector<WindowNumber>> applicationWindows(std::int32_t) override {
        return std::nullopt;
    }
    std::optional<WindowInfo> window(WindowNumber) override { return std::nullopt; }
    std::vector<RunningApp> runningApplications() override { return {}; }
    std::optional<RunningApp> application(std::int32_t) override { return std::nullopt; }
    WindowNumber activeWindow() override { return 0; }
    std::int32_t ownPid() const override { return std::int32_t(QCoreApplication::applicationPid()); }
    bool activateApplication(std::int32_t) override { return false; }
    bool raiseWindow(WindowNumber) override { return false; }
    bool setMinimized(WindowNumber, bool) override { return false; }
    bool setFrame(WindowNumber, const QRectF&) override { return false; }
    bool setFullScreen(WindowNumber, bool) override { return false; }
    bool pressCloseButton(WindowNumber) override { return false; }
    bool requestQuit(std::int32_t) override { return false; }
    bool postCloseShortcut(WindowNumber) override { return false; }
    bool postNewWindowShortcut(WindowNumber) override { return false; }
    QPointF pointerLocation() override { return {}; }
    std::vector<ScreenRect> screens() override { return {}; }
    Observation observeChanges(std::function<void()>) override { return {}; }
};

std::mutex sharedMutex;
std::shared_ptr<WindowSystem>& sharedSlot() {
    static std::shared_ptr<WindowSystem> system = std::make_shared<NoWindowSystem>();
    return system;
}

} // namespace

// Hands out a shared pointer, so a caller still holding the former system keeps it alive after
// setShared replaces it.
std::shared_ptr<WindowSystem> WindowSystem::shared() {
    std::lock_guard lock(sharedMutex);
    return sharedSlot();
}

void WindowSystem::setShared(std::shared_ptr<WindowSystem> system) {
    std::lock_guard lock(sharedMutex);
    sharedSlot() = system ? std::move(system) : std::make_shared<NoWindowSystem>();
}

} // namespace vl

namespace vl {

// The GTK id wins and is used as it is. A class name gets a prefix, so XTerm becomes wmclass:XTerm
// and cannot be taken for a plain id. With both empty there is no identifier.
std::optional<QString> fallbackAppIdentifier(const AppHints& hints) {
    if (!hints.gtkApplicationId.isEmpty()) return hints.gtkApplicationId;
    if (!hints.wmClassName.isEmpty()) return QStringLiteral("wmclass:") + hints.wmClassName;
    return std::nullopt;
}

} // namespace vl
