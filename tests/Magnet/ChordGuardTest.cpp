// What keeps a held chord from moving windows when the user meant something else: a keyboard
// shortcut typed with it, a hand resting on the mouse, one of our shortcut recorders, and a
// release the tap missed.
#include "Base/Localization.h"
#include "Components/ShortcutRecorder.h"
#include "MagnetSimFixture.h"

using namespace vl;

namespace {
constexpr std::uint16_t kKeyX = 7;
} // namespace

class ChordGuard : public MagnetSimTest {
protected:
    void SetUp() override {
        MagnetSimTest::SetUp();
        id = addWindow({100, 100, 600, 400});
        desktop->setPointer({300, 300});
    }
    QRectF start() const { return {100, 100, 600, 400}; }
    WindowNumber id = 0;
};

TEST_F(ChordGuard, AKeyTypedWithTheChordEndsTheOperationUntilTheChordIsReleased) {
    struct Case {
        const char* name;
        std::uint64_t chord;
        bool takenFirst; // the window was taken before the key
    };
    const Case cases[] = {{"drag chord, before a window was taken", kCtrlAlt, false},
                          {"drag chord, while dragging", kCtrlAlt, true},
                          {"resize chord, while resizing", kAltShift, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop->setPointer({300, 300});
        hold(c.chord);
        if (c.takenFirst) move({330, 320});
        const QRectF before = frameOf(id);
        EXPECT_FALSE(input->keyDown(kKeyX, c.chord)) << "the key goes on to the application";
        drain();
        EXPECT_FALSE(monitor().isActive());
        EXPECT_TRUE(monitor().waitsForRelease());
        EXPECT_FALSE(listensToMoves());
        move({480, 440});
        move({520, 470});
        EXPECT_EQ(frameOf(id), before) << "no window follows a shortcut's chord";
        // Pressing more modifiers of the chord starts nothing either.
        hold(c.chord | EventFlags::Command);
        move({560, 500});
        EXPECT_EQ(frameOf(id), before);
        release();
        EXPECT_FALSE(monitor().waitsForRelease());
    }
    // A plain chord drag after it still works.
    sources.clear();
    desktop->setPointer({300, 300});
    hold(kCtrlAlt);
    move({330, 320});
    move({350, 340});
    EXPECT_EQ(frameOf(id).topLeft() - start().topLeft(), QPointF(20, 20));
    EXPECT_EQ(sources, QStringList{localized("vantaloop.struct.feature.magnet.title")});
}

TEST_F(ChordGuard, AShortcutSwallowedByAnEarlierListenerStillEndsTheOperation) {
    // A link shortcut Control+Alt+X registered before Magnet.
    Magnet::shared().stopIfRunning();
    auto shortcut = InputEventManager::shared().addKeyboardListener(
        {KeyboardEventType::keyDown}, [](EventType, const InputEvent& e) -> const InputEvent* {
            return e.keyCode == kKeyX ? nullptr : &e;
        });
    Magnet::shared().start();
    hold(kCtrlAlt);
    EXPECT_TRUE(input->keyDown(kKeyX, kCtrlAlt));
    drain();
    EXPECT_FALSE(monitor().isActive());
    move({480, 440});
    EXPECT_EQ(frameOf(id), start());
    release();
    InputEventManager::shared().removeKeyboardListener(shortcut);
}

TEST_F(ChordGuard, PointerJitterBelowTheDragDistanceTakesNoWindow) {
    hold(kAltShift); // a common keyboard-layout switch
    move({304, 303});
    move({297, 302});
    move({303, 296});
    EXPECT_FALSE(monitor().resize().isResizingWindow());
    EXPECT_EQ(frameOf(id), start());
    EXPECT_TRUE(sources.isEmpty());
    settle();
    EXPECT_FALSE(toastShown());
    EXPECT_TRUE(desktop->actionLog().filter("raise").isEmpty());
    release();

    // Past the distance the window is taken; it follows from the next movement.
    hold(kAltShift);
    move({315, 300});
    EXPECT_TRUE(monitor().resize().isResizingWindow());
    EXPECT_EQ(sources.size(), 1);
}

TEST_F(ChordGuard, NothingHappensWhileOneOfOurShortcutRecordersListens) {
    ShortcutRecorder recorder;
    recorder.startEventTap();
    hold(kCtrlAlt);
    move({400, 380});
    move({450, 420});
    EXPECT_FALSE(monitor().isActive());
    EXPECT_FALSE(listensToMoves());
    EXPECT_EQ(frameOf(id), start());
    EXPECT_TRUE(sources.isEmpty()) << "nothing announced: the launcher and its dialogs stay open";
    // The recorder stops while the chord is still held: still nothing until it is released.
    recorder.stopEventTap();
    move({480, 440});
    EXPECT_EQ(frameOf(id), start());
    release();
    hold(kCtrlAlt);
    EXPECT_TRUE(monitor().isActive());
}

TEST_F(ChordGuard, AReleaseMissedWhileTheTapWasDownEndsTheDragWhenItRestarts) {
    hold(kCtrlAlt);
    move({330, 320});
    ASSERT_TRUE(monitor().drag().isDraggingWindow());
    // The chord is let go while the tap is down: no flags change arrives.
    input->disableTap();
    input->setHeldModifierFlags(0);
    InputEventManager::shared().checkHealth();
    drain();
    EXPECT_FALSE(monitor().isActive());
    EXPECT_FALSE(monitor().drag().isMouseMoveListening());
    const QRectF before = frameOf(id);
    move({500, 500});
    EXPECT_EQ(frameOf(id), before);

    // Still held across a restart: the drag goes on.
    desktop->setPointer({300, 300});
    hold(kCtrlAlt);
    move({330, 320});
    ASSERT_TRUE(monitor().drag().isDraggingWindow());
    input->disableTap();
    InputEventManager::shared().checkHealth();
    drain();
    EXPECT_TRUE(monitor().drag().isDraggingWindow());
    release();
}
