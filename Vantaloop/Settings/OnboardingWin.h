#pragma once

#include "Settings/OnboardingHooks.h"

#include <QPointer>
#include <QWidget>

namespace vl {

class OnboardingView;

// Holder of the onboarding window. It opens on the welcome page on a first run and on the
// configuration page otherwise; closing it before the app has started quits the app.
class OnboardingWin {
public:
    static OnboardingWin& shared();
    void setHooks(OnboardingHooks hooks) { hooks_ = std::move(hooks); }
    const OnboardingHooks& hooks() const { return hooks_; }

    // Opens the window, or brings a visible one to the front without changing its page.
    void show(bool firstRun);
    QWidget* window() const { return window_.data(); }
    OnboardingView* view() const;

    // The window is closing (by the user, or because onboarding finished).
    void windowWillClose(QWidget* closing);

private:
    OnboardingWin() = default;

    OnboardingHooks hooks_;
    QPointer<QWidget> window_;
};

} // namespace vl
