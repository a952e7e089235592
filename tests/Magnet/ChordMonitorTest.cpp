// The chord monitor on the simulated desktop: which chord starts what, what ends it, and that
// modifier changes always reach the application.
#include "Base/Localization.h"
#include "MagnetSimFixture.h"

using namespace vl;

namespace {

constexpr auto Cmd = EventFlags::Command;
constexpr auto Ctrl = EventFlags::Control;
constexpr auto Alt = EventFlags::Option;
constexpr auto Shift = EventFlags::Shift;

// The tests' own reading of the monitor's state, so that a table row can name the outcome it
// expects.
enum class Operation { none, drag, resize };

// Looked up instead of spelled out, so that comparing it with `sources` does not tie the tests to
// one language's wording.
QString magnetTitle() {
    return localized("vantaloop.struct.feature.magnet.title");
}

// Tells the operation by which part listens to mouse moves, asking the drag first. This is
// narrower than isActive(): with a chord held over no window the monitor is active while this
// still gives none.
Operation running() {
    const auto& m = MagnetMonitor::shared();
    if (m.drag().isMouseMoveListening()) return Operation::drag;
    if (m.resize().isMouseMoveListening()) return Operation::resize;
    return Operation::none;
}

} // namespace

class ChordMonitor : public MagnetSimTest {
protected:
    // The window covers x 100 to 700 and y 100 to 500, so the pointer starts inside it. Over empty
    // desktop a chord becomes active without listening to moves, and the tests that expect a drag
    // or a resize would fail.
    void SetUp() override {
        MagnetSimTest::SetUp();
        addWindow({100, 100, 600, 400});
        desktop->setPointer({300, 300});
    }
};

TEST_F(ChordMonitor, PressedChordStartsItsOperation) {
    struct Case {
        const char* name;
        QString resizeChord; // stored raw value
        std::uint64_t flags;
        Operation operation;
    };
    // Extra modifiers do not spoil a match: Command+Control+Option still contains Control+Option.
    // Where the flags contain both chords, or both settings name the same one, the drag wins.
    const std::vector<Case> cases = {
        {"drag chord with Super held too", "OptionShift", Cmd | Ctrl | Alt, Operation::drag},
        {"both chords held: drag is tested first", "OptionShift", Ctrl | Alt | Shift, Operation::drag},
        {"resize chord", "OptionShift", Alt | Shift, Operation::resize},
        {"resize chord with Caps Lock", "OptionShift", Alt | Shift | EventFlags::AlphaShift,
         Operation::resize},
        {"the third chord starts nothing", "OptionShift", Ctrl | Shift, Operation::none},
        {"a chord's half starts nothing", "OptionShift", Alt, Operation::none},
        {"both keys hold the same chord: only drags", "ControlOption", Ctrl | Alt, Operation::drag},
        {"a stored text that is no chord reads as its fallback", "Option+Shift", Alt | Shift,
         Operation::resize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Storing the value is not enough: the monitor keeps the chords it last read until the
        // notification is posted, so without it a row would run with the previous row's resize
        // chord.
        SettingsStore::shared().setValue("magnetResizeShortcut", c.resizeChord);
        NotificationCenter::shared().post("MagnetConfigChanged");
        sources.clear();
        desktop->setPointer({300, 300});
        EXPECT_FALSE(hold(c.flags)) << "the change is passed on";
        EXPECT_EQ(running(), c.operation);
        EXPECT_EQ(monitor().isActive(), c.operation != Operation::none);
        EXPECT_TRUE(sources.isEmpty()) << "nothing is announced before a window is taken";
        // One step of 30 points right and 20 down is past the drag distance and takes the window,
        // which is what gets announced. The frame follows only from the next movement, so the
        // window stays in place for the next row.
        move({330, 320});
        EXPECT_EQ(sources, c.operation == Operation::none ? QStringList{} : QStringList{magnetTitle()});
        EXPECT_FALSE(release());
        EXPECT_EQ(running(), Operation::none);
        EXPECT_FALSE(monitor().isActive());
    }
}

// Starting and continuing follow different rules: the chord pressed picks the operation, but a
// running one goes on while the flags contain either chord, even the other operation's.
TEST_F(ChordMonitor, OperationLastsWhileEitherChordIsHeld) {
    hold(Ctrl | Alt);
    ASSERT_EQ(running(), Operation::drag);
    // Adding Shift, then letting go of Ctrl, keeps the drag: it never switches to a resize.
    for (const std::uint64_t flags : {Ctrl | Alt | Shift, Alt | Shift, Alt | Shift | Cmd}) {
        EXPECT_FALSE(hold(flags));
        EXPECT_EQ(running(), Operation::drag);
        EXPECT_TRUE(monitor().isActive());
    }
    // Releasing either chord fully ends it, whatever else stays down.
    hold(Cmd | Alt);
    // Command+Option contains neither chord: Control is missing for the drag, Shift for the
    // resize.
    EXPECT_EQ(running(), Operation::none);
    EXPECT_FALSE(monitor().isActive());
    EXPECT_TRUE(sources.isEmpty()) << "no window was taken";

    // Option is down in both steps, yet the new chord starts at once: an operation ended by its
    // modifiers needs no full release first, unlike one ended by a typed key.
    hold(Alt | Shift);
    ASSERT_EQ(running(), Operation::resize);
    hold(Ctrl | Alt); // now the drag chord: the resize goes on
    EXPECT_EQ(running(), Operation::resize);
    hold(Shift);
    EXPECT_EQ(running(), Operation::none);
}

TEST_F(ChordMonitor, NoWindowUnderThePointerListensToNothingButStaysActiveUntilRelease) {
    // Outside the window, whose far corner is at (700, 500).
    desktop->setPointer({1200, 800});
    hold(Ctrl | Alt);
    EXPECT_TRUE(monitor().isActive());
    EXPECT_EQ(running(), Operation::none);
    EXPECT_FALSE(listensToMoves());
    hold(Ctrl | Alt | Shift); // still held: no second start
    move({1250, 850});
    EXPECT_TRUE(sources.isEmpty()) << "nothing announced without a window";
    release();
    EXPECT_FALSE(monitor().isActive());
}

TEST_F(ChordMonitor, ChordsAreReadAgainOnlyWhenTheConfigurationChanges) {
    SettingsStore::shared().setValue("magnetDragShortcut", "ControlShift");
    hold(Ctrl | Alt);
    EXPECT_EQ(running(), Operation::drag) << "the change is not announced yet";
    release();
    NotificationCenter::shared().post("MagnetConfigChanged");
    // The drag now needs Control+Shift and the resize Option+Shift, so the old drag chord matches
    // neither.
    hold(Ctrl | Alt);
    EXPECT_EQ(running(), Operation::none);
    release();
    hold(Ctrl | Shift);
    EXPECT_EQ(running(), Operation::drag);
    release();
}

TEST_F(ChordMonitor, SwitchingTheFeatureOffRemovesTheListenerAndOnAgainAddsOne) {
    // Each listener that wants modifier changes adds one, so the expected 1 also relies on nothing
    // else in the fixture listening to them.
    const auto flagListeners = [] {
        int n = 0;
        for (const auto& l : InputEventManager::shared().keyboardListeners())
            n += l->wants(EventType::FlagsChanged);
        return n;
    };
    EXPECT_EQ(flagListeners(), 1);
    NotificationCenter::shared().post("MagnetConfigChanged"); // running already: nothing changes
    EXPECT_EQ(flagListeners(), 1);
    SettingsStore::shared().setValue("magnet", false);
    NotificationCenter::shared().post("MagnetConfigChanged");
    EXPECT_EQ(flagListeners(), 0);
    EXPECT_FALSE(Magnet::shared().isRunning());
    hold(Ctrl | Alt);
    EXPECT_EQ(running(), Operation::none);
    // Let go before switching on again, so that the chord below is a fresh press for the restarted
    // monitor.
    release();
    SettingsStore::shared().setValue("magnet", true);
    NotificationCenter::shared().post("MagnetConfigChanged");
    EXPECT_EQ(flagListeners(), 1);
    hold(Ctrl | Alt);
    EXPECT_EQ(running(), Operation::drag);
}
