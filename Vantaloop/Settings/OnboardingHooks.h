#pragma once

#include <QString>

#include <functional>

namespace vl {

// What onboarding asks of the rest of the app; the runtime fills these in.
struct OnboardingHooks {
    std::function<bool()> isTrusted;              // the desktop offers what the features need
    std::function<QString()> missingCapabilities; // what it lacks and how to get it, for the user
    std::function<void()> openHelp;               // the help that explains the desktop check
    std::function<void()> start;                  // the controller's start
    std::function<bool()> isStarted;              // the controller has started
    std::function<void()> openLauncher;           // the launcher window, after a launch
    std::function<void()> terminate;              // quit the app
};

} // namespace vl
