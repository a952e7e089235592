#include "Platform/Sim/SimSpaces.h"

#include <vector>

namespace vl::sim {

Observation SimSpaces::observe(std::function<void()> onChange) {
    const int id = nextId_++;
    observers_.emplace(id, std::move(onChange));
    return Observation([this, id] { observers_.erase(id); });
}

void SimSpaces::switchTo(int space) {
    if (space == current_) return;
    current_ = space;
    // A copy: an observer may stop observing while it is told.
    std::vector<std::function<void()>> handlers;
    for (const auto& [id, handler] : observers_)
        handlers.push_back(handler);
    for (const auto& handler : handlers)
        handler();
}

} // namespace vl::sim
