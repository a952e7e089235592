// The loader window: never takes focus, answers ownership tests, a show right after a hide
// keeps it up, it names what the restore waits for, and Escape or a click cancels.
#include "SpaceTestSupport.h"

#include "Base/Clock.h"
#include "Base/Localization.h"
#include "Input/InputEventManager.h"
#include "Platform/Sim/SimInput.h"
#include "Space/SpaceLoaderWin.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::test;

// Drives the one shared loader window through show, hide and cancel, and the spinner view by
// itself. Hiding stops the animation at once but removes the window when the event loop runs, and
// a show in between keeps the same window; drainEvents marks that point. The tests replace the
// shared clock and the shared input source and put null back at the end, and they leave the loader
// hidden, since the first test expects to start without a window.
TEST(SpaceLoader, ShowsWithoutFocusAndHidesUnlessShownAgain) {
    auto& loader = SpaceLoaderWin::shared();
    loader.hide(true); // never shown: nothing happens
    EXPECT_EQ(loader.window(), nullptr);
    EXPECT_FALSE(SpaceLoaderWin::isOwnWindow(1234, SpaceLoaderWin::windowTitle()));

    loader.show(true);
    QWidget* window = loader.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(loader.isAnimating());
    EXPECT_EQ(window->size(), SpaceLoaderView::size);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowTransparentForInput)) << "a click cancels";
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    const auto number = std::uint64_t(window->winId());
    EXPECT_TRUE(SpaceLoaderWin::isOwnWindow(number));
    EXPECT_FALSE(SpaceLoaderWin::isOwnWindow(number + 1));
    EXPECT_TRUE(SpaceLoaderWin::isOwnWindow(number + 1, SpaceLoaderWin::windowTitle()));
    EXPECT_TRUE(SpaceLoaderWin::windowTitle().endsWith("Loader"));

    // Hide, then show before the hide completes: the window stays, animating.
    loader.hide(true);
    EXPECT_FALSE(loader.isAnimating());
    loader.show(true);
    drainEvents();
    EXPECT_EQ(loader.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(loader.isAnimating());

    loader.hide(true);
    drainEvents();
    EXPECT_EQ(loader.window(), nullptr);
    EXPECT_FALSE(SpaceLoaderWin::isOwnWindow(number));
}

TEST(SpaceLoader, TheSpinnerTurnsOnlyWhileAnimating) {
    // The phase follows the shared clock, so the test turns the spinner by advancing a manual
    // clock instead of waiting.
    auto clock = std::make_shared<ManualClock>();
    Clock::setShared(clock);
    {
        SpaceLoaderView view;
        view.setAnimating(true);
        const int start = view.phase();
        clock->advance(0.25);
        EXPECT_NE(view.phase(), start);
        // The phase must stay where it stopped although another second passes on the clock.
        view.setAnimating(false);
        const int stopped = view.phase();
        clock->advance(1.0);
        EXPECT_EQ(view.phase(), stopped);
    }
    // The view's scope has ended by now, so it does not outlive the manual clock it was reading.
    Clock::setShared(nullptr);
}

TEST(SpaceLoader, EscapeOrAClickCancelsOnlyWhileItShowsAndTheWaitIsNamed) {
    auto input = std::make_shared<sim::SimInput>();
    input->setEnforceClaims(true);
    InputEventManager::shared().setSource(input);
    auto& loader = SpaceLoaderWin::shared();
    int cancels = 0;
    // The handler refers to a local counter. It has to be cleared before the test returns, because
    // the shared loader lives on.
    loader.setCancelHandler([&cancels] { ++cancels; });
    constexpr std::uint16_t escape = 53;

    EXPECT_FALSE(input->keyDown(escape)) << "Escape belongs to the applications while no restore runs";
    loader.show(true);
    auto* view = loader.window()->findChild<SpaceLoaderView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->waitingText(), localized("space.loader.restoring"));
    loader.setWaitingFor("Text Editor");
    EXPECT_EQ(view->waitingText(), localized("space.loader.waiting").arg("Text Editor"));

    // A true result means the key was swallowed. The same key gave false before the loader was
    // shown and does so again after it is hidden.
    EXPECT_TRUE(input->keyDown(escape)) << "kept from the focused application";
    drainEvents();
    EXPECT_EQ(cancels, 1);
    const QPointF inside(20, 20);
    // A release without a press before it is enough to cancel.
    QMouseEvent release(QEvent::MouseButtonRelease, inside, view->mapToGlobal(inside), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &release);
    drainEvents();
    EXPECT_EQ(cancels, 2);

    loader.setWaitingFor({});
    loader.hide(true);
    drainEvents();
    // Draining after this key gives a late cancel the chance to arrive, so the unchanged count of
    // 2 shows that none was queued.
    EXPECT_FALSE(input->keyDown(escape));
    drainEvents();
    EXPECT_EQ(cancels, 2);
    loader.setCancelHandler({});
    InputEventManager::shared().setSource(nullptr);
}
