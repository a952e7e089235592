#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace vl {

// Holder of the onboarding window: a welcome page (first run only) and the configuration
// page with the desktop-capability step and the launch button.
class OnboardingWin {
public:
    struct Hooks {
        std::function<bool()> isTrusted;
        std::function<QString()> missingCapabilities; // what the desktop lacks, for the user
        std::function<void()> onFinished;             // the controller's start
    };

    static OnboardingWin& shared();
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    void show(bool firstRun);
    QWidget* window() const { return window_.data(); }

private:
    OnboardingWin() = default;
    void finish();

    Hooks hooks_;
    QPointer<QWidget> window_;
};

} // namespace vl
