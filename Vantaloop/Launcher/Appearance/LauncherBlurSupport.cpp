/*
 * Keeps one process-wide probe, empty at first, and asks it anew on each call; without one the
 * answer is false.
 */
#include "Launcher/Appearance/LauncherBlurSupport.h"

namespace vl {

namespace {

std::function<bool()>& probe() {
    static std::function<bool()> instance;
    return instance;
}

} // namespace

bool launcherBlurAvailable() {
    return probe() && probe()();
}

void setLauncherBlurProbe(std::function<bool()> newProbe) {
    probe() = std::move(newProbe);
}

} // namespace vl
