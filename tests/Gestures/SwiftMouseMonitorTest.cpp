// Right-button presses, drags and releases through the shared tap on the simulated desktop.
#include "GestureTestSupport.h"

#include "Gestures/SwiftMouse.h"
#include "Gestures/SwiftMouseManager.h"
#include "Gestures/SwiftMouseMonitor.h"
#include "Gestures/SwiftMouseOverlayView.h"
#include "Gestures/SwiftMouseOverlayWin.h"
#include "Input/InputEventManager.h"
#include "Platform/Sim/SimInput.h"

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::test;

namespace {

class SwiftMouseMonitorTest : public GestureTest {
protected:
    void SetUp() override {
        GestureTest::SetUp();
        auto& hooks = gestureHooks();
        hooks.isLauncherEnabled = [this] { return launcherOn; };
        hooks.isSpaceEnabled = [] { return true; };
        hooks.isSlideEnabled = [] { return true; };
        hooks.isSwitcherEnabled = [this] { return switcherOn; };
        hooks.isLauncherShowingSearch = [] { return false; };
        hooks.toggleLauncher = [this] { calls << "toggleLauncher"; };
        hooks.toggleSpaceView = [this] { calls << "toggleSpaceView"; };
        hooks.links = [this] { return links; };
        hooks.openLink = [this](const QString& path) { calls << "open " + path; };
        hooks.isSwitcherShown = [this] { return switcherShown; };
        hooks.isSwitcherLoading = [] { return false; };
        hooks.hideSwitcher = [this] { calls << "hideSwitcher"; };
        hooks.openSwitcherForStroke = [this](const std::optional<QString>& direction, const QPointF& at) {
            calls << QString("openSwitcher %1 %2,%3").arg(direction.value_or("-")).arg(at.x()).arg(at.y());
            switcherShown = true;
        };
        hooks.hoverSwitcherItem = [this](const QPointF& at) {
            calls << QString("hover %1,%2").arg(at.x()).arg(at.y());
        };
        hooks.finishSwitcher = [this](const QPointF& at) {
            calls << QString("finish %1,%2").arg(at.x()).arg(at.y());
            switcherShown = false;
        };
        observations.push_back(
            NotificationCenter::shared().observe("GestureStarted", [this](const QVariantMap&) {
                posted.emplace_back("GestureStarted", QVariantMap{});
            }));

        addMainScreen();
        addApp(100, "org.example.Editor", "Editor");
        window = addWindow(100, "doc", {100, 100, 600, 600});
        addApp(200, "org.example.Paint", "Paint");
        paintWindow = addWindow(200, "canvas", {800, 100, 400, 400});
        input->setEnforceClaims(true);
        feature.start();
        SwiftMouseManager::shared().loadExcludedApps();
        SwiftMouseManager::shared().loadLinkGestures();
        posted.clear();
    }
    void TearDown() override {
        monitor.stop();
        GestureTest::TearDown();
    }

    bool press(QPointF at) { return input->mouse(EventType::RightMouseDown, at, MouseButton::Right); }
    bool drag(QPointF at) {
        clock->advance(0.01);
        return input->mouse(EventType::RightMouseDragged, at, MouseButton::Right);
    }
    bool release(QPointF at) {
        clock->advance(0.01);
        const bool swallowed = input->mouse(EventType::RightMouseUp, at, MouseButton::Right);
        clock->advance(0.05); // the re-sent click
        drain();
        return swallowed;
    }
    // A stroke through the points, pressed at the first and released at the last.
    void stroke(const std::vector<QPointF>& points) {
        EXPECT_TRUE(press(points.front()));
        for (std::size_t i = 1; i < points.size(); ++i)
            EXPECT_TRUE(drag(points[i]));
        EXPECT_TRUE(release(points.back()));
    }
    int reachedApp(EventType type) const {
        int n = 0;
        for (const auto& e : input->reachedApplication())
            n += e.type == type;
        return n;
    }
    int postedClicks() const {
        int n = 0;
        for (const auto& e : input->postedEvents())
            n += e.type == EventType::RightMouseDown;
        return n;
    }
    bool minimized() const { return desktop->find(window)->minimized; }

    std::shared_ptr<sim::SimInput> input = std::make_shared<sim::SimInput>();
    InputEventManager events{input};
    SwiftMouseOverlayWin overlay;
    SwiftMouseMonitor monitor{events, overlay};
    SwiftMouse feature{monitor};
    WindowNumber window = 0, paintWindow = 0;
    bool launcherOn = true, switcherOn = true, switcherShown = false;
    std::vector<GestureLink> links;
    QStringList calls;
};

TEST_F(SwiftMouseMonitorTest, AClickWithoutMovementReachesTheApplicationOnce) {
    EXPECT_TRUE(press({300, 300}));
    EXPECT_FALSE(release({300, 300})); // the desktop hands the held press and its release on
    EXPECT_EQ(reachedApp(EventType::RightMouseDown), 1);
    EXPECT_EQ(reachedApp(EventType::RightMouseUp), 1);
    EXPECT_EQ(postedClicks(), 0);
    EXPECT_EQ(count("GestureStarted"), 1);
    EXPECT_FALSE(minimized());
}

TEST_F(SwiftMouseMonitorTest, ADragBelowTheDistanceIsGivenBackAsAClick) {
    // 19 points: the desktop kept the press (it travelled), so a click is posted in its place.
    EXPECT_TRUE(press({300, 300}));
    EXPECT_TRUE(drag({310, 300}));
    EXPECT_TRUE(drag({319, 300}));
    EXPECT_TRUE(std::holds_alternative<SwiftMouseDrag::Waiting>(monitor.dragState()));
    EXPECT_TRUE(release({319, 300}));
    EXPECT_EQ(postedClicks(), 1);
    // The posted click passes the tap and reaches the application.
    EXPECT_EQ(reachedApp(EventType::RightMouseDown), 1);
    EXPECT_EQ(reachedApp(EventType::RightMouseUp), 1);
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_TRUE(posted.size() == 1 && posted[0].first == "GestureStarted");
}

TEST_F(SwiftMouseMonitorTest, AStrokeRunsTheActionOfItsDirections) {
    struct Case {
        const char* name;
        std::vector<QPointF> points;
        bool minimizes;
        QStringList calls;
    };
    const Case cases[] = {
        {"down minimizes the window under the press", {{300, 200}, {300, 260}, {300, 400}}, true, {}},
        {"left toggles the launcher", {{400, 300}, {340, 300}, {250, 300}}, false, {"toggleLauncher"}},
        {"left then down toggles the space view",
         {{400, 300}, {340, 300}, {340, 360}},
         false,
         {"toggleSpaceView"}},
        {"right then down, released near the start, still runs (close)",
         {{300, 300}, {330, 300}, {330, 330}, {314, 300}},
         false,
         {}},
        {"out and back to 10 points runs nothing", {{300, 300}, {330, 300}, {310, 300}}, false, {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        posted.clear();
        desktop->find(window)->minimized = false;
        stroke(c.points);
        EXPECT_EQ(minimized(), c.minimizes) << c.name;
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_EQ(postedClicks(), 0) << c.name;
        EXPECT_TRUE(std::holds_alternative<SwiftMouseDrag::Idle>(monitor.dragState())) << c.name;
    }
}

TEST_F(SwiftMouseMonitorTest, TheFirstMatchingActionTakesTheStrokeBeforeAnyLink) {
    GestureLink notes;
    notes.id = 5;
    notes.path = "/apps/notes.desktop";
    notes.name = "Notes";
    links.push_back(notes);
    store().setSwiftMouseLink(5, "up");
    settings().setValue("swiftMouseSwitcher", "none");
    settleStore();
    SwiftMouseManager::shared().loadLinkGestures();
    // A link alone on its gesture opens.
    stroke({{300, 400}, {300, 340}, {300, 250}});
    EXPECT_EQ(calls, QStringList({"open /apps/notes.desktop"}));
    // Restore on the same gesture wins; the link stays shut.
    calls.clear();
    settings().setValue("swiftMouseRestore", "up");
    stroke({{300, 400}, {300, 340}, {300, 250}});
    EXPECT_TRUE(calls.isEmpty());
    // A feature that is off still takes its gesture: nothing opens, nothing is announced.
    launcherOn = false;
    store().setSwiftMouseLink(5, "left");
    settleStore();
    SwiftMouseManager::shared().loadLinkGestures();
    posted.clear();
    stroke({{400, 300}, {340, 300}, {250, 300}});
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(count("FunctionExecuted"), 0);
}

TEST_F(SwiftMouseMonitorTest, AnExcludedApplicationGetsItsDragUntouched) {
    store().addSwiftMouseExcludedApp("Paint", "org.example.paint");
    settleStore();
    SwiftMouseManager::shared().loadExcludedApps();
    // A stroke left behind by an earlier press is ended by this one.
    EXPECT_TRUE(press({300, 300}));
    EXPECT_FALSE(press({900, 200}));
    EXPECT_TRUE(std::holds_alternative<SwiftMouseDrag::Idle>(monitor.dragState()));
    EXPECT_FALSE(drag({900, 260}));
    EXPECT_FALSE(drag({900, 400}));
    EXPECT_FALSE(release({900, 400}));
    EXPECT_EQ(count("GestureStarted"), 2);
    EXPECT_EQ(reachedApp(EventType::RightMouseDragged), 2);
    EXPECT_EQ(postedClicks(), 0);
    EXPECT_FALSE(minimized());
}

// A right press on a window of ours (the launcher, a sheet, a settings window) is that window's:
// no gesture starts and the press goes on to it. Where another program's window lies above
// ours, the press is a gesture again.
TEST_F(SwiftMouseMonitorTest, APressOnOurOwnWindowStartsNoGesture) {
    const auto ownPid = std::int32_t(desktop->ownPid());
    addApp(ownPid, "vantaloop", "Vantaloop");
    addWindow(ownPid, "Launcher", {300, 300, 200, 200}); // opened above the editor
    EXPECT_FALSE(press({350, 350})) << "the press reaches our window";
    EXPECT_TRUE(std::holds_alternative<SwiftMouseDrag::Idle>(monitor.dragState()));
    EXPECT_FALSE(drag({350, 450}));
    EXPECT_FALSE(release({350, 450}));
    EXPECT_EQ(count("GestureStarted"), 0);
    EXPECT_EQ(postedClicks(), 0);

    EXPECT_TRUE(press({150, 150})) << "beside ours, over the editor";
    release({150, 150});
    desktop->focus(window); // the user brings the editor to the front
    EXPECT_TRUE(press({350, 350})) << "the editor now lies above our window there";
    release({350, 350});
    EXPECT_EQ(count("GestureStarted"), 2);
}

TEST_F(SwiftMouseMonitorTest, TheSwitcherFollowsTheButtonInSwitchMode) {
    settings().setValue("switcherMode", "switch");
    EXPECT_TRUE(press({300, 400}));
    EXPECT_TRUE(drag({300, 360}));
    EXPECT_TRUE(calls.isEmpty()); // the drag that starts the stroke opens nothing
    EXPECT_TRUE(drag({300, 330}));
    EXPECT_EQ(calls, QStringList({"openSwitcher Up 300,330"}));
    EXPECT_TRUE(drag({320, 300}));
    EXPECT_TRUE(release({320, 300}));
    EXPECT_EQ(calls, QStringList({"openSwitcher Up 300,330", "hover 320,300", "finish 320,300"}));
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_EQ(postedClicks(), 0);
}

TEST_F(SwiftMouseMonitorTest, InSelectModeTheSwitcherOpensAtTheReleaseAndStays) {
    settings().setValue("switcherMode", "select");
    stroke({{300, 400}, {300, 360}, {300, 300}, {300, 250}});
    EXPECT_EQ(calls, QStringList({"openSwitcher - 300,250"}));
    EXPECT_TRUE(switcherShown);
    // The next release in select mode is the user's own business.
    calls.clear();
    EXPECT_TRUE(press({300, 300}));
    EXPECT_FALSE(release({300, 300}));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(SwiftMouseMonitorTest, StoppingDuringAStrokeGivesTheButtonBack) {
    EXPECT_TRUE(press({300, 200}));
    EXPECT_TRUE(drag({300, 260}));
    ASSERT_TRUE(overlay.isVisible());
    settings().setValue("swiftMouse", false);
    NotificationCenter::shared().post("SwiftMouseConfigChanged");
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_TRUE(std::holds_alternative<SwiftMouseDrag::Idle>(monitor.dragState()));
    EXPECT_EQ(input->rightButtonClaimCount(), 0);
    // The rest of the drag and the release are no longer taken, and nothing runs.
    EXPECT_FALSE(drag({300, 400}));
    EXPECT_FALSE(release({300, 400}));
    EXPECT_EQ(reachedApp(EventType::RightMouseUp), 1);
    EXPECT_FALSE(minimized());

    // A reset while the feature runs ends the stroke the same way.
    settings().setValue("swiftMouse", true);
    NotificationCenter::shared().post("SwiftMouseConfigChanged");
    EXPECT_TRUE(press({300, 200}));
    EXPECT_TRUE(drag({300, 260}));
    monitor.reset();
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_FALSE(drag({300, 400}));
    EXPECT_FALSE(minimized());
}

TEST_F(SwiftMouseMonitorTest, APressHeldStillGoesToTheApplication) {
    EXPECT_TRUE(press({300, 300}));
    clock->advance(0.3); // past the desktop's hold limit: it passed the press on
    EXPECT_FALSE(drag({300, 302}));
    EXPECT_FALSE(drag({300, 400}));
    EXPECT_FALSE(release({300, 400}));
    EXPECT_EQ(reachedApp(EventType::RightMouseDown), 1);
    EXPECT_EQ(postedClicks(), 0);
    EXPECT_FALSE(minimized());
}

TEST_F(SwiftMouseMonitorTest, TheOverlayRepaintsOnlyTheNewPieceAndIsKnownById) {
    EXPECT_FALSE(SwiftMouseOverlayWin::isOwnWindow(12345));
    EXPECT_TRUE(press({300, 200}));
    EXPECT_TRUE(drag({300, 260}));
    EXPECT_TRUE(drag({300, 300}));
    ASSERT_NE(overlay.view(), nullptr);
    const QRect piece = overlay.view()->lastRepaint();
    EXPECT_TRUE(piece.contains(QPoint(300, 280)));
    EXPECT_LT(piece.height(), 60);
    EXPECT_EQ(overlay.view()->points().size(), 3u);
    const auto id = overlay.window()->winId();
    bool fromWorker = false;
    QThread* worker = QThread::create([&] { fromWorker = SwiftMouseOverlayWin::isOwnWindow(id); });
    worker->start();
    worker->wait(); // the main thread waits here: the answer must not need it
    delete worker;
    EXPECT_TRUE(fromWorker);
    release({300, 300});
    // Opacity 0: the stroke is followed but nothing is drawn.
    settings().setValue("swiftMousePathOpacity", 0.1);
    EXPECT_TRUE(press({300, 200}));
    EXPECT_TRUE(drag({300, 260}));
    EXPECT_TRUE(drag({300, 300}));
    EXPECT_TRUE(overlay.view()->lastRepaint().isEmpty());
    release({300, 300});
}

} // namespace

TEST_F(SwiftMouseMonitorTest, AButtonHeldByAnotherProgramPausesGestures) {
    monitor.stop();
    input->setRightButtonHeldElsewhere(true);
    monitor.start();
    EXPECT_TRUE(monitor.isPaused());
    // A stroke that would minimize: every event reaches the application, nothing runs or is posted.
    EXPECT_FALSE(press({300, 300}));
    EXPECT_FALSE(drag({300, 360}));
    EXPECT_FALSE(drag({300, 420}));
    EXPECT_FALSE(release({300, 420}));
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_FALSE(minimized());
    EXPECT_EQ(postedClicks(), 0);
    EXPECT_EQ(reachedApp(EventType::RightMouseDown), 1);
    EXPECT_EQ(reachedApp(EventType::RightMouseUp), 1);
    EXPECT_EQ(count("GestureStarted"), 0);

    // Free again: the next start holds the button and gestures work.
    monitor.stop();
    input->setRightButtonHeldElsewhere(false);
    monitor.start();
    EXPECT_FALSE(monitor.isPaused());
    EXPECT_TRUE(press({300, 300}));
}

TEST_F(SwiftMouseMonitorTest, ResetDuringAStrokeLetsGoOfTheButtonAndKeepsItClaimed) {
    // Pressed and held still: reset hands the press to the application at once.
    EXPECT_TRUE(press({300, 300}));
    monitor.reset();
    EXPECT_EQ(reachedApp(EventType::RightMouseDown), 1);
    EXPECT_EQ(input->rightButtonClaimCount(), 1);
    EXPECT_FALSE(release({300, 300}));
    EXPECT_EQ(postedClicks(), 0) << "the application had the click already";

    // In a stroke: the overlay goes, nothing runs at the release, and the next press is a gesture again.
    EXPECT_TRUE(press({300, 300}));
    EXPECT_TRUE(drag({300, 360}));
    ASSERT_TRUE(overlay.isVisible());
    monitor.reset();
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_EQ(input->rightButtonClaimCount(), 1);
    release({300, 420});
    EXPECT_FALSE(minimized());
    stroke({{300, 300}, {300, 360}, {300, 420}});
    EXPECT_TRUE(minimized());
}
