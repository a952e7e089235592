/*
 * Keeps one replaceable probe in a function-local static and answers true until a non-empty one is
 * set.
 */
#include "Components/Compositor.h"

namespace vl::Compositor {

namespace {
std::function<bool()>& installed() {
    static std::function<bool()> probe;
    return probe;
}
} // namespace

bool isRunning() {
    return installed() ? installed()() : true;
}
void setProbe(std::function<bool()> probe) {
    installed() = std::move(probe);
}

} // namespace vl::Compositor
