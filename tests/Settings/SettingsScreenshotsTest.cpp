// Draws the onboarding pages and the app settings pages, light and dark, into
// <build>/screenshots so a person can look at them.
#include "Settings/AppSettingView.h"
#include "Settings/OnboardingView.h"
#include "support/AppTestSupport.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

using namespace vl;

namespace {

// Feeds each page to saveScreenshots as a name and a factory that builds the widget on demand. The
// onboarding pages take their state from canned hooks, so the pictures don't depend on what the
// machine running the test supports. A failed save fails the test but the remaining pages are
// still drawn.
OnboardingHooks hooksWith(bool trusted) {
    OnboardingHooks hooks;
    // Captured by value, because the hooks outlive this call's parameter.
    hooks.isTrusted = [trusted] { return trusted; };
    // Agrees with isTrusted: an empty string when trusted, otherwise two bullet lines split by a
    // newline.
    hooks.missingCapabilities = [trusted] {
        return trusted ? QString()
                       : QStringLiteral("• The XTest extension — enable the XTEST extension of the X server\n"
                                        "• A window manager that follows the EWMH standard — use a window "
                                        "manager that supports EWMH, such as Openbox or Xfwm");
    };
    return hooks;
}

TEST(SettingsScreenshots, OnboardingPagesAndAppSettingsPages) {
    test::ScopedSettings settings;
    test::ScopedManualClock clock;
    // Static so that the lambdas below can use both hooks without capturing them.
    static const OnboardingHooks trusted = hooksWith(true);
    static const OnboardingHooks missing = hooksWith(false);
    EXPECT_TRUE(test::saveScreenshots(
        "onboarding-welcome", [] { return std::make_unique<OnboardingView>(true, trusted, nullptr); }));
    EXPECT_TRUE(test::saveScreenshots("onboarding-configuration", [] {
        return std::make_unique<OnboardingView>(false, trusted, nullptr);
    }));
    // Differs from the previous picture only in its hooks.
    EXPECT_TRUE(test::saveScreenshots("onboarding-configuration-missing", [] {
        return std::make_unique<OnboardingView>(false, missing, nullptr);
    }));
    EXPECT_TRUE(test::saveScreenshots("app-settings-general", [] {
        return std::make_unique<AppSettingView>(SettingsTab::general, nullptr);
    }));
    EXPECT_TRUE(test::saveScreenshots(
        "app-settings-about", [] { return std::make_unique<AppSettingView>(SettingsTab::about, nullptr); }));
}

} // namespace
