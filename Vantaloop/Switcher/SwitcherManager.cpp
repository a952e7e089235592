#include "Switcher/SwitcherManager.h"

#include "Base/Clock.h"
#include "Base/MainQueue.h"
#include "Input/Windows/SwiftManager.h"
#include "Platform/WindowSystem.h"
#include "Switcher/SwitcherWindowUtil.h"

#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace vl {

namespace {
// How long a list read ahead stays good enough to show: titles and minimized states change
// without the window system reporting it.
constexpr double kReadAheadLifetime = 1.0;

void backgroundLoad(bool sortByWindowOrder, SwitcherManager::Deliver deliver) {
    QThreadPool::globalInstance()->start([sortByWindowOrder, deliver = std::move(deliver)]() mutable {
        auto list = SwitcherWindowUtil::otherWindows(sortByWindowOrder);
        MainQueue::async(
            [list = std::move(list), deliver = std::move(deliver)]() mutable { deliver(std::move(list)); });
    });
}
} // namespace

SwitcherManager& SwitcherManager::shared() {
    static SwitcherManager instance;
    return instance;
}

void SwitcherManager::setLoader(Loader loader) {
    loader_ = std::move(loader);
}

void SwitcherManager::load(bool sortByWindowOrder, Deliver deliver) {
    if (loader_)
        loader_(sortByWindowOrder, std::move(deliver));
    else
        backgroundLoad(sortByWindowOrder, std::move(deliver));
}

void SwitcherManager::readAhead() {
    if (isShown() || isLoading_) return;
    startReadAhead();
}

bool SwitcherManager::readAheadIsFresh() const {
    if (!readAhead_ || readAhead_->stale || readAhead_->system.lock() != WindowSystem::shared()) return false;
    return readAhead_->watched || Clock::shared().now() - readAhead_->startedAt < kReadAheadLifetime;
}

void SwitcherManager::startReadAhead() {
    if (readAheadIsFresh()) return;
    const auto system = WindowSystem::shared();
    auto ahead = std::make_unique<ReadAhead>();
    ahead->id = ++nextLoad_;
    ahead->startedAt = Clock::shared().now();
    ahead->system = system;
    const quint64 id = ahead->id;
    const auto markStale = [this, id] {
        if (readAhead_ && readAhead_->id == id) readAhead_->stale = true;
    };
    // Observed before the read begins, so that no change during it goes unseen. Where the
    // system tells of other applications' windows alone, ours come and go without a read.
    ahead->listedChanges = system->observeListedWindows(markStale);
    ahead->watched = ahead->listedChanges.has_value();
    if (!ahead->watched) ahead->changes = system->observeChanges(markStale);
    readAhead_ = std::move(ahead);
    load(shortcutOpening().sortByWindowOrder,
         [self = QPointer<SwitcherManager>(this), id](std::vector<SwitcherWindowInfo> list) {
             if (self) self->readAheadArrived(id, std::move(list));
         });
}

void SwitcherManager::readAheadArrived(quint64 id, std::vector<SwitcherWindowInfo> list) {
    if (!readAhead_ || readAhead_->id != id) return; // replaced meanwhile
    Deliver waiting = std::move(readAhead_->waiting);
    if (waiting && readAhead_->stale) {
        // The windows changed while they were read: the opening reads them once more (not kept,
        // or windows that never stop changing would keep it waiting).
        readAhead_.reset();
        load(shortcutOpening().sortByWindowOrder, std::move(waiting));
        return;
    }
    // An entry that did not answer in time, or no window at all, may be a failed read.
    const bool doubtful = list.empty() || std::any_of(list.begin(), list.end(),
                                                      [](const auto& entry) { return entry.isTimeout; });
    readAhead_->arrived = true;
    readAhead_->list = list;
    if (doubtful) readAhead_->stale = true;
    if (waiting) waiting(std::move(list));
}

bool SwitcherManager::takeReadAhead(bool sortByWindowOrder, Deliver& deliver) {
    if (sortByWindowOrder != shortcutOpening().sortByWindowOrder || !readAheadIsFresh()) return false;
    if (!readAhead_->arrived) {
        readAhead_->waiting = std::move(deliver);
        return true;
    }
    // As a load delivers: in a turn of its own, not inside the key event that opened.
    MainQueue::async(
        [list = readAhead_->list, deliver = std::move(deliver)]() mutable { deliver(std::move(list)); });
    return true;
}

bool SwitcherManager::open(const Opening& opening) {
    if (isShown() || isLoading_) return false;
    isLoading_ = true;
    pendingFinish_ = false;
    currentLoad_ = ++nextLoad_;
    isSelectMode_ = opening.isSelectMode;
    hoveredIndex_.reset();
    const quint64 loadId = currentLoad_;
    // Shared, not copied into the callback: the callback is copied on its way to the loader.
    auto kept = std::make_shared<const Opening>(opening);
    Deliver deliver = [self = QPointer<SwitcherManager>(this), loadId,
                       kept](std::vector<SwitcherWindowInfo> list) {
        if (self) self->applyLoadedWindows(loadId, std::move(list), *kept);
    };
    if (!takeReadAhead(opening.sortByWindowOrder, deliver))
        load(opening.sortByWindowOrder, std::move(deliver));
    return true;
}

void SwitcherManager::applyLoadedWindows(quint64 loadId, std::vector<SwitcherWindowInfo> list,
                                         const Opening& opening) {
    isLoading_ = false;
    if (currentLoad_ != loadId) return; // hidden or replaced meanwhile: dropped
    SwitcherWindowUtil::appendOwnWindows(list);
    itemFrames_.clear();
    windows_ = std::move(list);
    direction_ = opening.direction;
    if (opening.mouseMode)
        selectedIndex_ = -1;
    else if (opening.autoSelect && !windows_.empty())
        selectedIndex_ = windows_.size() >= 2 ? 1 : 0;
    else
        selectedIndex_ = -1;
    emit changed();
    if (pendingFinish_) {
        const int chosen = selectedIndex_;
        hide([this, chosen] { activateWindow(chosen); });
        return;
    }
    if (panel_.show) panel_.show(opening.mouseMode, opening.point, opening.direction);
}

void SwitcherManager::hide(std::function<void()> completion) {
    isLoading_ = false;
    currentLoad_ = 0;
    pendingFinish_ = false;
    auto done = [this, completion = std::move(completion)] {
        selectedIndex_ = -1;
        hoveredIndex_.reset();
        emit changed();
        if (completion) completion();
    };
    if (panel_.hide)
        panel_.hide(std::move(done));
    else
        done();
}

void SwitcherManager::finish(std::optional<QPointF> point) {
    if (isLoading_) {
        pendingFinish_ = true;
        return;
    }
    std::optional<int> under = point ? itemIndex(*point) : std::nullopt;
    if (under)
        selectedIndex_ = *under;
    else if (hoveredIndex_)
        selectedIndex_ = *hoveredIndex_; // the pointer beats the keyboard
    const int chosen = selectedIndex_;
    hide([this, chosen] { activateWindow(chosen); });
}

void SwitcherManager::activateWindow(std::optional<int> index) {
    const int at = index.value_or(selectedIndex_);
    if (at < 0 || at >= int(windows_.size())) return;
    const SwitcherWindowInfo& item = windows_[std::size_t(at)];
    WindowData window;
    window.pid = item.ownerPID;
    window.wid = item.id;
    window.app = item.ownerName;
    window.bounds = item.frame;
    // Our own windows carry no element; their number is the window itself.
    window.element = item.element ? item.element : std::optional<WindowNumber>(item.id);
    window.title = item.name;
    window.isMinimized = item.isMinimized;
    window.isTimeout = item.isTimeout;
    SwiftManager::shared().activateWindow(window);
}

void SwitcherManager::hoverItem(const QPointF& point) {
    const auto under = itemIndex(point);
    if (under != hoveredIndex_) setHoveredIndex(under);
}

std::optional<int> SwitcherManager::itemIndex(const QPointF& point) const {
    const auto frame = panel_.frame ? panel_.frame() : std::nullopt;
    if (!frame) return std::nullopt;
    const QPointF local = point - frame->topLeft();
    for (const auto& [index, rect] : itemFrames_)
        if (rect.adjusted(-5, -5, 5, 5).contains(local)) return index;
    return std::nullopt;
}

void SwitcherManager::setSelectedIndex(int index) {
    selectedIndex_ = index;
    emit changed();
}

void SwitcherManager::setHoveredIndex(std::optional<int> index) {
    hoveredIndex_ = index;
    emit changed();
}

void SwitcherManager::selectNext() {
    if (windows_.empty()) return;
    selectedIndex_ = (selectedIndex_ + 1) % int(windows_.size());
    if (selectedIndex_ < 0) selectedIndex_ = 0;
    emit changed();
}

} // namespace vl
