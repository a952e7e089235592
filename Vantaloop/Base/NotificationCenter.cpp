/*
 * Keeps observers per name in a shared state that removal tokens and queued posts refer to only
 * weakly. A post from another thread is queued to the main thread, where it runs again and calls
 * the handlers one by one. The mutex covers the observer lists but is released around each
 * handler.
 */
#include "Base/NotificationCenter.h"

#include "Base/MainQueue.h"

#include <map>
#include <mutex>
#include <vector>

namespace vl {

struct NotificationCenter::State {
    struct Entry {
        quint64 id;
        // Shared with the snapshot in post(), so a handler that removes its own observer is not
        // destroyed while it runs.
        std::shared_ptr<Handler> handler;
    };
    std::mutex mutex;
    quint64 nextId = 1;
    std::map<QString, std::vector<Entry>> observers;
};

NotificationCenter::NotificationCenter() : state_(std::make_shared<State>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::shared() {
    static NotificationCenter center;
    return center;
}

Observation NotificationCenter::observe(const QString& name, Handler handler) {
    std::lock_guard lock(state_->mutex);
    const quint64 id = state_->nextId++;
    state_->observers[name].push_back({id, std::make_shared<Handler>(std::move(handler))});
    // Weak, so a token may outlive the center: its removal then does nothing.
    std::weak_ptr<State> weak = state_;
    return Observation([weak, name, id] {
        auto state = weak.lock();
        if (!state) return;
        std::lock_guard guard(state->mutex);
        auto& list = state->observers[name];
        std::erase_if(list, [id](const State::Entry& e) { return e.id == id; });
    });
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo) {
    if (!MainQueue::isMainThread()) {
        std::weak_ptr<State> weak = state_;
        // Observers are looked up on delivery: one added after the post but before its turn still
        // gets it.
        MainQueue::async([this, weak, name, userInfo] {
            if (weak.lock()) post(name, userInfo);
        });
        return;
    }
    // Deliver on a copy of the ids so handlers may add or remove observers while we run;
    // a handler removed meanwhile is skipped.
    std::vector<State::Entry> snapshot;
    {
        std::lock_guard lock(state_->mutex);
        auto it = state_->observers.find(name);
        if (it == state_->observers.end()) return;
        snapshot = it->second;
    }
    for (const auto& entry : snapshot) {
        bool stillThere = false;
        {
            std::lock_guard lock(state_->mutex);
            const auto& list = state_->observers[name];
            stillThere = std::any_of(list.begin(), list.end(),
                                     [&](const State::Entry& e) { return e.id == entry.id; });
        }
        // Called without the lock, since a handler that observes, removes or posts takes the same
        // mutex.
        if (stillThere) (*entry.handler)(userInfo);
    }
}

} // namespace vl
