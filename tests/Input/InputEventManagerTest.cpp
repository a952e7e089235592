/*
 * Checks how InputEventManager keeps its listeners, derives the event mask it asks of its source,
 * dispatches events and holds claims. SimInput stands in for the desktop and ManualClock for time,
 * so throttling and hold times pass only when a test moves the clock. Typically a test adds
 * listeners that write their names to `calls`, feeds events through `input`, and compares the
 * order of names, SimInput's counters and the returned bool, which is true when the event was kept
 * from the application.
 */
#include "Input/InputEventManager.h"
#include "Base/Clock.h"
#include "Base/Debug.h"
#include "Platform/Sim/SimInput.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <memory>
#include <string>
#include <vector>

using namespace vl;
using vl::sim::SimInput;

namespace {

class InputEventManagerTest : public ::testing::Test {
protected:
    // Member initialisers run before SetUp, so the manager already exists when the manual clock is
    // installed; no event has been dispatched by then.
    void SetUp() override { Clock::setShared(clock); }
    void TearDown() override {
        // The manager goes first, while the manual clock is still installed and the `calls` vector
        // its listeners write to still exists.
        manager.reset();
        Clock::setShared(nullptr);
    }

    std::shared_ptr<MouseListener> addMouse(std::vector<MouseEventType> types, std::string name,
                                            bool swallow = false) {
        // The listener is built here and then registered, and the caller gets the same object
        // back, since removal and isEnabled work on that object. Its callback holds a plain
        // `this`, so it must not be called after the fixture is gone.
        auto listener = std::make_shared<MouseListener>(
            std::move(types),
            [this, name, swallow](MouseEventType, const InputEvent& e) -> const InputEvent* {
                calls.push_back(name);
                return swallow ? nullptr : &e;
            });
        manager->addMouseListener(listener);
        return listener;
    }
    std::shared_ptr<KeyboardListener> addKeys(std::vector<KeyboardEventType> types, std::string name,
                                              bool swallow = false) {
        // For the keyboard the manager builds the listener itself from the types and the callback,
        // and the callback receives the raw EventType instead of a listener type.
        return manager->addKeyboardListener(
            std::move(types), [this, name, swallow](EventType, const InputEvent& e) -> const InputEvent* {
                calls.push_back(name);
                return swallow ? nullptr : &e;
            });
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // `input` must stay declared before `manager`, whose initialiser passes it to the constructor.
    std::shared_ptr<SimInput> input = std::make_shared<SimInput>();
    std::unique_ptr<InputEventManager> manager = std::make_unique<InputEventManager>(input);
    std::vector<std::string> calls;
};

TEST(InputEventMasks, ListenerTypesMapToTheirEventMasks) {
    EXPECT_EQ(eventMask(MouseEventType::leftDown), 0x2u);
    EXPECT_EQ(eventMask(MouseEventType::rightUp), 0x10u);
    EXPECT_EQ(eventMask(MouseEventType::middleDown), 0x2000000u);
    EXPECT_EQ(eventMask(MouseEventType::middleUp), 0x4000000u);
    EXPECT_EQ(eventMask(MouseEventType::moved), 0x20u);
    // 0x80000C0 is bits 6, 7 and 27. Bit 7 is the right drag (0x80 on the next line), so a
    // `dragged` listener makes the tap deliver right drags even though they are classified as
    // rightDragged below.
    EXPECT_EQ(eventMask(MouseEventType::dragged), 0x80000C0u);
    EXPECT_EQ(eventMask(MouseEventType::rightDragged), 0x80u);
    EXPECT_EQ(eventMask(MouseEventType::scrolled), 0x400000u);
    // Bits 1 to 7 (0xFE), bit 22 for scrolling (0x400000) and bits 25 to 27 (0xE000000) add up to
    // this mask.
    EXPECT_EQ(eventMask(MouseEventType::all), 0xE4000FEu);
    EXPECT_EQ(eventMask(KeyboardEventType::keyDown), 0x400u);
    EXPECT_EQ(eventMask(KeyboardEventType::flagsChanged), 0x1000u);
    // 0x400 for key down and 0x1000 for changed flags leave 0x800 for key up.
    EXPECT_EQ(eventMask(KeyboardEventType::all), 0x1C00u);
    EXPECT_EQ(classifyMouseEvent(EventType::OtherMouseDragged), MouseEventType::dragged);
    EXPECT_EQ(classifyMouseEvent(EventType::RightMouseDragged), MouseEventType::rightDragged);
    EXPECT_EQ(classifyMouseEvent(EventType::OtherMouseDown), MouseEventType::middleDown);
    // A key event comes back as `moved`, so the result does not tell whether the event came from
    // the mouse at all; that has to be settled before classifying.
    EXPECT_EQ(classifyMouseEvent(EventType::KeyDown), MouseEventType::moved);
}

TEST_F(InputEventManagerTest, TapExistsOnlyWhileAnEnabledListenerDoes) {
    EXPECT_FALSE(manager->isActive());
    // With no listener no tap is wanted, so a missing one counts as healthy and the check does not
    // start it.
    EXPECT_TRUE(manager->checkHealth());
    EXPECT_FALSE(input->isRunning());

    auto keys = addKeys({KeyboardEventType::keyDown}, "k");
    EXPECT_TRUE(manager->isActive());
    EXPECT_EQ(input->mask(), 0x400u);

    // A second listener whose types are covered already does not rebuild the tap.
    auto again = addKeys({KeyboardEventType::keyDown}, "k2");
    EXPECT_EQ(input->startCount(), 1);
    // A new type changes the running tap's mask in place: no stop, so nothing in flight is lost.
    auto mouse = addMouse({MouseEventType::leftDown}, "m");
    // 0x400 for key down joined with 0x2 for left down.
    EXPECT_EQ(input->mask(), 0x402u);
    EXPECT_EQ(input->startCount(), 1);
    EXPECT_EQ(input->stopCount(), 0);

    manager->removeMouseListener(mouse);
    EXPECT_EQ(input->mask(), 0x400u);
    manager->removeKeyboardListener(keys);
    manager->removeKeyboardListener(keys); // not registered any more: no change
    // `again` still asks for key down, so the tap has to outlive the removal of `keys`.
    EXPECT_TRUE(manager->isActive());
    manager->removeKeyboardListener(again);
    EXPECT_FALSE(manager->isActive());
    EXPECT_FALSE(input->isRunning());
    EXPECT_TRUE(manager->checkHealth());
}

TEST_F(InputEventManagerTest, DisabledListenersAskForNothing) {
    auto keys = addKeys({KeyboardEventType::all}, "k");
    auto mouse = addMouse({MouseEventType::scrolled}, "m");
    EXPECT_EQ(manager->computeEventMask(), 0x400000u | 0x1C00u);
    // Writing the field alone does not reach the tap. For a mouse listener the test rebuilds the
    // index and then updates the tap; for the keyboard listener further down, updateTap() is
    // enough.
    mouse->isEnabled = false;
    manager->rebuildMouseListenerIndex();
    manager->updateTap();
    EXPECT_EQ(input->mask(), 0x1C00u);
    const int starts = input->startCount();
    manager->updateTap(); // nothing changed since
    // Compared with an earlier reading rather than a fixed number, because what matters is that an
    // update without a change starts nothing.
    EXPECT_EQ(input->startCount(), starts);
    keys->isEnabled = false;
    manager->updateTap();
    EXPECT_FALSE(manager->isActive());
}

TEST_F(InputEventManagerTest, FailedTapIsRetriedByHealthCheckAndRegistrationStillSucceeds) {
    input->setStartFails(true);
    auto keys = addKeys({KeyboardEventType::keyDown}, "k");
    // The listener stays registered although the tap could not start, which is what lets a later
    // health check bring it to life without the feature registering again.
    EXPECT_EQ(manager->keyboardListeners().size(), 1u);
    EXPECT_FALSE(manager->isActive());
    EXPECT_FALSE(manager->checkHealth());
    EXPECT_FALSE(manager->isActive());

    input->setStartFails(false); // permission granted
    // The check reports the state it found, not the one it leaves: it returns false here although
    // it has just started the tap, and true on the next call.
    EXPECT_FALSE(manager->checkHealth());
    EXPECT_TRUE(manager->isActive());
    EXPECT_TRUE(manager->checkHealth());
    input->keyDown(0);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(InputEventManagerTest, DisabledTapPassesTheNoticeAndIsRebuiltByTheHealthCheck) {
    // This listener swallows, so the result of keyDown shows whether the tap delivers: false while
    // it is disabled, true once it has been rebuilt.
    auto keys = addKeys({KeyboardEventType::all}, "k", true);
    input->disableTap(EventType::TapDisabledByTimeout);
    EXPECT_TRUE(calls.empty()); // the notice reaches no listener
    EXPECT_FALSE(input->keyDown(0));
    EXPECT_FALSE(manager->checkHealth());
    QFile log(Debug::logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Input event listener has become invalid, restarting..."));
    // One start from the registration and one from the health check.
    EXPECT_EQ(input->startCount(), 2);
    EXPECT_EQ(input->mask(), 0x1C00u);
    EXPECT_TRUE(input->keyDown(0));
    EXPECT_TRUE(manager->checkHealth());

    // Disabled again, a listener with a new type rebuilds the tap at once instead of changing it.
    input->disableTap(EventType::TapDisabledByTimeout);
    addMouse({MouseEventType::leftDown}, "m");
    EXPECT_EQ(input->startCount(), 3);
    EXPECT_TRUE(input->isEnabled());
    // The rebuilt tap asks for the old and the new types together: 0x1C00 | 0x2.
    EXPECT_EQ(input->mask(), 0x1C02u);
    EXPECT_TRUE(manager->checkHealth());
}

TEST_F(InputEventManagerTest, MovedAndScrollEventsAreSpacedButDragsAreNot) {
    addMouse({MouseEventType::moved, MouseEventType::scrolled, MouseEventType::dragged}, "m");
    struct Step {
        double at;
        EventType type;
        bool dispatched;
    };
    // The gap is measured from the last dispatched event, not the last one seen: the move at 0.30
    // passes because it is 0.30 after the one at 0.00, although a held-back move came at 0.15.
    // Scrolling keeps a time of its own, so it passes at 0.55 together with a move. Drags pass
    // twice at the same instant, and the move at 0.71 is still held back, being 0.16 after the one
    // at 0.55.
    const Step steps[] = {
        {0.00, EventType::MouseMoved, true},       {0.15, EventType::MouseMoved, false},
        {0.30, EventType::MouseMoved, true},       {0.45, EventType::MouseMoved, false},
        {0.55, EventType::MouseMoved, true},       {0.55, EventType::ScrollWheel, true},
        {0.60, EventType::ScrollWheel, false},     {0.70, EventType::ScrollWheel, true},
        {0.70, EventType::LeftMouseDragged, true}, {0.70, EventType::LeftMouseDragged, true},
        {0.71, EventType::MouseMoved, false},
    };
    const double start = clock->now();
    for (const auto& step : steps) {
        clock->setNow(start + step.at);
        calls.clear();
        input->mouse(step.type, {});
        EXPECT_EQ(calls.size(), step.dispatched ? 1u : 0u) << "at " << step.at << " type " << int(step.type);
    }
    // An event exactly one interval after the last dispatched one is dispatched.
    manager->moveDebounceInterval = 0.25;
    // This move comes 1.45 after the last dispatched one at 0.55, so it passes and starts the new
    // interval. The next one, at 2.25, falls exactly on its end; `calls` is cleared in between so
    // that it alone is counted.
    clock->setNow(start + 2.0);
    input->mouse(EventType::MouseMoved, {});
    clock->setNow(start + 2.25);
    calls.clear();
    input->mouse(EventType::MouseMoved, {});
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(InputEventManagerTest, EveryMoveListenerHearsWhatTheThrottleHoldsBackFromOthers) {
    std::vector<std::string> heard;
    auto throttled = std::make_shared<MouseListener>(std::vector{MouseEventType::moved},
                                                     [&](MouseEventType, const InputEvent& e) {
                                                         heard.push_back("throttled");
                                                         return &e;
                                                     });
    auto every = std::make_shared<MouseListener>(std::vector{MouseEventType::moved},
                                                 [&](MouseEventType, const InputEvent& e) {
                                                     heard.push_back("every");
                                                     return &e;
                                                 });
    // The exemption belongs to the listener, not the manager, so both kinds can listen for the
    // same event type side by side.
    every->receivesEveryMove = true;
    manager->addMouseListener(throttled);
    manager->addMouseListener(every);
    const double start = clock->now();
    // Both hear the move at 1.0, `every` alone those at 1.05 and 1.1, and both the one at 1.3.
    // That makes the six entries below, in order of registration where both are called.
    for (const double at : {1.0, 1.05, 1.1, 1.3}) {
        clock->setNow(start + at);
        input->mouse(EventType::MouseMoved, {});
    }
    // The throttle keeps its own rhythm for the others: 1.0 and 1.3 get through.
    EXPECT_EQ(heard,
              (std::vector<std::string>{"throttled", "every", "every", "every", "throttled", "every"}));
}

TEST_F(InputEventManagerTest, RightDragReachesOnlyRightDraggedAndAllListeners) {
    std::vector<MouseEventType> seen;
    auto dragged = std::make_shared<MouseListener>(std::vector{MouseEventType::dragged},
                                                   [&](MouseEventType t, const InputEvent& e) {
                                                       seen.push_back(t);
                                                       return &e;
                                                   });
    manager->addMouseListener(dragged);
    // The mask includes the right drag's bit 0x80, so the event does arrive; the dispatch is what
    // keeps it from this listener.
    EXPECT_EQ(input->mask(), 0x80000C0u);
    input->mouse(EventType::RightMouseDragged, {}, MouseButton::Right);
    EXPECT_TRUE(seen.empty());
    input->mouse(EventType::OtherMouseDragged, {}, MouseButton::Middle);
    input->mouse(EventType::LeftMouseDragged, {});
    EXPECT_EQ(seen, (std::vector{MouseEventType::dragged, MouseEventType::dragged}));

    addMouse({MouseEventType::rightDragged}, "right");
    addMouse({MouseEventType::all}, "all");
    input->mouse(EventType::RightMouseDragged, {}, MouseButton::Right);
    // The `dragged` listener is still registered but writes to `seen`, so it would not show up
    // here.
    EXPECT_EQ(calls, (std::vector<std::string>{"right", "all"}));
}

TEST_F(InputEventManagerTest, DoubleRegistrationCallsMouseTwiceAndKeyboardOnce) {
    // A mouse listener is entered once in the list of each of its types, and a left press walks
    // the leftDown list and then the `all` list, hence two calls. A keyboard listener is called
    // once for an event however many of its types match.
    addMouse({MouseEventType::leftDown, MouseEventType::all}, "m");
    input->mouse(EventType::LeftMouseDown, {});
    EXPECT_EQ(calls.size(), 2u);
    calls.clear();
    addKeys({KeyboardEventType::keyDown, KeyboardEventType::all}, "k");
    input->keyDown(1);
    EXPECT_EQ(calls, std::vector<std::string>{"k"});
    calls.clear();
    // Key up is not among the named types, so this call comes through `all`.
    input->keyUp(1);
    EXPECT_EQ(calls, std::vector<std::string>{"k"});
}

TEST_F(InputEventManagerTest, FirstNullSwallowsAndEndsTheDispatch) {
    addKeys({KeyboardEventType::keyDown}, "first", true);
    addKeys({KeyboardEventType::keyDown}, "second");
    addKeys({KeyboardEventType::keyUp}, "up");
    EXPECT_TRUE(input->keyDown(12, EventFlags::Command));
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    EXPECT_TRUE(input->reachedApplication().empty());
    calls.clear();
    // The swallowing listener asks for key down and does not hear the release, which therefore
    // reaches the application although its press did not.
    EXPECT_FALSE(input->keyUp(12, EventFlags::Command));
    EXPECT_EQ(calls, std::vector<std::string>{"up"});
    EXPECT_EQ(input->reachedApplication().size(), 1u);

    // Mouse: type list first, then the all list; order of registration within each.
    calls.clear();
    addMouse({MouseEventType::all}, "all", true);
    addMouse({MouseEventType::leftDown}, "left");
    EXPECT_TRUE(input->mouse(EventType::LeftMouseDown, {}));
    // `all` was registered first and still comes second. The event counts as swallowed because its
    // turn does come, `left` having passed the event on.
    EXPECT_EQ(calls, (std::vector<std::string>{"left", "all"}));
}

TEST_F(InputEventManagerTest, ListenerRemovedDuringDispatchIsNotCalledAgain) {
    // Declared ahead of the callbacks because the remover captures it by reference and runs when
    // it has been filled in.
    std::shared_ptr<KeyboardListener> second;
    auto destroyed = std::make_shared<bool>(false);
    addKeys({KeyboardEventType::keyDown}, "first");
    auto remover =
        manager->addKeyboardListener({KeyboardEventType::keyDown}, [&](EventType, const InputEvent& e) {
            // The remover stands between `first` and `second`, so this happens in the middle of a
            // dispatch that would have come to `second` next. The manager's reference and the
            // test's own are both dropped.
            manager->removeKeyboardListener(second);
            second.reset(); // the feature lets go of it
            return &e;
        });
    {
        struct Probe {
            std::shared_ptr<bool> destroyed;
            ~Probe() { *destroyed = true; }
        };
        auto probe = std::make_shared<Probe>(Probe{destroyed});
        second = manager->addKeyboardListener(
            {KeyboardEventType::keyDown}, [&, probe](EventType, const InputEvent& e) {
                calls.push_back(*probe->destroyed ? "called after destruction" : "second");
                return &e;
            });
    }
    input->keyDown(0);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    EXPECT_TRUE(*destroyed);

    // A mouse listener removed by an earlier one in the same dispatch is skipped too.
    calls.clear();
    std::shared_ptr<MouseListener> victim;
    // Listening for the exact type puts `killer` ahead of `victim`, which is in the `all` list and
    // so comes later in the same dispatch.
    auto killer = std::make_shared<MouseListener>(std::vector{MouseEventType::leftDown},
                                                  [&](MouseEventType, const InputEvent& e) {
                                                      manager->removeMouseListener(victim);
                                                      return &e;
                                                  });
    manager->addMouseListener(killer);
    victim = addMouse({MouseEventType::all}, "victim");
    input->mouse(EventType::LeftMouseDown, {});
    EXPECT_TRUE(calls.empty());
    // A second press shows that the removal lasts. `killer` asks for it again with a listener that
    // is no longer registered, which changes nothing.
    input->mouse(EventType::LeftMouseDown, {});
    EXPECT_TRUE(calls.empty());
}

TEST_F(InputEventManagerTest, TapChangesAskedForInsideACallbackWaitUntilTheDispatchEnds) {
    std::shared_ptr<KeyboardListener> self;
    bool runningDuringCallback = false;
    int startsDuringCallback = 0;
    self = manager->addKeyboardListener({KeyboardEventType::keyDown}, [&](EventType, const InputEvent& e) {
        manager->removeKeyboardListener(self); // last listener: would stop the tap
        // Read inside the callback and checked afterwards, because by the time keyDown returns the
        // postponed change has been made and the state in between can no longer be seen.
        runningDuringCallback = input->isRunning();
        addMouse({MouseEventType::moved}, "later");
        startsDuringCallback = input->startCount();
        return &e;
    });
    EXPECT_FALSE(input->keyDown(3));
    EXPECT_TRUE(runningDuringCallback);
    EXPECT_EQ(startsDuringCallback, 1);
    // Afterwards the tap follows the new registrations.
    EXPECT_TRUE(manager->isActive());
    // 0x20 is `moved` alone: the key down bit went with the listener that removed itself.
    EXPECT_EQ(input->mask(), 0x20u);
    EXPECT_EQ(input->startCount(), 1); // the mask changed in place; the tap never stopped
    // The listener added inside the callback is called from the next event on.
    input->mouse(EventType::MouseMoved, {});
    EXPECT_EQ(calls, std::vector<std::string>{"later"});
}

TEST_F(InputEventManagerTest, SourceReplacedInsideACallbackOutlivesTheDispatch) {
    auto replacement = std::make_shared<SimInput>();
    // A weak pointer watches the old source without keeping it alive.
    std::weak_ptr<SimInput> old = input;
    bool aliveInCallback = false;
    addKeys({KeyboardEventType::keyDown}, "first");
    manager->addKeyboardListener({KeyboardEventType::keyDown}, [&](EventType, const InputEvent& e) {
        manager->setSource(replacement);
        // With the fixture's reference gone too, the old source lives on only if the manager keeps
        // it while its keyDown is still on the call stack. Destroying it here would return into a
        // dead object.
        input.reset();
        aliveInCallback = !old.expired();
        return &e;
    });
    addKeys({KeyboardEventType::keyDown}, "last");
    // Taken beforehand because the callback empties `input` while this call is running.
    SimInput* delivering = input.get(); // only the manager and the fixture hold it
    delivering->keyDown(0);
    EXPECT_TRUE(aliveInCallback);
    EXPECT_FALSE(old.expired()); // released once the event is over
    // The old source is let go from the Qt loop, not at the end of the dispatch, so the loop has
    // to run once before the pointer expires.
    QCoreApplication::processEvents();
    EXPECT_TRUE(old.expired());
    // `last` is called as well: replacing the source does not cut short the dispatch in progress.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "last"}));
    EXPECT_TRUE(replacement->isRunning());
    EXPECT_EQ(replacement->mask(), 0x400u);
}

TEST_F(InputEventManagerTest, RemoveAllListenersStopsTheTap) {
    addKeys({KeyboardEventType::all}, "k");
    addMouse({MouseEventType::all}, "m");
    manager->removeAllListeners();
    EXPECT_FALSE(manager->isActive());
    EXPECT_FALSE(input->isRunning());
    // The stopped tap delivers nothing, so the events go to the application and no listener is
    // called.
    EXPECT_FALSE(input->keyDown(0));
    EXPECT_FALSE(input->mouse(EventType::LeftMouseDown, {}));
    EXPECT_TRUE(calls.empty());
}

TEST_F(InputEventManagerTest, ClaimsAreCountedAndReleasedAndReportHeldCombinations) {
    const KeyCombination commandSpace{49, EventFlags::Command};
    {
        InputClaim a = manager->claimKey(commandSpace);
        // This combination differs by the AlphaShift flag alone and counts as the same claim, so
        // the count for commandSpace becomes 2.
        InputClaim b = manager->claimKey({49, EventFlags::Command | EventFlags::AlphaShift});
        EXPECT_TRUE(a.isAvailable());
        EXPECT_EQ(input->keyClaimCount(commandSpace), 2);
        // The moved-from claim must give up its share: if both objects released it, the count
        // would fall too early. Moving leaves it at 2, and the end of the scope brings it to 0.
        InputClaim moved = std::move(a);
        EXPECT_EQ(input->keyClaimCount(commandSpace), 2);
        InputClaim right = manager->claimRightButton();
        EXPECT_EQ(input->rightButtonClaimCount(), 1);
    }
    EXPECT_EQ(input->keyClaimCount(commandSpace), 0);
    EXPECT_EQ(input->rightButtonClaimCount(), 0);

    input->setHeldElsewhere(commandSpace, true);
    InputClaim held = manager->claimKey(commandSpace);
    EXPECT_FALSE(held.isAvailable());
    input->setHeldElsewhere(commandSpace, false);
    // The same claim object changes its answer once the combination is free, so its holder need
    // not claim again.
    EXPECT_TRUE(held.isAvailable());
}

TEST_F(InputEventManagerTest, OnlyClaimedEventsCanBeKeptFromTheApplicationWhenEnforced) {
    input->setEnforceClaims(true);
    addKeys({KeyboardEventType::keyDown}, "k", true);
    // The listener swallows, yet with enforcement on the key still goes to the application,
    // because nothing has claimed it. The claim on the next line changes the result, with the same
    // listener in place.
    EXPECT_FALSE(input->keyDown(49, EventFlags::Command));
    InputClaim claim = manager->claimKey({49, EventFlags::Command});
    EXPECT_TRUE(input->keyDown(49, EventFlags::Command));
    // A claim covers its combination with more modifiers held, not with fewer or others.
    EXPECT_TRUE(input->keyDown(49, EventFlags::Command | EventFlags::Shift));
    EXPECT_FALSE(input->keyDown(49, EventFlags::Option));
    EXPECT_FALSE(input->keyDown(50, EventFlags::Command));
}

TEST_F(InputEventManagerTest, PostedEventsAreRecordedAndComeBackMarked) {
    std::vector<bool> synthetic;
    manager->addKeyboardListener({KeyboardEventType::all}, [&](EventType, const InputEvent& e) {
        synthetic.push_back(e.synthetic);
        return &e;
    });
    InputEvent w;
    w.type = EventType::KeyDown;
    w.keyCode = 13;
    w.flags = EventFlags::Command;
    // The test leaves `synthetic` unset; the mark is added on the way back to the listeners, so
    // they can tell a posted key from the one pressed on the next line.
    input->post(w);
    input->keyDown(13);
    // Fatal on purpose, since the next line reads the first element. The key pressed by hand is
    // not among the posted events, hence one entry.
    ASSERT_EQ(input->postedEvents().size(), 1u);
    EXPECT_EQ(input->postedEvents()[0].keyCode, 13);
    EXPECT_EQ(synthetic, (std::vector<bool>{true, false}));
}

// Input the desktop made before a listener was added goes to the listeners there were then: the
// click that opened a window, read late, must not reach the listener that window adds.
TEST_F(InputEventManagerTest, AListenerAddedLaterHearsNoInputMadeBeforeIt) {
    addMouse({MouseEventType::leftDown}, "earlier");
    addKeys({KeyboardEventType::keyDown}, "earlier keys");
    InputEvent click;
    click.type = EventType::LeftMouseDown;
    // Queued rather than dispatched, like input the desktop has made but the program has not read
    // yet.
    input->injectLater(click);
    InputEvent key;
    key.type = EventType::KeyDown;
    key.keyCode = 13;
    input->injectLater(key);

    addMouse({MouseEventType::leftDown}, "added");
    // Registration itself emptied the queue, and `added` is missing from the calls below, so the
    // waiting input was dispatched before the new listener joined.
    EXPECT_EQ(input->pendingCount(), 0u);
    EXPECT_EQ(calls, (std::vector<std::string>{"earlier", "earlier keys"}));

    // Adding a keyboard listener catches up the same way, and later input reaches everyone.
    input->injectLater(key);
    addKeys({KeyboardEventType::keyDown}, "added keys");
    input->mouse(EventType::LeftMouseDown, {1, 1});
    input->keyDown(13);
    // The third entry is the queued key, dispatched while `added keys` was being registered. The
    // click then reaches `earlier` and `added`, and the last key both keyboard listeners.
    EXPECT_EQ(calls, (std::vector<std::string>{"earlier", "earlier keys", "earlier keys", "earlier", "added",
                                               "earlier keys", "added keys"}));
}

TEST_F(InputEventManagerTest, EventsOutsideTheDomainPassUntouched) {
    addKeys({KeyboardEventType::all}, "k", true);
    addMouse({MouseEventType::all}, "m", true);
    InputEvent e;
    // The numbers 9 and 28 have no bit in either `all` mask, so even these two swallowing
    // listeners have no say over such events.
    for (EventType type :
         {EventType::TapDisabledByTimeout, EventType::TapDisabledByUserInput, EventType(9), EventType(28)}) {
        e.type = type;
        // Comparing addresses shows that the very same event object is handed back, neither a copy
        // nor null.
        EXPECT_EQ(manager->handleEvent(type, e), &e);
    }
    EXPECT_TRUE(calls.empty());
}

} // namespace

TEST_F(InputEventManagerTest, ASwallowedRightPressIsHeldUntilAStrokeOrAClickDecides) {
    input->setEnforceClaims(true);
    // Claims are enforced, so without this claim the right press could not be kept back at all.
    InputClaim claim = manager->claimRightButton();
    std::vector<bool> passedOn; // what each drag and release says of its press
    auto listener = std::make_shared<MouseListener>(
        std::vector{MouseEventType::rightDown, MouseEventType::rightDragged, MouseEventType::rightUp},
        [&](MouseEventType type, const InputEvent& e) -> const InputEvent* {
            if (type != MouseEventType::rightDown) passedOn.push_back(e.rightPressPassedOn);
            // Everything is swallowed, so a press or release that still reaches the application
            // was sent on by the held-press logic and not by this listener.
            return nullptr;
        });
    manager->addMouseListener(listener);
    const auto reached = [&](EventType type) {
        return std::count_if(input->reachedApplication().begin(), input->reachedApplication().end(),
                             [type](const InputEvent& e) { return e.type == type; });
    };
    struct Case {
        const char* name;
        std::vector<std::pair<EventType, QPointF>> events; // after a press at (100, 100)
        double holdBeforeFirst;
        std::vector<bool> passedOn;
        long pressesReached;
    };
    // The distance from the press decides. (102, 101) is about 2.2 away and stays a click: its
    // drag reports false, as nothing is decided yet, and its release true. (104, 103) is exactly 5
    // away and makes a stroke, so the press never goes on. In the last case 0.3 seconds pass
    // first, so even a drag of 30 pixels comes too late to be a stroke and the press is handed
    // over.
    const Case cases[] = {
        {"a click: the press goes on at the release", {{EventType::RightMouseUp, {100, 100}}}, 0, {true}, 1},
        {"a small wobble is still a click",
         {{EventType::RightMouseDragged, {102, 101}}, {EventType::RightMouseUp, {102, 101}}},
         0,
         {false, true},
         1},
        {"a stroke keeps the press",
         {{EventType::RightMouseDragged, {104, 103}}, {EventType::RightMouseUp, {130, 100}}},
         0,
         {false, false},
         0},
        {"held still: the press goes on at the next drag",
         {{EventType::RightMouseDragged, {130, 100}}, {EventType::RightMouseUp, {130, 100}}},
         0.3,
         {true, true},
         1},
    };
    for (const Case& c : cases) {
        // SimInput's records and `passedOn` carry over between cases and would add up if they were
        // not cleared.
        input->clearRecords();
        passedOn.clear();
        // The press is kept back at first in all four cases, the click included, because its fate
        // is not known yet.
        EXPECT_TRUE(input->mouse(EventType::RightMouseDown, {100, 100}, MouseButton::Right)) << c.name;
        // Moving the clock triggers nothing by itself; the hold is noticed when the next event is
        // handled.
        clock->advance(c.holdBeforeFirst);
        for (const auto& [type, at] : c.events)
            input->mouse(type, at, MouseButton::Right);
        EXPECT_EQ(passedOn, c.passedOn) << c.name;
        EXPECT_EQ(reached(EventType::RightMouseDown), c.pressesReached) << c.name;
        // The release follows its press: to the application exactly when the press went there.
        EXPECT_EQ(reached(EventType::RightMouseUp), c.pressesReached) << c.name;
    }
}

TEST_F(InputEventManagerTest, AShortcutHeldByAnotherProgramIsLoggedOnceByItsKeyNames) {
    const KeyCombination altTab{48, EventFlags::Option};
    input->setHeldElsewhere(altTab, true);
    // Both claims stay alive together, so the single log line does not depend on the first having
    // been released.
    const auto first = manager->claimKey(altTab);
    const auto second = manager->claimKey(altTab);
    EXPECT_FALSE(first.isAvailable());
    EXPECT_FALSE(second.isAvailable());

    QFile log(Debug::logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The whole log file is searched, so the count holds as long as nothing else in this run has
    // logged the same shortcut.
    EXPECT_EQ(text.count("Shortcut Alt + Tab is held by another program"), 1) << text.toStdString();
    EXPECT_FALSE(text.contains("0x80000"));
}

// While the desktop lacks a piece the tools need (a window manager restarting), no listener
// sees an event, one that would swallow included: each goes on to the applications.
TEST_F(InputEventManagerTest, WhilePausedNoListenerSeesAnEventAndEachGoesOn) {
    addKeys({KeyboardEventType::keyDown}, "swallower", /*swallow=*/true);
    manager->setPaused(true);
    // The same swallowing listener keeps this key back as soon as the pause ends, which shows that
    // pausing leaves registrations as they were.
    EXPECT_FALSE(input->keyDown(0)) << "a paused manager swallowed the key";
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(manager->isActive()) << "the tap stays, to go on without a new start";
    manager->setPaused(false);
    EXPECT_TRUE(input->keyDown(0));
    EXPECT_EQ(calls, (std::vector<std::string>{"swallower"}));
}
