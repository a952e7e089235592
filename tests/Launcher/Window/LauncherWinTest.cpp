/*
 * Checks when the launcher opens, hides, switches mode and draws, first through plain rule
 * functions and then through a real window. The rule tests feed tables of states, keys, times and
 * rectangles to functions that return a decision. The window tests use the fixture's window,
 * model, clock, pointer, input and notices: a test sends a toggle, key, click or notification,
 * lets events run, then reads the window's state. That turn of the event loop matters, because
 * much of the window's work happens after the call that caused it. Hiding tears the window down,
 * so widget pointers taken during one showing must be fetched again for the next.
 */
#include "LauncherWindowFixture.h"

#include "Base/Localization.h"
#include "Base/NotificationCenter.h"
#include "Launcher/Appearance/LauncherLegibility.h"
#include "Launcher/Appearance/LauncherTheme.h"
#include "Launcher/Data/BlockingWork.h"
#include "Launcher/Data/CappedImage.h"
#include "Launcher/Data/LauncherBackground.h"
#include "Launcher/Panels/LinkButton.h"
#include "Launcher/Panels/MainPanelView.h"
#include "Launcher/Panels/PanelLinkList.h"
#include "Launcher/Window/LauncherMainView.h"
#include "Launcher/Window/LauncherSearchView.h"
#include "Launcher/Window/LauncherView.h"
#include "Launcher/Window/LauncherWinRules.h"
#include "Launcher/Window/SearchFieldState.h"
#include "support/AppTestSupport.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <future>

namespace vl::test {
namespace {

// Key codes and modifier bits in the form that both keyDecision and the fixture's input take. The
// modifiers are separate bits passed as flags, so Shift-Tab is the key 48 with the flags 0x20000.
constexpr std::uint16_t escape = 53, tab = 48;
constexpr std::uint64_t shift = 0x20000, command = 0x100000;

// A toggle means hide, show, switch or nothing, depending on the mode shown, a hide under way and
// the time since the last change. The 0.2 s guard applies only when the caller asks for it: 0.1 s
// after a hide, the same request gives nothing with debounce and a show without it.
TEST(LauncherToggleRules, TableOfToggles) {
    using M = LauncherMode;
    using A = ToggleAction;
    struct Row {
        const char* what;
        M current;
        bool onShow, hiding;
        // Ages in seconds before the moment of the toggle. The values 5 and 9 stand for "long
        // ago", well outside the 0.2 s guard, so a row that uses them tests something else.
        double sinceShow, sinceHide;
        M requested;
        bool debounce;
        A expected;
    };
    const Row rows[] = {
        {"same mode hides", M::launcher, true, false, 5, 9, M::launcher, false, A::hide},
        {"same mode, no debounce, right after showing", M::launcher, true, false, 0.05, 9, M::launcher, false,
         A::hide},
        {"reopen twice within 0.2 s shows once", M::launcher, true, false, 0.1, 9, M::launcher, true,
         A::nothing},
        {"reopen after 0.2 s hides", M::launcher, true, false, 0.3, 9, M::launcher, true, A::hide},
        {"a hide already under way", M::launcher, true, true, 5, 0.01, M::launcher, false, A::nothing},
        {"other mode only switches", M::launcher, true, false, 5, 9, M::space, false, A::switchMode},
        {"search shown, launcher asked", M::search, true, false, 5, 9, M::launcher, false, A::switchMode},
        {"closed shows", M::launcher, false, false, 5, 9, M::launcher, false, A::show},
        {"reopen right after a hide", M::launcher, false, false, 5, 0.1, M::launcher, true, A::nothing},
        {"tray right after a hide", M::launcher, false, false, 5, 0.1, M::launcher, false, A::show},
    };
    for (const Row& row : rows) {
        ToggleState state;
        state.current = row.current;
        state.onShow = row.onShow;
        // The window exists exactly when the launcher is shown, so no row describes a half-built
        // state.
        state.hasWindow = row.onShow;
        state.isHiding = row.hiding;
        // The ages are turned into times on a made-up clock that stands at 100: a sinceShow of 0.1
        // becomes a lastShowTime of 99.9. The base is larger than any age in the table, so both
        // times stay positive.
        state.now = 100;
        state.lastShowTime = 100 - row.sinceShow;
        state.lastHideTime = 100 - row.sinceHide;
        EXPECT_EQ(toggleAction(state, row.requested, row.debounce), row.expected) << row.what;
    }
}

// A key the launcher takes is swallowed on both halves but acted on at key-up; the key-down gives
// swallowOnly. A key it leaves alone passes on both halves, so the widget with the focus never
// gets half a key press.
TEST(LauncherKeyRules, EscapeAndTabActOnKeyUpOnly) {
    using M = LauncherMode;
    using T = TabKeyType;
    using K = KeyAction;
    struct Row {
        const char* what;
        M mode;
        T tabKey;
        std::uint16_t key;
        std::uint64_t flags;
        bool keyUp;
        K action;
        // Kept apart from the action because the caller needs both answers: what to do, and
        // whether others still see the key. In these rows swallow is false exactly where the
        // action is pass.
        bool swallow;
    };
    // The Tab rows show that the setting has a direction: toSearch leads from the launcher to the
    // search but not back, and bidirectional leads both ways. A Shift or Super flag makes Tab pass
    // even where plain Tab would switch.
    const Row rows[] = {
        {"escape down in launcher", M::launcher, T::bidirectional, escape, 0, false, K::swallowOnly, true},
        {"escape up in launcher hides", M::launcher, T::bidirectional, escape, 0, true, K::hideWindow, true},
        {"escape up in sorting hides", M::spaceSorting, T::bidirectional, escape, 0, true, K::hideWindow,
         true},
        {"escape up in search", M::search, T::bidirectional, escape, 0, true, K::escapeInSearch, true},
        {"escape in settings passes", M::settings, T::bidirectional, escape, 0, true, K::pass, false},
        {"escape in space passes", M::space, T::bidirectional, escape, 0, true, K::pass, false},
        {"tab disabled passes", M::launcher, T::disabled, tab, 0, true, K::pass, false},
        {"tab to search", M::launcher, T::toSearch, tab, 0, true, K::toSearch, true},
        {"tab down swallowed", M::launcher, T::toSearch, tab, 0, false, K::swallowOnly, true},
        {"tab back needs bidirectional", M::search, T::toSearch, tab, 0, true, K::pass, false},
        {"tab back", M::search, T::bidirectional, tab, 0, true, K::toLauncher, true},
        {"shift-tab never switches", M::launcher, T::bidirectional, tab, shift, true, K::pass, false},
        {"super-tab never switches", M::search, T::bidirectional, tab, command, true, K::pass, false},
        {"other key", M::launcher, T::bidirectional, 0, 0, true, K::pass, false},
    };
    for (const Row& row : rows) {
        // The rows leave the settings window and menu fields at their defaults. The two blocks
        // after the loop set one of them each, so that each exception is tested by itself.
        KeyContext context;
        context.windowVisible = true;
        context.mode = row.mode;
        context.tabKey = row.tabKey;
        const KeyDecision decision = keyDecision(context, row.key, row.flags, row.keyUp);
        EXPECT_EQ(decision.action, row.action) << row.what;
        EXPECT_EQ(decision.swallow, row.swallow) << row.what;
    }
    // The launcher settings window keeps the launcher shown: Escape and Tab pass in the panels. In
    // the search, which covers the screen and the settings window with it, Escape still leaves it.
    KeyContext settingsOpen;
    // The mode is left at its default for the first two checks and becomes search afterwards, so
    // the same open settings window is seen to block Escape in one mode and not in the other.
    settingsOpen.windowVisible = true;
    settingsOpen.settingsWindowOpen = true;
    EXPECT_EQ(keyDecision(settingsOpen, escape, 0, true).action, K::pass);
    EXPECT_EQ(keyDecision(settingsOpen, tab, 0, true).action, K::pass);
    settingsOpen.mode = M::search;
    EXPECT_EQ(keyDecision(settingsOpen, escape, 0, false).action, K::swallowOnly);
    EXPECT_EQ(keyDecision(settingsOpen, escape, 0, true).action, K::escapeInSearch);
    EXPECT_EQ(keyDecision(settingsOpen, tab, 0, true).action, K::pass);
    // An open menu takes Escape in every mode: neither swallowed nor acted on.
    for (const M mode : {M::launcher, M::search, M::spaceSorting}) {
        KeyContext menu;
        menu.windowVisible = true;
        menu.mode = mode;
        menu.menuHasEscape = true;
        // Both halves are checked because the menu closes on the key-down: swallowing that half
        // would leave the menu open, and acting on the key-up would close the launcher as well.
        for (const bool up : {false, true}) {
            const KeyDecision decision = keyDecision(menu, escape, 0, up);
            EXPECT_EQ(decision.action, K::pass);
            EXPECT_FALSE(decision.swallow);
        }
    }
}

// The arguments are the source and function of the post, whether the settings window is open,
// whether the launcher is up, and the two titles that count as its own. Either title as the
// function keeps the launcher open, and so does the launcher's title as the source.
TEST(LauncherRules, FunctionExecutedFromOthersHides) {
    const QString launcher = "Launcher", space = "Space";
    EXPECT_TRUE(functionExecutedHides("Switcher", "", false, true, launcher, space));
    EXPECT_FALSE(functionExecutedHides("Launcher", "", false, true, launcher, space)) << "its own post";
    EXPECT_FALSE(functionExecutedHides("Gestures", "Launcher", false, true, launcher, space));
    EXPECT_FALSE(functionExecutedHides("Gestures", "Space", false, true, launcher, space));
    EXPECT_FALSE(functionExecutedHides("Switcher", "", true, true, launcher, space))
        << "settings window open";
    EXPECT_FALSE(functionExecutedHides("Switcher", "", false, false, launcher, space)) << "not up";
}

// A column brought into view shows whole, and the first column shown is whole too.
TEST(LauncherRules, ARevealedColumnAndTheFirstShownAreWhole) {
    // The expected scroll is the first left edge from which the wanted right edge fits. For the
    // column 500 to 740 in a view of 600 the scroll must be at least 740 - 600 = 140, and the
    // first edge at or past that is 250. Stopping at a column's edge is what keeps the first
    // column shown whole.
    const QList<int> lefts{0, 250, 500, 750, 1000}; // columns 240 wide
    struct Case {
        const char* what;
        // The value most is the farthest the row can scroll: its end at 1240 less the view, and
        // not below 0, so a view of 600 gives 640. For the last column the edge 750 lies past that
        // limit, which leaves 500 as the last one allowed.
        int left, right, view, most, scroll;
    } const cases[] = {
        {"the whole row fits", 1000, 1240, 1300, 0, 0},
        {"a column in the middle: the first edge from which it shows", 500, 740, 600, 640, 250},
        {"a column that fits from the start", 250, 490, 600, 640, 0},
        {"the row's last column: the last edge in reach", 1000, 1240, 600, 640, 500},
        {"a row a little wider than the view: its start", 1000, 1240, 1200, 40, 0},
        {"a view narrower than the column: its own edge", 1000, 1240, 200, 1040, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scrollRevealing(lefts, c.left, c.right, c.view, c.most), c.scroll) << c.what;
}

TEST(LauncherRules, HeightRuleAndStoredHeight) {
    ScopedSettings settings;
    // Heights below 300 are raised to 300 and larger ones are kept. With nothing stored, the read
    // gives the same 300.
    EXPECT_EQ(launcherHeightFor(250), 300);
    EXPECT_EQ(launcherHeightFor(640), 640);
    EXPECT_EQ(readLauncherMaxHeight(), 300) << "nothing stored";
    saveLauncherMaxHeight(640);
    EXPECT_EQ(SettingsStore::shared().doubleOr("launcherMaxHeight", 0), 640);
    EXPECT_EQ(readLauncherMaxHeight(), 640);
    // Saving first compares the new height with the stored one, and all values of 0 or less count
    // as the same. Saving 0 over -5 therefore writes nothing and -5 stays, while 310 differs and
    // replaces it.
    SettingsStore::shared().setValue("launcherMaxHeight", -5);
    saveLauncherMaxHeight(0);
    EXPECT_EQ(SettingsStore::shared().doubleOr("launcherMaxHeight", 0), -5) << "0 equals a stored value <= 0";
    saveLauncherMaxHeight(310);
    EXPECT_EQ(SettingsStore::shared().doubleOr("launcherMaxHeight", 0), 310);
}

// Where the open launcher goes when the screens change: its screen unchanged keeps it; a screen
// of ours that changed size or panels keeps it there; one that went sends it to the pointer's.
TEST(LauncherRules, TheVisibleFrameTheLauncherTakesAfterAScreenChange) {
    // The left screen has a panel 24 high, so its visible frame differs from its full frame. The
    // right one has none, and its full frame serves as both.
    const QRectF left(0, 0, 1920, 1080), leftVisible(0, 24, 1920, 1056);
    const QRectF right(1920, 0, 1920, 1080);
    const QRectF underPointer(0, 24, 1920, 1056);
    // The lists frames and visible run in parallel, one entry per screen. An expected nullopt
    // means the launcher stays where it is; a rectangle is the visible frame to place it in. With
    // the panel added, the old place (0, 0, 1920, 1080) is no longer a visible frame but still
    // lies on the left screen, so that screen's new visible frame is the answer.
    const struct {
        const char* what;
        QRectF placedIn;
        std::vector<QRectF> frames, visible;
        std::optional<QRectF> expected;
    } cases[] = {
        {"a monitor added beside its own", leftVisible, {left, right}, {leftVisible, right}, std::nullopt},
        {"its monitor removed", right, {left}, {leftVisible}, underPointer},
        {"its monitor made smaller",
         right,
         {left, {1920, 0, 1280, 720}},
         {leftVisible, {1920, 0, 1280, 720}},
         QRectF(1920, 0, 1280, 720)},
        {"a panel added on its monitor", left, {left, right}, {leftVisible, right}, leftVisible},
        {"no screen left", right, {}, {}, underPointer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(visibleFrameAfterScreenChange(c.placedIn, c.frames, c.visible, underPointer), c.expected);
    }
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class LauncherWinTest : public LauncherWindowFixture {};

TEST_F(LauncherWinTest, ToggleShowsHidesSwitchesAndDebouncesTheReopen) {
    win().toggle(LauncherMode::launcher, false);
    pump();
    ASSERT_TRUE(win().isShown());
    ASSERT_NE(win().window(), nullptr);
    EXPECT_TRUE(win().window()->isVisible());
    // Kept to compare centres: another mode may give the window another size, but it must stay
    // centred on the same point.
    const QRect shownAt = frame();

    win().toggle(LauncherMode::space, false);
    pump();
    EXPECT_TRUE(win().isShown()) << "another mode only switches";
    EXPECT_EQ(model->launcherMode(), LauncherMode::space);
    EXPECT_EQ(frame().center(), shownAt.center());

    win().toggle(LauncherMode::space, false);
    pump();
    EXPECT_FALSE(win().isShown());
    EXPECT_EQ(win().window(), nullptr) << "torn down on hide";

    // The reopen: a second one within 0.2 s of showing changes nothing.
    win().toggle(LauncherMode::launcher, true);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(win().isShown());
    // Moves the fixture's clock by 0.1 s, which is inside the 0.2 s guard. With debounce off the
    // same toggle would hide the launcher, so it is the true argument that this step tests.
    clock->advance(0.1);
    win().toggle(LauncherMode::launcher, true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(win().isShown());
    EXPECT_FALSE(win().isHiding());
}

// Without a compositor the view is opaque and paints the whole window by itself. The first
// paint of each showing is still announced: the settings window places itself beside the
// launcher on it.
TEST_F(LauncherWinTest, EachShowingAnnouncesItsFirstPaint) {
    int announced = 0;
    // The connection lives as long as this object. It is declared after the counter and so
    // destroyed before it, which means the lambda cannot run with a reference to a counter that is
    // gone.
    QObject context;
    QObject::connect(&win(), &LauncherWin::firstPainted, &context, [&] { ++announced; });
    win().toggle(LauncherMode::launcher, false);
    EXPECT_TRUE(test::waitUntil([&] { return announced == 1; }));
    ASSERT_TRUE(win().rootView()->testAttribute(Qt::WA_OpaquePaintEvent));
    // Asks for a second paint of the same showing, which pump then lets happen. Without it the
    // count could stay at 1 merely because nothing was painted again.
    win().window()->update();
    pump();
    EXPECT_EQ(announced, 1) << "later paints of the same showing are not announced";

    // The same toggle hides here and shows again further down. The count must reach 2, so the
    // "already announced" state belongs to one showing and not to the launcher's whole life.
    win().toggle(LauncherMode::launcher, false);
    pump();
    ASSERT_FALSE(win().isShown());
    win().toggle(LauncherMode::launcher, false);
    EXPECT_TRUE(test::waitUntil([&] { return announced == 2; }));
}

// Those told of the first paint move windows (the launcher to where the server has it, the
// settings window beside it): a move onto another screen inside the paint can replace the
// backing store the paint still draws into.
TEST_F(LauncherWinTest, TheFirstPaintIsAnnouncedOnceThePaintHasEnded) {
    int announced = 0;
    bool insidePaint = false;
    QObject context;
    QObject::connect(&win(), &LauncherWin::firstPainted, &context, [&] {
        ++announced;
        // Qt sets this attribute on a widget while its paint event runs. Both the window and the
        // root view are looked at, since being inside the paint of either one would be too early.
        // The result is kept in a flag and checked after the wait.
        for (const QWidget* w : {win().window(), static_cast<QWidget*>(win().rootView())})
            if (w && w->testAttribute(Qt::WA_WState_InPaintEvent)) insidePaint = true;
    });
    win().toggle(LauncherMode::launcher, false);
    ASSERT_TRUE(test::waitUntil([&] { return announced == 1; }));
    EXPECT_FALSE(insidePaint);
}

TEST_F(LauncherWinTest, AShownLauncherKeepsItsColumnsWhileNothingChanges) {
    addPanel("Work");
    addPanel("Tools");
    showUp(LauncherMode::launcher);
    LauncherMainView* main = win().rootView()->mainView();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->panelColumns().size(), 2);
    // A QPointer turns null when its widget is deleted. A rebuilt row is thus noticed even if the
    // new column happens to be given the old one's address, which a comparison of plain pointers
    // would miss.
    const QPointer<QWidget> first = main->panelColumns().first();
    const QRect shownAt = frame();
    // Placing the window again (it measures and recentres after every layout change) fits
    // the row; it does not build the columns anew.
    pump(10);
    win().updateLayout(false, true);
    pump(10);
    ASSERT_TRUE(first);
    EXPECT_EQ(main->panelColumns().first(), first.data());
    EXPECT_EQ(frame(), shownAt);
}

// A row far wider than the screen shows at once with the columns near the view built and
// stand-ins of their sizes for the rest: the row's size (the window's) and scroll range are the
// built row's from the start. A scroll builds the columns it reaches at once, and once the
// window has painted the rest are built a few per turn.
TEST_F(LauncherWinTest, AVeryWideRowShowsFirstWithStandInsOfTheFarColumnsSizes) {
    constexpr int kPanels = 60;
    QList<qint64> ids;
    for (int i = 0; i < kPanels; ++i) {
        ids << addPanel(QString("Panel %1").arg(i));
        // The last, far out of view, is the tallest: the row's height comes from its stand-in.
        const int links = i == kPanels - 1 ? 14 : i % 3;
        for (int l = 0; l < links; ++l)
            model->addFolderLink(makeFolder(QString("Folder %1 of %2").arg(l).arg(i)), ids.last());
    }
    settleAll();

    win().show(LauncherMode::launcher, false);
    // Delivers the posted events alone instead of turning the whole event loop. A full turn could
    // paint the window, and the paint is what starts the building of the far columns that must
    // still be missing here.
    QCoreApplication::sendPostedEvents(); // laid out, not yet painted
    LauncherMainView* main = win().rootView()->mainView();
    ASSERT_NE(main, nullptr);
    auto* scroll = main->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const auto isBuilt = [](QWidget* column) { return qobject_cast<MainPanelView*>(column) != nullptr; };
    const QList<QWidget*> first = main->panelColumns();
    ASSERT_EQ(first.size(), kPanels);
    EXPECT_TRUE(isBuilt(first.first()));
    EXPECT_FALSE(isBuilt(first.last())) << "the far columns wait";
    ASSERT_TRUE(main->hasUnbuiltColumns());
    const QSize rowSize = scroll->widget()->size();
    const int tallest = main->tallestPanel();
    const int range = scroll->horizontalScrollBar()->maximum();
    EXPECT_GT(range, 0);

    // Scrolled to the end: the columns there are built at once, where the stand-ins stood.
    const QRect lastPlace = first.last()->geometry();
    scroll->horizontalScrollBar()->setValue(range);
    QWidget* last = main->panelColumns().last();
    ASSERT_TRUE(isBuilt(last));
    EXPECT_EQ(static_cast<MainPanelView*>(last)->panel().id, ids.last());
    EXPECT_TRUE(last->isVisible());
    EXPECT_EQ(last->geometry(), lastPlace);

    // Once painted, the rest are built; nothing moves.
    pump();
    // Each round turns the loop once and asks again, since the columns come a few per turn and the
    // number of turns needed is not fixed.
    EXPECT_TRUE(waitUntil([&] {
        pump(1);
        return !main->hasUnbuiltColumns();
    }));
    const QList<QWidget*> built = main->panelColumns();
    ASSERT_EQ(built.size(), kPanels);
    for (int i = 0; i < kPanels; ++i) {
        ASSERT_TRUE(isBuilt(built.at(i))) << i;
        EXPECT_EQ(static_cast<MainPanelView*>(built.at(i))->panel().id, ids.at(i));
    }
    EXPECT_EQ(built.first(), first.first()) << "the columns built at first stay";
    EXPECT_EQ(scroll->widget()->size(), rowSize);
    EXPECT_EQ(main->tallestPanel(), tallest);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), range);
    EXPECT_EQ(scroll->horizontalScrollBar()->value(), range);
}

// The far columns are built after the window's first paint only while the panels show: keys
// typed into the search do not share the interface thread with them. Back in the panels, the
// columns in view are there before the next paint and the rest follow.
TEST_F(LauncherWinTest, TheFarColumnsWaitWhileTheSearchShowsAndFollowWhenThePanelsShowAgain) {
    constexpr int kPanels = 60;
    for (int i = 0; i < kPanels; ++i)
        model->addFolderLink(makeFolder(QString("Folder of %1").arg(i)),
                             addPanel(QString("Panel %1").arg(i)));
    settleAll();

    win().show(LauncherMode::launcher, false);
    QCoreApplication::sendPostedEvents(); // laid out, not yet painted
    LauncherMainView* main = win().rootView()->mainView();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->hasUnbuiltColumns());
    // A character typed at once: the search shows before the window's first paint.
    win().show(LauncherMode::search, false);
    ASSERT_NE(win().rootView()->searchView(), nullptr);
    // Ten turns give the building every chance to start, so columns still missing after them show
    // that it waits and is not just slow.
    pump(10);
    EXPECT_TRUE(main->hasUnbuiltColumns()) << "nothing is built behind the search";

    win().show(LauncherMode::launcher, false);
    // The main view outlives the change to the search and back. The test relies on this when it
    // goes on using the pointer it took before.
    ASSERT_EQ(win().rootView()->mainView(), main);
    QCoreApplication::sendPostedEvents(); // laid out again, not yet painted
    auto* scroll = main->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const QRect view(QPoint(scroll->horizontalScrollBar()->value(), 0), scroll->viewport()->size());
    for (QWidget* column : main->panelColumns()) {
        if (!column->geometry().intersects(view)) continue;
        EXPECT_NE(qobject_cast<MainPanelView*>(column), nullptr) << "a stand-in in view";
    }
    EXPECT_TRUE(waitUntil([&] {
        pump(1);
        return !main->hasUnbuiltColumns();
    }));
}

TEST_F(LauncherWinTest, LauncherModeIsCentredAndSearchFillsTheScreenUnderThePointer) {
    desktop->setPointer({2500, 0}); // on the second screen, which sits 300 points higher
    showUp(LauncherMode::launcher);
    const QRect visible(1920, -300, 1280, 984);
    // QRect::center works in whole pixels, so the centres of an odd and an even length can differ
    // by one although the window is centred.
    EXPECT_LE(std::abs(frame().center().x() - visible.center().x()), 1);
    EXPECT_LE(std::abs(frame().center().y() - visible.center().y()), 1);
    EXPECT_TRUE(visible.contains(frame()));
    const QRect launcherFrame = frame();

    win().show(LauncherMode::search, false);
    pump();
    EXPECT_EQ(model->launcherMode(), LauncherMode::search);
    EXPECT_EQ(frame(), visible);

    win().show(LauncherMode::launcher, false);
    pump();
    EXPECT_EQ(model->launcherMode(), LauncherMode::launcher);
    EXPECT_EQ(frame(), launcherFrame) << "back to the saved launcher frame";

    // Closed first, so that the next showing chooses its screen afresh from the new pointer
    // position.
    win().close();
    desktop->setPointer({100, 900});
    showUp(LauncherMode::search);
    EXPECT_EQ(frame(), QRect(0, 30, 1920, 1050)) << "search opened directly, main screen";
}

TEST_F(LauncherWinTest, ClickOutsideHidesExceptInsideAndOurOwnDialogs) {
    showUp(LauncherMode::launcher);
    const QRect shown = frame();
    // The return value says whether the click was swallowed. It must be false even inside the
    // launcher, or the widget under the pointer would never get its click.
    EXPECT_FALSE(input->mouse(EventType::LeftMouseDown, shown.center())) << "never swallowed";
    pump();
    EXPECT_TRUE(win().isShown()) << "inside";

    QDialog dialog;
    // Starts 40 pixels past the launcher's right edge, so the click on it is outside the
    // launcher's frame and only the dialog being one of our own windows can keep the launcher
    // open.
    dialog.setGeometry(shown.right() + 40, shown.top(), 200, 100);
    dialog.show();
    input->mouse(EventType::LeftMouseDown, QPointF(dialog.geometry().center()));
    pump();
    EXPECT_TRUE(win().isShown()) << "our own dialog";
    dialog.hide();

    // Only the model's flag is set here, and no dialog is on screen. The point (5, 900) is the one
    // that hides the launcher at the end of the test, so it is the flag that holds it open.
    model->setDialogShowing(true);
    input->mouse(EventType::RightMouseDown, QPointF(5, 900));
    pump();
    EXPECT_TRUE(win().isShown()) << "a launcher dialog is up";
    model->setDialogShowing(false);

    model->setLauncherMode(LauncherMode::settings);
    input->mouse(EventType::LeftMouseDown, QPointF(5, 900));
    pump();
    EXPECT_TRUE(win().isShown()) << "panel editing";
    model->setLauncherMode(LauncherMode::launcher);

    input->mouse(EventType::LeftMouseDown, QPointF(5, 900));
    pump();
    EXPECT_FALSE(win().isShown());
}

TEST_F(LauncherWinTest, SearchIgnoresClicksOutside) {
    // Puts the search on the first screen. The click at x = 2500 then lands on the second one,
    // which the search does not cover.
    desktop->setPointer({100, 100});
    showUp(LauncherMode::search);
    input->mouse(EventType::LeftMouseDown, QPointF(2500, 100));
    pump();
    EXPECT_TRUE(win().isShown());
}

TEST_F(LauncherWinTest, EscapeHidesOnKeyUpAndClearsTheSearchFirst) {
    showUp(LauncherMode::launcher);
    EXPECT_TRUE(input->keyDown(escape)) << "swallowed";
    pump();
    EXPECT_TRUE(win().isShown()) << "nothing on key-down";
    EXPECT_TRUE(input->keyUp(escape));
    pump();
    EXPECT_FALSE(win().isShown());

    showUp(LauncherMode::search);
    // With text in the field, leaving takes two presses: the first Escape empties the field and
    // keeps the mode, the second returns to the launcher. Neither one hides the window.
    win().rootView()->searchState().setText("te");
    pump();
    ASSERT_EQ(model->launcherMode(), LauncherMode::search);
    input->keyDown(escape);
    input->keyUp(escape);
    pump();
    EXPECT_EQ(win().rootView()->searchState().text(), "");
    EXPECT_EQ(model->launcherMode(), LauncherMode::search) << "text cleared, still searching";
    input->keyDown(escape);
    input->keyUp(escape);
    pump();
    EXPECT_EQ(model->launcherMode(), LauncherMode::launcher);
    EXPECT_TRUE(win().isShown());

    // A tile's context menu open: Escape closes the menu, not the launcher.
    QMenu menu;
    menu.addAction("Open");
    menu.popup(QPoint(500, 500));
    ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == &menu; }));
    EXPECT_FALSE(input->keyDown(escape)) << "the menu's";
    // Closed by hand, since the fixture's input reaches the launcher's listener and not the menu.
    // The menu is therefore gone when the key-up comes, so the launcher must remember that the
    // key-down was not its own; judged afresh, the key-up would hide it.
    menu.close(); // as the menu does on the key-down
    pump();
    EXPECT_FALSE(input->keyUp(escape));
    pump();
    EXPECT_TRUE(win().isShown());

    // A tile's sheet open (custom name, hotkey, web settings): Escape closes only the sheet,
    // whether the window's listener hears the key-down before the sheet gets it or after.
    for (const bool listenerFirst : {true, false}) {
        // The sheet deletes itself on closing, so it is held by a QPointer. The later check
        // accepts both outcomes, already deleted or still there but hidden.
        QPointer<QDialog> sheet = new QDialog(win().window());
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        sheet->open();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeModalWidget() == sheet; }));
        QKeyEvent escapeDown(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        if (listenerFirst) {
            EXPECT_FALSE(input->keyDown(escape)) << "the sheet's";
        }
        QCoreApplication::sendEvent(sheet, &escapeDown); // the sheet closes on the key-down
        // In this order the sheet has already closed when the listener hears the key-down. It must
        // still leave the key alone, so asking whether a sheet is open at that moment is not
        // enough.
        if (!listenerFirst) {
            EXPECT_FALSE(input->keyDown(escape)) << "the sheet's";
        }
        pump();
        EXPECT_FALSE(sheet && sheet->isVisible());
        EXPECT_FALSE(input->keyUp(escape));
        pump();
        EXPECT_TRUE(win().isShown()) << "Escape in a sheet closed the launcher, listener first: "
                                     << listenerFirst;
    }

    // A sheet left open on another window of ours (a settings window, on another workspace) is
    // not in front: the Escape is the launcher's.
    QWidget settings;
    settings.show();
    // Declared after its parent and so destroyed before it. In the other order the parent would
    // try to delete a dialog that lives on the stack.
    QDialog elsewhere(&settings);
    elsewhere.setWindowModality(Qt::WindowModal);
    elsewhere.open();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeModalWidget() == &elsewhere; }));
    showUp(LauncherMode::search);
    // The sheet elsewhere is still Qt's active modal widget. What tells the cases apart is the
    // active window, so the test waits until that is the launcher before it presses Escape.
    win().window()->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == win().window(); }));
    input->keyDown(escape);
    input->keyUp(escape);
    pump();
    EXPECT_EQ(model->launcherMode(), LauncherMode::launcher) << "Escape left the search";
    input->keyDown(escape);
    input->keyUp(escape);
    pump();
    EXPECT_FALSE(win().isShown());
    elsewhere.close();

    // The snapshot sorting list hides on Escape; the snapshot list leaves it to its views.
    win().show(LauncherMode::spaceSorting, false);
    pump();
    ASSERT_EQ(model->launcherMode(), LauncherMode::spaceSorting);
    input->keyDown(escape);
    input->keyUp(escape);
    pump();
    EXPECT_FALSE(win().isShown());
}

TEST_F(LauncherWinTest, TabFollowsItsSetting) {
    SettingsStore::shared().setValue("launcherTabKey", int(TabKeyType::toSearch));
    showUp(LauncherMode::launcher);
    EXPECT_TRUE(input->keyDown(tab));
    pump();
    EXPECT_EQ(model->launcherMode(), LauncherMode::launcher) << "key-down only swallowed";
    input->keyUp(tab);
    pump();
    EXPECT_EQ(model->launcherMode(), LauncherMode::search);
    EXPECT_FALSE(input->keyUp(tab)) << "toSearch: Tab in search reaches the field";
    pump();
    EXPECT_EQ(model->launcherMode(), LauncherMode::search);
    // Changed while the launcher is up, and it must apply to the very next key. A value read once
    // at showing would still be toSearch, and Tab would not lead back.
    SettingsStore::shared().setValue("launcherTabKey", int(TabKeyType::bidirectional));
    EXPECT_FALSE(input->keyUp(tab, shift)) << "Shift-Tab passes";
    input->keyUp(tab);
    pump();
    EXPECT_EQ(model->launcherMode(), LauncherMode::launcher);
}

TEST_F(LauncherWinTest, AnotherFeatureRunningHidesIt) {
    showUp(LauncherMode::launcher);
    // Neither of the first two posts may hide the launcher: one names it as the source, the other
    // names the space feature as the function. The titles go through localized() because the posts
    // carry the text in the language in use, and the comparison is made on that text.
    NotificationCenter::shared().post(
        "FunctionExecuted", QVariantMap{{"source", localized("vantaloop.struct.feature.launcher.title")}});
    NotificationCenter::shared().post(
        "FunctionExecuted",
        QVariantMap{{"source", "x"}, {"function", localized("vantaloop.struct.feature.space.title")}});
    pump();
    EXPECT_TRUE(win().isShown());
    NotificationCenter::shared().post(
        "FunctionExecuted", QVariantMap{{"source", localized("vantaloop.struct.feature.switcher.title")}});
    pump();
    EXPECT_FALSE(win().isShown());
}

TEST_F(LauncherWinTest, ARightButtonGestureStartingHidesIt) {
    showUp(LauncherMode::launcher);
    NotificationCenter::shared().post("GestureStarted");
    pump();
    EXPECT_FALSE(win().isShown());
}

TEST_F(LauncherWinTest, IsLauncherWindowAnswersFromAnyThread) {
    showUp(LauncherMode::launcher);
    const auto number = std::uint64_t(win().window()->winId());
    EXPECT_TRUE(win().isLauncherWindow(number));
    EXPECT_FALSE(win().isLauncherWindow(number + 12345));
    // With the number 0 the title alone identifies the window.
    EXPECT_TRUE(win().isLauncherWindow(0, LauncherWin::windowTitle()));
    // The main thread does not turn its event loop meanwhile: the answer must not wait on it.
    auto fromWorker = std::async(std::launch::async, [&] {
        return std::make_pair(win().isLauncherWindow(number), win().isLauncherWindow(number + 12345));
    });
    const auto answers = fromWorker.get();
    EXPECT_TRUE(answers.first);
    EXPECT_FALSE(answers.second);
}

TEST_F(LauncherWinTest, CornersAreCutWithoutCompositor) {
    showUp(LauncherMode::launcher);
    const QRegion mask = win().window()->mask();
    // An empty mask means that none was set, and then the window would be a plain rectangle. The
    // corner pixel must be cut away while the middle of the top edge, one pixel down, stays.
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_TRUE(mask.contains(QPoint(frame().width() / 2, 1)));
}

// The texts of the window read (4.5:1) on the background as it is painted, whatever the
// colour's opacity: an empty panel's hint and the search's "No matches" included.
TEST_F(LauncherWinTest, TextsReadOnTheBackgroundAsPaintedAtEveryColourOpacity) {
    addPanel("Empty");
    loadModel();
    for (const double opacity : {0.0, 0.25, 0.55, 1.0}) {
        SCOPED_TRACE(opacity);
        writeOffsetSetting("launcherBackgroundColorOpacity", opacity);
        // The theme is announced as changed after each write and before the showing, so that the
        // launcher takes up the new opacity and does not paint with the last one.
        NotificationCenter::shared().post("LauncherThemeChanged");
        pump();
        showUp(LauncherMode::launcher);
        LauncherView* view = win().rootView();
        ASSERT_NE(view, nullptr);
        auto* hint = view->findChild<PanelHintLabel*>();
        ASSERT_NE(hint, nullptr);
        ASSERT_TRUE(hint->isVisible());
        // The background beside the hint, as painted.
        const QImage painted = view->grab().toImage();
        // Four pixels above the middle of the hint, where no letter can colour the sample. mapTo
        // turns the point into the view's coordinates, which are those of the grabbed picture.
        const QPoint beside = hint->mapTo(view, QPoint(hint->width() / 2, -4));
        const QColor background = painted.pixelColor(beside);
        EXPECT_GE(legibility::contrastRatio(hint->textColor(), background), legibility::kMinimumContrast)
            << background.name().toStdString() << " " << hint->textColor().name().toStdString();

        model->setLauncherMode(LauncherMode::search);
        win().show(LauncherMode::search, false);
        pump();
        auto* search = view->findChild<LauncherSearchView*>();
        ASSERT_NE(search, nullptr);
        // A text that matches nothing, so the search has to show its "not found" label. That label
        // is then found by its text, as the search view holds other labels too.
        view->searchState().setText("zzzqqq");
        pump();
        QLabel* none = nullptr;
        for (QLabel* label : search->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == localized("launcher.search.not_found")) none = label;
        ASSERT_NE(none, nullptr);
        const QColor underNone =
            view->grab().toImage().pixelColor(none->mapTo(view, QPoint(2, none->height() / 2)));
        EXPECT_GE(legibility::contrastRatio(none->palette().color(QPalette::WindowText), underNone),
                  legibility::kMinimumContrast)
            << underNone.name().toStdString();
        // The window goes and the mode is put back, so the next opacity starts from the panels
        // with a newly built view.
        win().hide(false);
        model->setLauncherMode(LauncherMode::launcher);
        pump();
    }
}

TEST_F(LauncherWinTest, TheBackgroundPictureIsReadOnAWorkerAndAnOversizedOneIsRefusedWithANotice) {
    const QString stored = launcherBackgroundImagePath();
    // QImage::save does not create folders, so the folder must exist before the first picture is
    // written.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(stored).absolutePath())); // as a save left it
    struct Case {
        const char* name;
        QSize size;
        bool shown;
    };
    // The second picture is one pixel over the limit on its long side and one pixel high. It has
    // few pixels in all, so it is its side and not its total size that gets it refused.
    for (const Case& c : {Case{"a picture", {300, 200}, true},
                          Case{"16,385 px wide", {cappedimage::kMaxSide + 1, 1}, false}}) {
        SCOPED_TRACE(c.name);
        removeLauncherBackgroundImage();
        QImage image(c.size, QImage::Format_ARGB32);
        image.fill(Qt::darkMagenta);
        ASSERT_TRUE(image.save(stored, "PNG"));
        notices.clear();
        // The counter is never reset, so it is compared with its value before the showing. An
        // equal count afterwards means the picture was not read on the main thread, whether it was
        // accepted or refused.
        const int onMainBefore = blockingwork::countOnMainThread();
        NotificationCenter::shared().post("LauncherImageChanged");
        showUp(LauncherMode::launcher);
        LauncherView* view = win().rootView();
        ASSERT_NE(view, nullptr);
        if (c.shown) {
            EXPECT_TRUE(waitUntil([&] { return view->hasBackgroundImage(); }));
            EXPECT_TRUE(notices.isEmpty());
        } else {
            ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
            EXPECT_EQ(notices, QStringList{localized("launcher.background.too_large")});
            EXPECT_FALSE(view->hasBackgroundImage()) << "the plain background stays";
        }
        EXPECT_EQ(blockingwork::countOnMainThread(), onMainBefore) << "read on the interface thread";
        win().hide(false);
        pump();
    }
    removeLauncherBackgroundImage();
}

TEST_F(LauncherWinTest, FilesChangedWhileHiddenShowTheirNewStateAfterTheNextShow) {
    const qint64 panel = addPanel("Files");
    struct Case {
        const char* name;
        bool rewritten; // a new picture with a later time
        bool removed;
    };
    const QList<Case> cases{{"changed", true, false}, {"removed", false, true}, {"untouched", false, false}};
    QStringList paths;
    for (const Case& c : cases) {
        paths << dir.filePath(QString("files/%1.png").arg(c.name));
        writeImage(paths.last(), {24, 24}, Qt::red);
        model->addFileLink(paths.last(), panel);
    }
    settleAll();
    // Looks the tile up anew on each call, because hiding destroys the tiles along with their
    // window. It may be called only while the launcher has a window.
    auto tileOf = [&](const QString& path) -> LinkButton* {
        for (LinkButton* tile : win().window()->findChildren<LinkButton*>())
            if (tile->link().path == path && tile->isVisible()) return tile;
        return nullptr;
    };
    auto centre = [](const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); };
    showUp(LauncherMode::launcher);
    QList<qint64> firstPictures;
    for (const QString& path : paths) {
        // Waits for the file check and the picture, which arrive later than the tile itself. Both
        // must be in before the hide, or the second showing would have no earlier state to differ
        // from.
        ASSERT_TRUE(waitUntil([&] {
            settleAll();
            LinkButton* tile = tileOf(path);
            return tile && tile->targetExists() == true && centre(tile->iconImage()) == Qt::red;
        })) << path.toStdString();
        // Qt gives the same key to copies that share one picture, and another key to a picture
        // loaded anew. This lets the end of the test tell a kept picture from a fresh one that
        // looks the same.
        firstPictures << tileOf(path)->iconImage().cacheKey();
    }
    win().hide(false);
    pump();
    ASSERT_FALSE(win().isShown());

    for (int i = 0; i < cases.size(); ++i) {
        if (cases[i].removed) {
            ASSERT_TRUE(QFile::remove(paths[i]));
        }
        if (!cases[i].rewritten) continue;
        writeImage(paths[i], {24, 24}, Qt::blue);
        QFile file(paths[i]);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Set after the picture is written, since writing sets the time itself. The extra 60
        // seconds make the new time differ from the old one even on a file system that stores
        // times coarsely.
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }
    settleAll();
    const int onMainBefore = blockingwork::countOnMainThread();
    showUp(LauncherMode::launcher);
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // The tile may first show what was known before the hide, so the test waits for the new
        // state: blue for the changed file, missing for the removed one, still red for the
        // untouched one.
        EXPECT_TRUE(waitUntil([&] {
            settleAll();
            LinkButton* tile = tileOf(paths[i]);
            if (!tile) return false;
            if (cases[i].removed) return tile->targetExists() == false;
            return tile->targetExists() == true &&
                   centre(tile->iconImage()) == (cases[i].rewritten ? Qt::blue : Qt::red);
        }));
        if (!cases[i].rewritten && !cases[i].removed) {
            EXPECT_EQ(tileOf(paths[i])->iconImage().cacheKey(), firstPictures[i])
                << "an unchanged file keeps its picture";
        }
    }
    EXPECT_EQ(blockingwork::countOnMainThread(), onMainBefore) << "a file looked at on the interface thread";
}

} // namespace
} // namespace vl::test
