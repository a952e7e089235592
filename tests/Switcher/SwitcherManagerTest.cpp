/*
 * These tests drive the window switcher from simulated key events to the window that ends up
 * active. Key and modifier events enter through the simulated input, pass the event manager and
 * reach the monitor, which opens, moves and finishes the shared manager. The manager in turn calls
 * the loader and panel functions the fixture installs, so a test sees loads, panel calls and
 * activations directly. Work is partly queued on the main loop and partly driven by a manual
 * clock, so a test drains the queue or advances the clock before it checks the outcome. The
 * manager outlives each test, so the fixture has to undo whatever it installed there.
 */
#include "Switcher/SwitcherManager.h"

#include "Base/Clock.h"
#include "Base/MainQueue.h"
#include "Input/InputEventManager.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimInput.h"
#include "Switcher/SwitcherMonitor.h"
#include "Switcher/SwitcherWindowUtil.h"
#include "support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace vl;

namespace {

// alt and shift are flag masks that can be combined with |, while altKey and shiftKey are key
// codes. A modifier event carries both: the key that changed and the flags held afterwards. Alt
// going down is (altKey, alt), and its release is (altKey, 0).
constexpr std::uint64_t alt = 0x80000, shift = 0x20000;
constexpr std::uint16_t tab = 48, altKey = 58, shiftKey = 56;

// The switcher on the simulated desktop: four windows, a loader whose results the test hands
// over when it wants, and a panel that only records what it is asked.
struct SwitcherFixture : ::testing::Test {
    // Declaration order matters here: members are built from top to bottom and destroyed in
    // reverse. The scoped settings and clock are therefore in place before the event manager and
    // monitor exist and go away after them, and input exists before events takes it.
    test::ScopedSettings settings;
    test::ScopedManualClock clock;
    std::shared_ptr<sim::SimDesktop> desktop = std::make_shared<sim::SimDesktop>();
    std::shared_ptr<sim::SimInput> input = std::make_shared<sim::SimInput>();
    InputEventManager events{input};
    SwitcherMonitor monitor{events};
    SwitcherManager& manager = SwitcherManager::shared();
    // One entry for each load the manager has started and not yet been answered, oldest first. The
    // tests read its size as the number of loads running.
    std::vector<SwitcherManager::Deliver> pending;
    bool shown = false;
    QStringList panelCalls;
    QStringList notices;
    std::vector<WindowNumber> numbers;

    void SetUp() override {
        WindowSystem::setShared(desktop);
        desktop->addScreen({0, 0, 1440, 900}, {0, 25, 1440, 875});
        // Window i belongs to pid 100 + i and its number is numbers[i]. list() relies on the same
        // pairing.
        for (int i = 0; i < 4; ++i) {
            desktop->addApp({100 + i,
                             QString("app%1").arg(i),
                             QString("App %1").arg(i),
                             {},
                             RunningApp::Policy::Regular});
            sim::SimWindow w;
            w.pid = 100 + i;
            w.title = QString("Window %1").arg(i);
            w.frame = QRectF(100 + 50 * i, 100, 400, 300);
            numbers.push_back(desktop->addWindow(w));
        }
        // The loader only stores the callback, so a load stays unfinished until the test calls
        // deliver(). That makes it possible to put a release, a hide or a desktop change in the
        // middle of one.
        manager.setLoader(
            [this](bool, SwitcherManager::Deliver deliver) { pending.push_back(std::move(deliver)); });
        // The four functions are, in order: whether the panel is up, show, hide, and the panel's
        // frame on the screen. The fixed frame starts at (100, 100), which the hover test counts
        // on.
        manager.setPanel({
            [this] { return shown; },
            [this](bool mouseMode, std::optional<QPointF>, std::optional<QString>) {
                shown = true;
                panelCalls << (mouseMode ? "show(mouse)" : "show");
            },
            [this](std::function<void()> done) {
                // The flag is cleared before done runs, so whatever the manager does in done
                // already finds the panel closed. done may be empty, hence the check.
                shown = false;
                panelCalls << "hide";
                if (done) done();
            },
            [] { return std::optional<QRectF>(QRectF(100, 100, 316, 300)); },
        });
        // The shortcut and the notice handler are set before start(), because starting claims the
        // shortcut and may report at once that it is held elsewhere.
        settings.store().setValue("switcherShortcutKey", QVariant::fromValue<quint64>(tab));
        settings.store().setValue("switcherShortcutFlags", QVariant::fromValue<quint64>(alt));
        monitor.setHeldNotice([this](const QString& message) { notices << message; });
        monitor.start();
    }
    // The manager is shared by the whole process and its loader and panel functions capture this
    // fixture, so they must be cleared before the fixture is destroyed. The monitor stops first so
    // that no key reaches the manager any more, and hide() runs while the fixture's panel is still
    // installed.
    void TearDown() override {
        monitor.stop();
        manager.hide();
        manager.setLoader({});
        manager.setPanel({});
        WindowSystem::setShared(nullptr);
    }
    // The list front to back, as the window system would give it.
    std::vector<SwitcherWindowInfo> list(int count) const {
        // Rows run from the highest window to the lowest: with four windows, row 0 is numbers[3]
        // and row 1 is numbers[2]. The order is fixed and ignores the desktop's real focus, so
        // tests focus numbers[3] first when the two have to agree. list(3) leaves numbers[3] out
        // and starts at numbers[2].
        std::vector<SwitcherWindowInfo> items;
        for (int i = count - 1; i >= 0; --i) {
            SwitcherWindowInfo item;
            item.id = numbers[std::size_t(i)];
            item.ownerPID = 100 + i;
            item.ownerName = QString("App %1").arg(i);
            item.name = QString("Window %1").arg(i);
            item.element = numbers[std::size_t(i)];
            items.push_back(item);
        }
        return items;
    }
    // Answers the oldest running load. A failed ASSERT here returns from this helper only; the
    // calling test goes on.
    void deliver(int count = 4) {
        ASSERT_FALSE(pending.empty());
        // The callback is taken out of pending before it is called, because the manager may start
        // another load from inside it, which appends to the same vector.
        auto next = std::move(pending.front());
        pending.erase(pending.begin());
        next(list(count));
    }
    static void drain() {
        // Several passes, since handling one queued event can queue another.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // Sends the key going down and returns true when the switcher swallowed it. It does not press
    // the modifier: the test sends that event itself beforehand.
    bool press(std::uint64_t flags = alt) { return input->keyDown(tab, flags); }
    void releaseAlt() {
        input->flagsChanged(altKey, 0);
        drain();
    }
};

TEST_F(SwitcherFixture, ShortcutOpensMovesAndReleaseActivatesTheSelection) {
    // Puts the desktop in the order list() reports, with numbers[3] in front.
    desktop->focus(numbers[3]);
    input->flagsChanged(altKey, alt);
    EXPECT_TRUE(press()) << "the shortcut's key is swallowed";
    deliver();
    EXPECT_TRUE(shown);
    EXPECT_EQ(manager.selectedIndex(), 1) << "the window that was in front before";
    press();
    press();
    press();
    EXPECT_EQ(manager.selectedIndex(), 0) << "1, 2, 3, then around to 0";
    // Moves from row 0 to row 1, so the release activates numbers[2].
    press();
    releaseAlt();
    EXPECT_FALSE(shown);
    EXPECT_EQ(desktop->activeWindow(), numbers[2]);
}

TEST_F(SwitcherFixture, SequencesOfModifierChanges) {
    struct Case {
        const char* name;
        std::function<void(SwitcherFixture&)> steps;
        bool shownAfter;
        std::optional<int> activated; // index into the fixture's windows
    };
    const Case cases[] = {
        {"shift with the shortcut still counts and moves forward",
         [](SwitcherFixture& f) {
             f.input->flagsChanged(altKey, alt);
             f.press();
             f.deliver();
             f.input->flagsChanged(shiftKey, alt | shift);
             f.press(alt | shift);
             f.releaseAlt();
         },
         false, 2},
        {"a release before the list arrives finishes when it comes",
         [](SwitcherFixture& f) {
             f.input->flagsChanged(altKey, alt);
             f.press();
             f.releaseAlt();
             EXPECT_TRUE(f.manager.pendingFinish());
             f.deliver();
         },
         false, 1},
        {"a shift tap closes a panel the mouse opened to switch, without activating",
         [](SwitcherFixture& f) {
             SwitcherManager::Opening drag;
             drag.mouseMode = true;
             f.manager.open(drag);
             f.deliver();
             f.input->flagsChanged(shiftKey, shift);
             f.input->flagsChanged(shiftKey, 0);
             f.drain();
         },
         false, std::nullopt},
        {"a panel the mouse opened to pick from stays",
         [](SwitcherFixture& f) {
             SwitcherManager::Opening pick;
             pick.mouseMode = true;
             pick.isSelectMode = true;
             f.manager.open(pick);
             f.deliver();
             f.input->flagsChanged(shiftKey, shift);
             f.input->flagsChanged(shiftKey, 0);
             f.drain();
         },
         true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same front window, whatever the previous one activated.
        desktop->focus(numbers[3]);
        drain(); // reported before the keys: a list read after them holds it
        const WindowNumber before = desktop->activeWindow();
        c.steps(*this);
        EXPECT_EQ(shown, c.shownAfter);
        // activated is a row of the delivered list, which runs opposite to numbers. In the first
        // case the opening selects row 1 and the second press row 2, so numbers[3 - 2], that is
        // numbers[1], must be active.
        if (c.activated)
            EXPECT_EQ(desktop->activeWindow(), numbers[std::size_t(3 - *c.activated)]);
        else
            EXPECT_EQ(desktop->activeWindow(), before);
        // A case may leave its panel open, as the last one does, or a load unanswered. Both are
        // cleared so that the next case's deliver() answers its own load.
        manager.hide();
        pending.clear();
        drain();
    }
}

// The windows are read when the shortcut's modifier goes down, so Tab shows them at once; a
// list the desktop changed since is read again.
TEST_F(SwitcherFixture, TheListReadWhenAltWentDownIsShownAtTabWhileItHolds) {
    struct Case {
        const char* name;
        std::function<void(SwitcherFixture&)> betweenAltAndTab;
        std::size_t readsRunningAfterTab; // the one begun with Alt, or one begun at Tab
    };
    const Case cases[] = {
        {"read and nothing changed", [](SwitcherFixture& f) { f.deliver(); }, 0},
        {"still being read: Tab waits for it, no second read", [](SwitcherFixture&) {}, 1},
        {"a window came to the front after the read",
         [](SwitcherFixture& f) {
             f.deliver();
             // The drain that follows matters: the desktop's report has to arrive before Tab, or
             // the list would still count as current.
             f.desktop->focus(f.numbers[0]);
             f.drain();
         },
         1},
        {"read long before Tab, nothing changed since",
         [](SwitcherFixture& f) {
             f.deliver();
             f.clock->advance(60);
         },
         0},
        {"a window was retitled after the read",
         [](SwitcherFixture& f) {
             f.deliver();
             f.desktop->retitle(f.numbers[2], "Renamed");
             f.drain();
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case ended by activating numbers[2], so this focus is itself a change and
        // makes the list stale. That is why Alt going down starts exactly one read in every case.
        desktop->focus(numbers[3]);
        drain(); // the desktop's reports of the set-up are in
        input->flagsChanged(altKey, alt);
        ASSERT_EQ(pending.size(), 1u) << "read as Alt went down";
        c.betweenAltAndTab(*this);
        press();
        ASSERT_EQ(pending.size(), c.readsRunningAfterTab);
        // With no read running, the panel must already be showing the list delivered before Tab.
        // Otherwise the read still running is answered now.
        if (!pending.empty()) deliver();
        drain();
        EXPECT_TRUE(shown);
        EXPECT_EQ(manager.windows().size(), 4u);
        EXPECT_TRUE(pending.empty());
        releaseAlt();
        EXPECT_FALSE(shown);
    }

    // Changed while it was being read, the list is read again before it shows.
    drain();
    // The change comes after Tab, while the panel is waiting for the list. The first result must
    // be dropped and a new load started from within its delivery. The second answer has three
    // windows instead of four, so the final count tells which list was shown.
    input->flagsChanged(altKey, alt);
    press();
    desktop->focus(numbers[1]);
    drain();
    deliver(); // the read that began with Alt
    EXPECT_FALSE(shown);
    ASSERT_EQ(pending.size(), 1u) << "read again";
    deliver(3);
    EXPECT_TRUE(shown);
    EXPECT_EQ(manager.windows().size(), 3u) << "the list read after the change";
    releaseAlt();
}

// With the switcher on Super+Tab, the double taps of Super that open the launcher read no
// windows while none changed; after a change one press reads them, and an opening shows the
// windows as they are now.
TEST_F(SwitcherFixture, TheModifierReadsTheWindowsAheadOnlyAfterTheyChanged) {
    constexpr std::uint64_t super = EventFlags::Command;
    constexpr std::uint16_t superKey = ModifierKey::Command;
    // Changing the stored flags is followed by refreshClaim(), so that the monitor works with the
    // new shortcut.
    settings.store().setValue("switcherShortcutFlags", QVariant::fromValue<quint64>(super));
    monitor.refreshClaim();
    int reads = 0;
    // This loader reads the simulated desktop for real. The list is taken when the load starts but
    // handed over through the main queue, so it arrives at the next drain, as a snapshot of the
    // moment of reading.
    manager.setLoader([&reads](bool sortByWindowOrder, SwitcherManager::Deliver deliver) {
        ++reads;
        MainQueue::async([list = SwitcherWindowUtil::otherWindows(sortByWindowOrder),
                          deliver = std::move(deliver)]() mutable { deliver(std::move(list)); });
    });
    // Draining after each event lets the first tap's read finish before the second tap, so a
    // second read could only come from the list being thought stale.
    const auto doubleTap = [&] {
        for (int tap = 0; tap < 2; ++tap) {
            input->flagsChanged(superKey, super);
            drain();
            input->flagsChanged(superKey, 0);
            drain();
        }
    };
    // Reduces a list to id, title and minimized state. The rows keep their order, so a different
    // window in front also makes two lists unequal.
    const auto shownNow = [](const std::vector<SwitcherWindowInfo>& list) {
        QStringList rows;
        for (const auto& entry : list)
            rows << QString("%1 %2%3").arg(entry.id).arg(entry.name, entry.isMinimized ? " (minimized)" : "");
        return rows;
    };
    drain(); // the desktop's reports of the set-up are in
    doubleTap();
    ASSERT_EQ(reads, 1) << "nothing was read before";

    struct Case {
        const char* name;
        std::function<void()> change;
        int reads;
    };
    // The cases share one desktop and their changes add up: numbers[3] no longer exists once the
    // case that closes it has run. The number is the reads expected from the double tap after the
    // change.
    const Case cases[] = {
        {"nothing changed", [] {}, 0},
        {"nothing changed for a minute", [&] { clock->advance(60); }, 0},
        {"a window came to the front", [&] { desktop->focus(numbers[0]); }, 1},
        {"a window was retitled", [&] { desktop->retitle(numbers[1], "Renamed"); }, 1},
        {"a window was minimized", [&] { desktop->setMinimized(numbers[2], true); }, 1},
        {"a window was moved",
         [&] {
             desktop->moveByUser(numbers[1], {300, 300, 400, 300});
         },
         1},
        {"a window opened",
         [&] {
             sim::SimWindow w;
             w.pid = 101;
             w.title = "Another";
             desktop->addWindow(w);
         },
         1},
        {"a window closed", [&] { desktop->removeWindow(numbers[3]); }, 1},
        {"a window of ours opened in front",
         [&] {
             sim::SimWindow w;
             // Our own window takes the front and yet must cost no read. The comparison below then
             // holds only if otherWindows() leaves it out.
             w.pid = desktop->ownPid();
             w.title = "Ours";
             desktop->focus(desktop->addWindow(w));
         },
         0},
        {"the desktop was switched", [&] { desktop->switchDesktop(1); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        drain();
        // Reset only after the change has been reported, so that just the reads caused by the taps
        // and the opening are counted.
        reads = 0;
        doubleTap();
        EXPECT_EQ(reads, c.reads);
        input->flagsChanged(superKey, super);
        press(super);
        drain();
        ASSERT_TRUE(shown);
        // The count has not grown since the double tap, so the opening itself read nothing.
        EXPECT_EQ(reads, c.reads) << "the opening shows the list read ahead";
        EXPECT_EQ(shownNow(manager.windows()), shownNow(SwitcherWindowUtil::otherWindows(true)));
        manager.hide(); // not finished: activating a window would change them
        input->flagsChanged(superKey, 0);
        drain();
    }
}

TEST_F(SwitcherFixture, HoverBeatsTheKeyboardSelection) {
    input->flagsChanged(altKey, alt);
    press();
    deliver();
    manager.setItemFrames(
        {{0, QRectF(8, 8, 300, 58)}, {1, QRectF(8, 66, 300, 58)}, {2, QRectF(8, 124, 300, 58)}});
    // The item frames are relative to the panel, the pointer to the screen. (150, 230) less the
    // panel's corner (100, 100) is (50, 130), which lies in the row from 124 to 182. Taken as it
    // stands, the point would miss all three rows.
    manager.hoverItem(QPointF(100 + 50, 100 + 130)); // over the third row
    EXPECT_EQ(manager.hoveredIndex(), 2);
    releaseAlt();
    // Row 2 is numbers[1]. The keyboard's selection, row 1, would have activated numbers[2].
    EXPECT_EQ(desktop->activeWindow(), numbers[1]);
}

TEST_F(SwitcherFixture, AHiddenLoadsResultIsDroppedAndAPressDuringALoadStartsNoSecond) {
    input->flagsChanged(altKey, alt);
    press();
    press();
    EXPECT_EQ(pending.size(), 1u) << "no second load while one runs";
    // Hiding cannot take back a load already running, so its callback still comes and must neither
    // open the panel nor leave the manager loading.
    manager.hide();
    deliver();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(manager.isLoading());
    // filter() matches parts of strings, so this rules out both "show" and "show(mouse)".
    EXPECT_TRUE(panelCalls.filter("show").isEmpty());
}

TEST_F(SwitcherFixture, SafetyTimerFinishesWhenTheReleaseWasLost) {
    input->flagsChanged(altKey, alt);
    press();
    deliver();
    // Only the state the input reports changes; no event is sent. The timer is thus the one way
    // the switcher can learn of the release.
    input->setHeldModifierFlags(0); // the key went up, its event never came
    clock->advance(0.1);
    drain();
    EXPECT_FALSE(shown);
    EXPECT_EQ(desktop->activeWindow(), numbers[2]);
    EXPECT_FALSE(monitor.safetyTimerRunning());
}

TEST_F(SwitcherFixture, AReleaseTheSafetyTimerReadFirstStillActivatesWhenItsLateEventComes) {
    desktop->focus(numbers[3]);
    drain(); // reported before the keys: a list read after them holds it
    input->flagsChanged(altKey, alt);
    press();
    // Alt is up in the keymap before its event is handled; the timer fires mid-load.
    input->setHeldModifierFlags(0);
    clock->advance(0.1);
    drain();
    // No list has arrived, so there is nothing to activate yet: the finish is remembered and
    // carried out when the load is answered.
    EXPECT_TRUE(manager.pendingFinish());
    input->flagsChanged(altKey, 0); // the late release event
    drain();
    EXPECT_TRUE(manager.pendingFinish()) << "the late event must not cancel the finish";
    deliver();
    drain();
    EXPECT_FALSE(shown);
    EXPECT_EQ(desktop->activeWindow(), numbers[2]);
}

TEST_F(SwitcherFixture, AShortcutTheWindowManagerHoldsIsLeftToIt) {
    monitor.stop();
    // Set between stop and start, so that the claim made at the start finds the shortcut taken.
    input->setHeldElsewhere({tab, alt}, true);
    monitor.start();
    EXPECT_FALSE(monitor.isShortcutAvailable());
    desktop->focus(numbers[3]);
    input->flagsChanged(altKey, alt);
    EXPECT_FALSE(press()) << "the key goes on";
    press();
    releaseAlt();
    EXPECT_TRUE(pending.empty()) << "no list was loaded, nor read ahead";
    EXPECT_FALSE(shown);
    EXPECT_EQ(desktop->activeWindow(), numbers[3]);

    // The mouse gesture's panel still closes on a modifier tap, as everywhere.
    SwitcherManager::Opening drag;
    drag.mouseMode = true;
    manager.open(drag);
    deliver();
    ASSERT_TRUE(shown);
    input->flagsChanged(shiftKey, shift);
    input->flagsChanged(shiftKey, 0);
    drain();
    EXPECT_FALSE(shown);

    // Once it is free again (another keymap, the window manager let go), the panel answers.
    input->setHeldElsewhere({tab, alt}, false);
    // Neither start() nor refreshClaim() is called after the shortcut is let go: the monitor has
    // to take it up again by itself by the time Tab is pressed.
    input->flagsChanged(altKey, alt);
    EXPECT_TRUE(press());
    EXPECT_EQ(pending.size(), 1u);
}

// Out of the box most window managers hold Alt+Tab: the user hears of it once, by the keys'
// names and where to choose others; not again at every start, but again for another shortcut.
TEST_F(SwitcherFixture, AHeldShortcutIsToldOnceForEachShortcut) {
    EXPECT_TRUE(notices.isEmpty()) << "a free shortcut says nothing";
    monitor.stop();
    input->setHeldElsewhere({tab, alt}, true);
    monitor.start();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains("Alt + Tab")) << notices[0].toStdString();
    EXPECT_TRUE(notices[0].contains("Switcher")) << notices[0].toStdString();

    monitor.stop();
    monitor.start();
    // A second monitor stands in for the next run of the program. It has seen nothing itself, so
    // its silence shows that the record of what was told is kept outside the monitor object.
    SwitcherMonitor nextRun{events};
    nextRun.setHeldNotice([this](const QString& message) { notices << message; });
    nextRun.start();
    nextRun.stop();
    EXPECT_EQ(notices.size(), 1) << "told once, also across runs";

    constexpr std::uint16_t grave = 50;
    // The new shortcut is held before it is chosen, so the refresh finds it taken and has a reason
    // to tell the user.
    input->setHeldElsewhere({grave, alt}, true);
    settings.store().setValue("switcherShortcutKey", QVariant::fromValue<quint64>(grave));
    monitor.refreshClaim();
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[1], SwitcherMonitor::heldMessage({grave, alt}));
}

TEST_F(SwitcherFixture, NoWindowsShowsTheEmptyPanelAndActivatesNothing) {
    desktop->focus(numbers[3]);
    input->flagsChanged(altKey, alt);
    press();
    // An empty list still opens the panel, but with -1 as the selection, so the release has no row
    // to activate and only closes it.
    deliver(0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(manager.selectedIndex(), -1);
    releaseAlt();
    EXPECT_FALSE(shown);
    EXPECT_EQ(desktop->activeWindow(), numbers[3]);
}

} // namespace
