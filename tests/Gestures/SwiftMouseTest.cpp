// The mouse gestures' vocabulary, the stroke recogniser and the feature's defaults.
#include "GestureTestSupport.h"

#include "Gestures/SwiftMouse.h"
#include "Gestures/SwiftMouseGesture.h"
#include "Gestures/SwiftMouseManager.h"
#include "Gestures/SwiftMouseMonitor.h"
#include "Gestures/SwiftMouseOverlayWin.h"
#include "Gestures/SwiftMouseStroke.h"
#include "Input/InputEventManager.h"
#include "Platform/Sim/SimInput.h"

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::test;

namespace {

using D = SwiftMouseDirection;
using G = SwiftMouseGesture;

// A gesture matches only when both lists agree in length and order: right fails against right,
// down, and up fails against up, up. So repeats have to be merged before a stroke gets here. The
// gesture none matches nothing, not even an empty stroke.
TEST(SwiftMouseGestureTest, MatchesOnlyItsOwnTemplateAndTextsMatchExactly) {
    EXPECT_FALSE(matches(G::none, {}));
    EXPECT_FALSE(matches(G::none, {D::up}));
    EXPECT_FALSE(matches(G::up, {}));
    EXPECT_TRUE(matches(G::upLeft, {D::up, D::left}));
    EXPECT_FALSE(matches(G::upLeft, {D::left, D::up}));
    EXPECT_TRUE(matches(G::leftUp, {D::left, D::up}));
    EXPECT_FALSE(matches(G::right, {D::right, D::down}));
    EXPECT_FALSE(matches(G::up, {D::up, D::up}));

    // Gesture texts begin in lower case and direction texts in upper case. Both lookups are
    // case-sensitive and give nullopt for anything else, so changing a spelling makes values
    // already stored under the old one unreadable.
    EXPECT_EQ(swiftMouseGestureFromRaw("upLeft"), G::upLeft);
    EXPECT_EQ(swiftMouseGestureFromRaw("UpLeft"), std::nullopt);
    EXPECT_EQ(swiftMouseGestureFromRaw("upleft"), std::nullopt);
    EXPECT_EQ(swiftMouseDirectionFromRaw("Up"), D::up);
    EXPECT_EQ(swiftMouseDirectionFromRaw("up"), std::nullopt);

    // Thirteen gestures in menu order, each with a symbol of our own.
    ASSERT_EQ(kSwiftMouseGestures.size(), 13u);
    EXPECT_EQ(kSwiftMouseGestures.front(), G::none);
    EXPECT_EQ(kSwiftMouseGestures.back(), G::rightDown);
    // The loop includes none, so that entry needs a symbol in the resources too.
    for (G gesture : kSwiftMouseGestures)
        EXPECT_TRUE(QFile::exists(":/Symbols/" + gestureSymbolName(gesture) + ".svg"))
            << gestureSymbolName(gesture).toStdString();
}

struct RecogniserCase {
    const char* name;
    double distance;
    std::vector<QPointF> path;
    std::vector<D> expected;
};

TEST(SwiftMouseStrokeTest, RecognisesTheDirectionsOfAPath) {
    // Each coordinate stays within -13 to 13, so the farthest point is about 18.4 from the start.
    // Neighbours can lie farther apart: (8, -7) to (-12, 4) is about 22.8. Measuring from the
    // previous point instead of the anchor would therefore find directions here.
    std::vector<QPointF> jitter{{0, 0}}; // never more than 20 points from the start
    for (int i = 0; i < 50; ++i)
        jitter.emplace_back((i * 7) % 27 - 13, (i * 11) % 27 - 13);
    // The distance decides which segments are kept, not which are seen. At 100, the path right
    // 200, down 30, right 200 loses its 30, and the two rights then merge into one. With right 30,
    // down 30, right 30 none is long enough, so the first of the equal longest stands in. Jitter
    // forms no segment at all, so that fallback gives nothing there.
    const RecogniserCase cases[] = {
        {"empty", 20, {}, {}},
        {"one point", 20, {{0, 0}}, {}},
        {"a perfect diagonal counts as horizontal", 20, {{0, 0}, {15, 15}}, {D::right}},
        {"small steps add up against the anchor", 20, {{0, 0}, {0, 10}, {0, 20}, {0, 30}}, {D::down}},
        {"screen y grows downwards", 20, {{0, 0}, {0, -25}, {30, -25}}, {D::up, D::right}},
        {"repeats merge", 20, {{0, 0}, {0, 30}, {0, 60}, {40, 60}}, {D::down, D::right}},
        {"three segments stay three",
         20,
         {{0, 0}, {25, 0}, {25, 25}, {50, 25}},
         {D::right, D::down, D::right}},
        {"nothing kept: the earliest longest", 100, {{0, 0}, {30, 0}, {30, 30}, {60, 30}}, {D::right}},
        {"a short wobble drops, the rest collapses",
         100,
         {{0, 0}, {200, 0}, {200, 30}, {400, 30}},
         {D::right}},
        {"jitter near the start", 20, jitter, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(recognizeDirections(c.path, c.distance), c.expected) << c.name;
        // Fed point by point, the stroke reads the same at the end.
        if (c.path.size() >= 2) {
            // The constructor takes the first point, hence the loop from 1 and the guard: front()
            // on the empty path would be undefined. The distance is passed only to directions(),
            // so nothing may be dropped as too short while points are still coming in.
            SwiftMouseStroke stroke(c.path.front());
            for (std::size_t i = 1; i < c.path.size(); ++i)
                stroke.add(c.path[i]);
            EXPECT_EQ(stroke.directions(c.distance), c.expected) << c.name;
        }
    }
}

// Members are built in the order declared and destroyed in reverse. Each one refers to those above
// it, so moving feature or monitor up would hand them objects that don't exist yet.
class SwiftMouseFeatureTest : public GestureTest {
protected:
    std::shared_ptr<sim::SimInput> input = std::make_shared<sim::SimInput>();
    InputEventManager events{input};
    SwiftMouseOverlayWin overlay;
    SwiftMouseMonitor monitor{events, overlay};
    SwiftMouse feature{monitor};

    // Reads the stored texts in the order of kSwiftKeyboardActions, so an expected list is
    // compared by position and changes with that order.
    QStringList gestureKeys() const {
        QStringList texts;
        for (SwiftKeyboardAction action : kSwiftKeyboardActions)
            texts << text(SwiftMouse::settingsKey(action));
        return texts;
    }
};

TEST_F(SwiftMouseFeatureTest, FirstStartWritesEveryDefault) {
    feature.start();
    // Actions without a default gesture get the text "none" written too, rather than being left
    // without a value.
    EXPECT_EQ(gestureKeys(),
              QStringList({"down", "none", "right", "rightDown", "left", "leftDown", "none", "none", "up"}));
    EXPECT_DOUBLE_EQ(settings().doubleOr("swiftMouseDistance", 0), 20.1);
    EXPECT_DOUBLE_EQ(settings().doubleOr("swiftMousePathOpacity", 0), 0.85);
    EXPECT_EQ(text("swiftMouseMaximizeMode"), "Maximize");
    EXPECT_EQ(text("swiftMouseCloseMode"), "Standard");
    EXPECT_TRUE(settings().boolOr("swiftMouse", false));
    // The getters take a tenth off what is stored: 20.1 reads as 20.0 and 0.85 as 0.75.
    EXPECT_DOUBLE_EQ(SwiftMouse::gestureDistance(), 20.0);
    EXPECT_NEAR(SwiftMouse::pathOpacity(), 0.75, 1e-9);
    EXPECT_TRUE(monitor.isRunning());
    EXPECT_EQ(input->rightButtonClaimCount(), 1);
}

TEST_F(SwiftMouseFeatureTest, ADefaultGoesOnlyWhereNobodyHoldsIt) {
    // Another action holds the launcher's default; a link holds the close default.
    settings().setValue("swiftMouseSwitcher", "left");
    store().setSwiftMouseLink(7, "rightDown");
    settings().setValue("swiftMouseMinimize", "sideways"); // no gesture: left as it is
    // The link has to be in the store before start() looks for gestures that are already held.
    settleStore();
    feature.start();
    // The launcher would get left, but the switcher has it; close would get rightDown, but link 7
    // has it. Both are written as "none" instead of taking the gesture away from its holder.
    EXPECT_EQ(text("swiftMouseLauncher"), "none");
    EXPECT_EQ(text("swiftMouseClose"), "none");
    EXPECT_EQ(text("swiftMouseMinimize"), "sideways");
    // Text that names no gesture stays in the settings, while the getter answers with the action's
    // default, down.
    EXPECT_EQ(SwiftMouse::minimizeGesture(), G::down);
    // Values once written are never replaced.
    settings().setValue("swiftMouseDistance", 55.1);
    feature.start();
    EXPECT_DOUBLE_EQ(settings().doubleOr("swiftMouseDistance", 0), 55.1);
}

TEST_F(SwiftMouseFeatureTest, ModesReadBackWithTheirFallbacks) {
    // Mode texts are case-sensitive as well: "force" falls back to standard and "fullscreen" to
    // max. The setter writes the exact form that the getter accepts.
    settings().setValue("swiftMouseCloseMode", "force");
    EXPECT_EQ(SwiftMouse::closeMode(), SwiftCloseMode::standard);
    SwiftMouse::setCloseMode(SwiftCloseMode::force);
    EXPECT_EQ(text("swiftMouseCloseMode"), "Force");
    settings().setValue("swiftMouseMaximizeMode", "Fullscreen");
    EXPECT_EQ(SwiftMouse::maximizeMode(), SwiftMaximizeMode::full);
    settings().setValue("swiftMouseMaximizeMode", "fullscreen");
    EXPECT_EQ(SwiftMouse::maximizeMode(), SwiftMaximizeMode::max);
}

TEST_F(SwiftMouseFeatureTest, TurningOffResetsAndStopsOnce) {
    feature.start();
    ASSERT_TRUE(monitor.isRunning());
    settings().setValue("swiftMouse", false);
    // Nothing is drained before the checks, so the feature has to stop within post() itself and
    // give up its claim on the right button there.
    NotificationCenter::shared().post("SwiftMouseConfigChanged");
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_EQ(input->rightButtonClaimCount(), 0);
    NotificationCenter::shared().post("SwiftMouseConfigChanged");
    EXPECT_FALSE(feature.isRunning());
}

TEST_F(SwiftMouseFeatureTest, ExclusionsIgnoreLetterCaseAndLinkTextsMatchExactly) {
    store().addSwiftMouseExcludedApp("Editor", "Org.Example.Editor");
    store().setSwiftMouseLink(1, "up");
    store().setSwiftMouseLink(2, "Down"); // no gesture text
    // The manager loads from the store, so both writes must have settled before the two load
    // calls.
    settleStore();
    auto& manager = SwiftMouseManager::shared();
    manager.loadExcludedApps();
    manager.loadLinkGestures();
    EXPECT_TRUE(manager.isExcluded("org.example.editor"));
    EXPECT_TRUE(manager.isExcluded("ORG.EXAMPLE.EDITOR"));
    EXPECT_EQ(manager.linkId(G::up), 1);
    // Link 2 holds "Down", which is a direction's text and no gesture's, so the link is passed
    // over and down stays without a link.
    EXPECT_EQ(manager.linkId(G::down), std::nullopt);

    store().removeSwiftMouseExcludedApp("Org.Example.Editor");
    manager.loadExcludedApps();
    EXPECT_FALSE(manager.isExcluded("org.example.editor"));
    drain();
    // Removing an application keeps its entry and only turns it off, so the list still has one
    // element while isExcluded() already says no.
    ASSERT_EQ(manager.excludedApps().size(), 1);
    EXPECT_FALSE(manager.excludedApps().front().enabled);
}

} // namespace
