#include "Updater/UpdateManager.h"

#include "Base/MainQueue.h"

namespace vl {

UpdateManager& UpdateManager::shared() {
    static UpdateManager instance;
    return instance;
}

QString UpdateManager::stateKey() const {
    switch (state_) {
    case State::idle:
        return "vantaloop.update.state.idle";
    case State::checking:
        return "vantaloop.update.state.checking";
    case State::upToDate:
        return "vantaloop.update.state.up_to_date";
    case State::failed:
        return "vantaloop.update.error.check_failed";
    }
    return {};
}

void UpdateManager::checkForUpdates(bool) {
    setState(State::checking);
    // No update manifest is read yet: the check ends as failed, never as "up to date".
    MainQueue::async(this, [this] { setState(State::failed); });
}

void UpdateManager::setState(State state) {
    state_ = state;
    emit stateChanged();
}

} // namespace vl
