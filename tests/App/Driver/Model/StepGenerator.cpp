/*
 * Draws the step for a given seed and index by weighted chance, fitted to how many windows of ours
 * are open and how many tray rows may be walked. Each call starts a fresh random engine, so a step
 * depends on the seed, the index and the view, not on the steps drawn before it. A replay meets
 * the same steps as long as the view is the same at each index.
 */
#include "StepGenerator.h"

#include <algorithm>
#include <array>
#include <random>

namespace vl::driver {

namespace {

// X key codes on the test server (evdev code + 8).
constexpr std::array<uint8_t, 36> kTyping = {24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 38, 39,
                                             40, 41, 42, 43, 44, 45, 46, 52, 53, 54, 55, 56,
                                             57, 58, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
constexpr uint8_t kReturn = 36, kEscape = 9, kTab = 23, kBackSpace = 22, kUp = 111, kDown = 116, kLeft = 113,
                  kRight = 114, kSpace = 65, kHome = 110, kEnd = 115;
constexpr std::array<uint8_t, 11> kEditing = {kReturn, kEscape, kTab,   kBackSpace, kUp, kDown,
                                              kLeft,   kRight,  kSpace, kHome,      kEnd};
constexpr std::array<uint8_t, 5> kClipboardLetters = {38 /*A*/, 54 /*C*/, 55 /*V*/, 53 /*X*/, 52 /*Z*/};
constexpr uint8_t kControlL = 37, kShiftL = 50, kAltL = 64, kSuperL = 133;
constexpr std::array<uint8_t, 4> kModifierKeys = {kControlL, kShiftL, kAltL, kSuperL};

class Dice {
public:
    // Seed and index are mixed together, so neighbouring steps get unrelated draws. The engine's
    // output is fixed by the C++ standard but the distributions' is not, so another standard
    // library may turn the same seed into other steps.
    Dice(uint32_t seed, int index) {
        std::seed_seq sequence{seed, uint32_t(index), 0x56'4c'44'52u};
        engine_.seed(sequence);
    }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
    bool chance(int percent) { return between(1, 100) <= percent; }
    // The values must not be empty: the upper bound would be -1, below the lower one.
    template <typename Array> auto pick(const Array& values) {
        return values[between(0, int(values.size()) - 1)];
    }

private:
    std::mt19937 engine_;
};

// Of 100 keys, 40 are plain typing, 30 editing keys, 15 Ctrl with a clipboard letter and 15
// chords.
Step keyStep(Dice& dice) {
    Step step{.kind = StepKind::Key};
    const int roll = dice.between(1, 100);
    if (roll <= 40) {
        step.key = dice.pick(kTyping);
    } else if (roll <= 70) {
        step.key = dice.pick(kEditing);
        if (dice.chance(15)) step.modifiers = Shift;
    } else if (roll <= 85) {
        step.key = dice.pick(kClipboardLetters);
        step.modifiers = Ctrl;
    } else {
        // Chords of every modifier: the tools' shortcuts live among them.
        step.key = dice.chance(50) ? dice.pick(kTyping) : dice.pick(kEditing);
        // At least one modifier is held, and Shift alone is drawn again, which leaves 14 of the 15
        // sets.
        do
            step.modifiers = dice.between(1, 15);
        while (step.modifiers == Shift);
    }
    return step;
}

Step pointerStep(Dice& dice, StepKind kind, const DesktopView& view) {
    Step step{.kind = kind};
    // With no window open the chance is not drawn at all, so the later draws shift too: the same
    // seed and index then give other positions.
    step.window = view.windows > 0 && !dice.chance(15) ? dice.between(0, view.windows - 1) : -1;
    step.x = dice.between(0, 999);
    step.y = dice.between(0, 999);
    const int button = dice.between(1, 10);
    // Six in ten are the left button, three the right and one the middle.
    step.button = button <= 6 ? 1 : button <= 9 ? 3 : 2;
    if (kind == StepKind::Click) step.count = dice.chance(20) ? 2 : 1;
    if (kind == StepKind::Drag || kind == StepKind::WarpStroke) {
        // The end may lie up to a fifth of the target's size outside it, so strokes also leave the
        // window.
        step.x2 = dice.between(-200, 1199);
        step.y2 = dice.between(-200, 1199);
    }
    return step;
}

} // namespace

Step generateStep(uint32_t seed, int index, const DesktopView& view) {
    Dice dice(seed, index);
    // Weights out of 100; with none of our windows open the tray gets the clicks' share.
    const int trayWeight = view.windows == 0 ? 30 : 10;
    // The kinds after the tray weigh 90 together. With windows open the roll is 1 to 100; with
    // none it is 1 to 120 and the tray has 30 of them, one in four.
    int roll = dice.between(1, 100 + trayWeight - 10);
    // Each test takes its weight off the roll, and the first to bring it to 0 or below wins. A
    // roll of 60 with windows open goes to 50, 25, 19 and -5: a key. Changing a weight or the
    // order changes what existing seeds play.
    if ((roll -= trayWeight) <= 0) {
        if (dice.chance(70)) {
            const int rows = std::max(1, view.trayRows);
            const int row = dice.between(1, rows);
            // On a row without a submenu the Right key does nothing and the further Downs walk on
            // down the menu itself: they stop short of Quit, the row after the last.
            const bool into = dice.chance(30) && row < rows;
            // With 8 rows and row 6, subRow is at most 2, so even a walk down the menu itself ends
            // on row 8.
            return Step{.kind = StepKind::TrayMenuRow,
                        .row = row,
                        .subRow = into ? dice.between(1, std::min(3, rows - row)) : 0};
        }
        return Step{.kind = StepKind::TrayClick, .button = dice.chance(80) ? 1 : 3};
    }
    if ((roll -= 25) <= 0) return pointerStep(dice, StepKind::Click, view);
    if ((roll -= 6) <= 0) return pointerStep(dice, StepKind::Drag, view);
    if ((roll -= 24) <= 0) return keyStep(dice);
    // Two of the keys' share.
    if ((roll -= 2) <= 0)
        return Step{.kind = StepKind::BrowserFrame,
                    .x2 = dice.between(-250, 250),
                    .y2 = dice.between(-200, 200),
                    .dx = dice.between(-300, 300),
                    .dy = dice.between(-200, 200)};
    // Two more of the keys' share.
    if ((roll -= 2) <= 0)
        return Step{.kind = StepKind::DropFile,
                    .count = dice.chance(50) ? 1 : 0,
                    .x = dice.between(0, 999),
                    .y = dice.between(0, 999)};
    // Two more of the keys' share.
    if ((roll -= 2) <= 0)
        return Step{
            .kind = StepKind::PickFile, .button = dice.chance(75) ? 1 : 0, .count = dice.chance(50) ? 1 : 0};
    // Two of the keys' share, so that the other steps of a seed stay what they were.
    if ((roll -= 2) <= 0)
        return Step{.kind = StepKind::FocusBurst,
                    .count = dice.between(2, 9),
                    .paceMs = dice.pick(std::array{0, 0, 60, 250}),
                    .altTab = dice.chance(40)};
    if ((roll -= 2) <= 0) return Step{.kind = StepKind::Theme};
    if ((roll -= 4) <= 0) return Step{.kind = StepKind::DoubleTap, .key = dice.pick(kModifierKeys)};
    // Braced initializers run in the order written, so count is drawn first, then dx, then dy.
    if ((roll -= 7) <= 0)
        return Step{.kind = StepKind::MoveRelative,
                    .count = dice.between(1, 12),
                    .dx = dice.between(-400, 400),
                    .dy = dice.between(-300, 300)};
    if ((roll -= 7) <= 0) {
        auto step = pointerStep(dice, StepKind::MoveAbsolute, view);
        // pointerStep leaves count at 1 for this kind; here it becomes the number of motion steps.
        step.count = dice.between(1, 12);
        return step;
    }
    if ((roll -= 2) <= 0) return pointerStep(dice, StepKind::Warp, view);
    if ((roll -= 2) <= 0) return Step{.kind = StepKind::OtherWindow};
    if ((roll -= 1) <= 0) return pointerStep(dice, StepKind::WarpStroke, view);
    if ((roll -= 1) <= 0) return Step{.kind = StepKind::Monitor};
    // Takes the one part in the weights that is left over. The count is the workspace, 0 in 70 of
    // 100 draws.
    return Step{.kind = StepKind::Workspace, .count = dice.chance(70) ? 0 : 1};
}

} // namespace vl::driver
