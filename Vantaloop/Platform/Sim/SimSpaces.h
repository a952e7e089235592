#pragma once

#include "Base/NotificationCenter.h"

#include <functional>
#include <map>

namespace vl::sim {

// The simulated desktop's workspaces: tests switch between them and observers are told at
// once, on the calling thread.
class SimSpaces {
public:
    [[nodiscard]] Observation observe(std::function<void()> onChange);
    void switchTo(int space);
    int current() const { return current_; }

private:
    int current_ = 0;
    int nextId_ = 0;
    std::map<int, std::function<void()>> observers_;
};

} // namespace vl::sim
