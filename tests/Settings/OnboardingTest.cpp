/*
 * Walks the first-run window from the welcome page through configuration to the launch, with the
 * rest of the app replaced by recorders. OnboardingWin reaches the app through OnboardingHooks, so
 * the fixture decides whether the desktop check passes and whether the app counts as started, and
 * logs the calls in order. Login items, alerts and the clock are replaced too, which makes the
 * once-a-second check run when a test advances the time. SetUp() must install the hooks before a
 * test shows the window.
 */
#include "Settings/OnboardingWin.h"

#include "Base/AppIdentity.h"
#include "Base/NotificationCenter.h"
#include "Components/CommonButton.h"
#include "Platform/AppServices.h"
#include "Services/AppPrompts.h"
#include "Services/AppSettings.h"
#include "Settings/ConfigPage.h"
#include "Settings/IconPicker.h"
#include "Settings/OnboardingView.h"
#include "Settings/SettingRow.h"
#include "Settings/WelcomePage.h"
#include "support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

using namespace vl;

namespace {

// A login-item service that remembers what it was asked.
class RecordingLoginItems final : public LoginItemService {
public:
    bool enabled = false;
    int requests = 0;
    bool isEnabled() const override { return enabled; }
    // Switches at once and returns no text, so a test can read the result from the flag right
    // after launching.
    std::optional<QString> enable() override {
        ++requests;
        enabled = true;
        return std::nullopt;
    }
    std::optional<QString> disable() override {
        ++requests;
        enabled = false;
        return std::nullopt;
    }
    QString legacyItemPath() const override { return "/nonexistent/legacy.desktop"; }
    bool removeLegacyItem() override { return true; }
};

// The desktop check and the rest of the app, as onboarding sees them.
struct OnboardingFixture : ::testing::Test {
    test::ScopedSettings settings;
    test::ScopedManualClock clock;
    // Shared with the service, and kept here as well so that tests can set and read its state
    // directly.
    std::shared_ptr<RecordingLoginItems> loginItems = std::make_shared<RecordingLoginItems>();
    // Feeds both isTrusted and missingCapabilities, so the two hooks cannot contradict each other:
    // the list of missing pieces is empty exactly when the check passes.
    bool trusted = false;
    // Set by the start hook or by a test. Closing the window asks for it to tell a finished launch
    // from a user who gave up.
    bool started = false;
    // One list for all hooks, so tests can compare the order of calls as well as their presence.
    QStringList calls;
    QStringList alerts;

    void SetUp() override {
        LoginItemService::setShared(loginItems);
        AppPrompts::setOkAlertPresenter([this](const OkAlertRequest& r) { alerts << r.message; });
        OnboardingHooks hooks;
        hooks.isTrusted = [this] { return trusted; };
        hooks.missingCapabilities = [this] {
            return trusted ? QString() : QStringLiteral("• XTest — enable it");
        };
        hooks.openHelp = [this] { calls << "help"; };
        hooks.start = [this] {
            calls << "start";
            started = true;
        };
        hooks.isStarted = [this] { return started; };
        hooks.openLauncher = [this] { calls << "launcher"; };
        hooks.terminate = [this] { calls << "terminate"; };
        OnboardingWin::shared().setHooks(hooks);
    }
    void TearDown() override {
        // The window holder is shared between tests and its hooks capture this fixture, so the
        // window has to go while the fixture still exists.
        if (QWidget* window = OnboardingWin::shared().window()) {
            started = true; // closing at the end of a test quits nothing
            window->close();
        }
        QApplication::processEvents();
        AppPrompts::resetPresenters();
        LoginItemService::setShared(nullptr);
    }
    OnboardingView* view() { return OnboardingWin::shared().view(); }
    ConfigPage* config() { return view()->configPage(); }
    void pressReturn() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Delivered straight to the view and handled before the call returns, so the result does
        // not depend on which window has the keyboard focus.
        QApplication::sendEvent(view(), &press);
    }
    void drainMainQueue() {
        // Several turns, because handling one queued event may queue another.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};

TEST_F(OnboardingFixture, FirstRunWalksFromWelcomeToConfigurationWithReturnAndNeverBack) {
    OnboardingWin::shared().show(true);
    ASSERT_TRUE(view());
    EXPECT_EQ(view()->currentPage(), 0);
    EXPECT_EQ(view()->welcomePage()->greeting(), "Welcome to " + AppIdentity::appName());
    pressReturn();
    EXPECT_EQ(view()->currentPage(), 1);
    EXPECT_TRUE(calls.isEmpty()) << "Return on the welcome page must not launch";
    // Asking for the configuration page while it is already in front changes nothing.
    view()->showConfiguration();
    EXPECT_EQ(view()->currentPage(), 1);
}

// The controls Tab can reach in the window, as QWidget's own focus walk picks them.
QList<QWidget*> tabStops(QWidget* window) {
    QList<QWidget*> stops;
    // The focus chain is a ring, so the walk ends when it is back at the window. isVisibleTo()
    // looks at the widgets between the control and the window, so the result does not depend on
    // whether the window itself is on screen.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window)) stops << w;
    return stops;
}

bool anyInside(const QList<QWidget*>& widgets, const QWidget* page) {
    // isAncestorOf() covers controls at any depth inside the page, but not the page widget itself.
    return std::any_of(widgets.begin(), widgets.end(), [page](QWidget* w) { return page->isAncestorOf(w); });
}

// Tab then Space on the welcome page could press the invisible Launch button, and the hidden
// welcome glow kept repainting; the page in the back now takes no input and paints nothing.
TEST_F(OnboardingFixture, TheHiddenPageIsOutOfTheTabOrderAndItsGlowRests) {
    OnboardingWin::shared().show(true);
    QWidget* window = OnboardingWin::shared().window();
    EXPECT_FALSE(anyInside(tabStops(window), config()));
    // Invisible to the window and not merely covered by the page in front, which is what keeps
    // Space and Tab away from it.
    EXPECT_FALSE(config()->launchButton()->isVisibleTo(window));
    EXPECT_TRUE(view()->welcomePage()->glow()->isTurning());

    view()->showConfiguration();
    // At once: the fading welcome page answers no key.
    EXPECT_FALSE(anyInside(tabStops(window), view()->welcomePage()));
    EXPECT_TRUE(config()->launchButton()->isVisibleTo(window));
    // The welcome page fades before it is hidden, so its glow is checked once that has finished,
    // while the tab order above had to be right immediately.
    ASSERT_TRUE(test::waitUntil([&] { return view()->welcomePage()->isHidden(); }));
    EXPECT_FALSE(view()->welcomePage()->glow()->isTurning());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(OnboardingFixture, ShowingAgainBringsTheVisibleWindowForwardOnItsPage) {
    OnboardingWin::shared().show(false);
    QWidget* first = OnboardingWin::shared().window();
    EXPECT_EQ(view()->currentPage(), 1);
    // Asks for the welcome page, but a visible window wins over the argument: same widget, still
    // on page 1.
    OnboardingWin::shared().show(true);
    EXPECT_EQ(OnboardingWin::shared().window(), first);
    EXPECT_EQ(view()->currentPage(), 1);
}

TEST_F(OnboardingFixture, DesktopCheckIsAskedEverySecondWhileThePageExists) {
    OnboardingWin::shared().show(true); // the welcome page in front; the configuration page polls anyway
    EXPECT_FALSE(config()->hasPermission());
    EXPECT_FALSE(config()->permissionRow()->isSymbolEnabled());
    EXPECT_EQ(config()->permissionRow()->subtitle(), "• XTest — enable it");
    trusted = true;
    // The clock stops just short of the second, so the change must not show yet; the next 0.1
    // makes it a full second and the check runs.
    clock->advance(0.9);
    EXPECT_FALSE(config()->hasPermission());
    clock->advance(0.1);
    EXPECT_TRUE(config()->hasPermission());
    EXPECT_TRUE(config()->permissionRow()->isSymbolEnabled());
    EXPECT_NE(config()->permissionRow()->subtitle(), "• XTest — enable it");
}

TEST_F(OnboardingFixture, LaunchWithoutTheDesktopCheckOnlyExplains) {
    // Set by hand so the test can show that a refused launch leaves the first run unfinished.
    settings.store().setValue(AppSettings::firstRunKey, true);
    OnboardingWin::shared().show(false);
    trusted = true;
    clock->advance(1.0); // the page shows the check mark...
    trusted = false;     // ...but the desktop lost a piece before the next tick
    // The launch asks the hook again instead of relying on the check mark from the last tick. The
    // result is one alert, no start, and a window that stays open for another try.
    pressReturn();
    drainMainQueue();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(AppSettings::appFirstRun());
    EXPECT_TRUE(OnboardingWin::shared().window());
}

TEST_F(OnboardingFixture, LaunchStartsFirstThenClosesAndOpensTheLauncher) {
    settings.store().setValue(AppSettings::firstRunKey, true);
    // Set before the window is built, so the configuration page passes the check without any tick
    // of the clock.
    trusted = true;
    OnboardingWin::shared().show(false);
    // A QPointer turns null when the widget is destroyed, which separates the two steps below: the
    // holder lets go at once, the widget itself is deleted later from the event queue.
    QPointer<QWidget> window = OnboardingWin::shared().window();
    pressReturn();
    // Starting comes before closing. The window closes with the app already started, so
    // "terminate" is missing from the list; closed first, it would have counted as giving up.
    EXPECT_EQ(calls, (QStringList{"start", "launcher"}));
    EXPECT_FALSE(AppSettings::appFirstRun());
    EXPECT_TRUE(loginItems->enabled) << "launch at login is on unless the user turned it off";
    EXPECT_EQ(OnboardingWin::shared().window(), nullptr);
    drainMainQueue();
    EXPECT_TRUE(window.isNull());
}

TEST_F(OnboardingFixture, LaunchWithTheSwitchOffRemovesTheLoginItem) {
    // On from the start, so that the launch has something to remove; with the default of false the
    // test would pass without any work done.
    loginItems->enabled = true;
    trusted = true;
    OnboardingWin::shared().show(false);
    config()->setStartupEnabled(false);
    config()->launch();
    EXPECT_FALSE(loginItems->enabled);
}

TEST_F(OnboardingFixture, ClosingBeforeTheStartQuitsAndSaysWhyButNotAfter) {
    OnboardingWin::shared().show(true);
    // Nothing has been started yet, so closing means the user gives up, and the app is asked to
    // quit.
    OnboardingWin::shared().window()->close();
    EXPECT_EQ(calls, QStringList{"terminate"});

    calls.clear();
    // The same close after the start is ordinary and calls no hook at all.
    started = true;
    OnboardingWin::shared().show(false);
    OnboardingWin::shared().window()->close();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(OnboardingFixture, AnotherWindowClosingLeavesTheHolderAlone) {
    OnboardingWin::shared().show(false);
    QWidget other;
    // The holder compares the closing widget with its own window. Without that, any other window's
    // closing would empty the holder and quit the app before the start.
    OnboardingWin::shared().windowWillClose(&other);
    EXPECT_TRUE(OnboardingWin::shared().window());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(OnboardingFixture, ChoosingAnIconStoresItAtOnceEvenWithoutFinishing) {
    OnboardingWin::shared().show(false);
    auto* tile = qobject_cast<QAbstractButton*>(config()->iconPicker()->tile("AppIcon-Tech"));
    ASSERT_TRUE(tile);
    tile->click();
    // No launch takes place in this test, so the stored name must come from the click alone; the
    // page's own selection has to agree with it.
    EXPECT_EQ(AppSettings::appIcon().assetName, "AppIcon-Tech");
    EXPECT_EQ(config()->selectedIcon().assetName, "AppIcon-Tech");
}

} // namespace
