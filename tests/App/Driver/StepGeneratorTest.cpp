// The driver's steps: a pure function of the seed, the step's index and a coarse view of the
// desktop, so that a failing run replays and any prefix of it is a run of its own.
#include "Model/StepGenerator.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace vl::driver;

namespace {

std::vector<Step> run(uint32_t seed, int steps, const DesktopView& view) {
    std::vector<Step> out;
    for (int i = 0; i < steps; ++i)
        out.push_back(generateStep(seed, i, view));
    return out;
}

} // namespace

TEST(StepGenerator, ReplaysTheSameStepsAndSeedsDiffer) {
    const DesktopView view{.windows = 2, .trayRows = 9};
    EXPECT_EQ(run(7, 200, view), run(7, 200, view));
    EXPECT_NE(run(7, 200, view), run(8, 200, view));
    // A step does not depend on the steps before it: a prefix replays on its own.
    EXPECT_EQ(generateStep(7, 150, view), run(7, 151, view).back());
}

// Every step the player is handed can be played on the desktop the view describes; no tray row
// it walks to reaches Quit, the last.
TEST(StepGenerator, StepsStayWithinTheView) {
    for (const DesktopView view : {DesktopView{0, 1}, DesktopView{1, 5}, DesktopView{4, 12}})
        for (uint32_t seed = 1; seed <= 20; ++seed)
            for (int i = 0; i < 300; ++i) {
                const Step step = generateStep(seed, i, view);
                SCOPED_TRACE(describe(step));
                EXPECT_GE(step.window, -1);
                EXPECT_LT(step.window, view.windows);
                EXPECT_TRUE(step.x >= 0 && step.x < 1000 && step.y >= 0 && step.y < 1000);
                if (step.kind == StepKind::TrayMenuRow) {
                    EXPECT_GE(step.row, 1);
                    // Downs after a Right on a row without a submenu walk the menu itself.
                    EXPECT_LE(step.row + step.subRow, view.trayRows);
                }
                if (step.kind == StepKind::Key || step.kind == StepKind::DoubleTap) {
                    EXPECT_NE(step.key, 0);
                }
                if (step.kind == StepKind::Click) {
                    EXPECT_TRUE(step.count == 1 || step.count == 2);
                }
                if (step.kind == StepKind::MoveRelative || step.kind == StepKind::MoveAbsolute) {
                    EXPECT_GE(step.count, 1);
                }
                if (step.kind == StepKind::FocusBurst) {
                    EXPECT_GE(step.count, 2);
                    EXPECT_GE(step.paceMs, 0);
                }
                if (step.kind == StepKind::PickFile) {
                    EXPECT_TRUE(step.count == 0 || step.count == 1);   // a file or a folder
                    EXPECT_TRUE(step.button == 0 || step.button == 1); // Escape or Return
                }
            }
}

// A short round reaches every kind of step, and the editing chords a person types in a search
// box (Ctrl+A among them) come up within a CI round's length.
TEST(StepGenerator, AShortRoundReachesEveryKindAndTheEditingChords) {
    const DesktopView view{.windows = 1, .trayRows = 9};
    std::set<StepKind> kinds;
    std::set<uint8_t> ctrlKeys;
    for (uint32_t seed = 1; seed <= 3; ++seed)
        for (const auto& step : run(seed, 400, view)) {
            kinds.insert(step.kind);
            if (step.kind == StepKind::Key && step.modifiers == Ctrl) ctrlKeys.insert(step.key);
        }
    EXPECT_EQ(kinds.size(), size_t(kStepKinds));
    for (uint8_t key : {38, 54, 55, 53, 52}) // A, C, V, X, Z
        EXPECT_TRUE(ctrlKeys.contains(key)) << int(key);
}

TEST(StepGenerator, EachStepReadsAsOneLine) {
    for (int i = 0; i < 500; ++i) {
        const std::string line = describe(generateStep(3, i, {2, 9}));
        EXPECT_FALSE(line.empty());
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
    EXPECT_EQ(describe(Step{.kind = StepKind::Key, .key = 38, .modifiers = Ctrl | Shift}),
              "key Ctrl+Shift+38");
}

// Slide's shortcut matches Space with Shift held whatever else is held: those steps let the window
// under the pointer park partly off the screen.
TEST(StepGenerator, SlidesShortcutIsSpaceWithShiftHeld) {
    const auto key = [](uint8_t code, int modifiers) {
        return Step{.kind = StepKind::Key, .key = code, .modifiers = modifiers};
    };
    EXPECT_TRUE(slidesTheWindowUnderThePointer(key(65, Shift)));
    EXPECT_TRUE(slidesTheWindowUnderThePointer(key(65, Alt | Shift)));
    EXPECT_FALSE(slidesTheWindowUnderThePointer(key(65, 0)));
    EXPECT_FALSE(slidesTheWindowUnderThePointer(key(65, Ctrl | Alt)));
    EXPECT_FALSE(slidesTheWindowUnderThePointer(key(36, Shift)));
    EXPECT_FALSE(slidesTheWindowUnderThePointer(Step{.kind = StepKind::DoubleTap, .key = 65}));
}
