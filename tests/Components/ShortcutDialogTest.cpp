/*
 * Runs the shortcut dialog together with the recorder it is given. Each fixture test gets a new
 * dialog whose binding reads and writes the fixture's stored member, which keeps its value until
 * the dialog saves. Key events sent to the dialog become a key position and flag bits, and these
 * form the current combination that is compared with the stored one. The helpers drain pending
 * events after each step, so queued work has run before a test looks at the result.
 */
#include "Components/ShortcutDialog.h"
#include "Base/Localization.h"
#include "Components/PillTextButton.h"
#include "Input/Keyboard.h"
#include "KitTestSupport.h"
#include "Platform/InputEvent.h"

#include <QKeyEvent>
#include <QPushButton>

namespace vl {
namespace {

// Key positions in the numbering of Keyboard::keyCode, not Qt key values: a press of Qt::Key_K has
// to come back as 40 and Qt::Key_J as 38.
constexpr std::uint16_t keyK = 40;
constexpr std::uint16_t keyJ = 38;

class ShortcutDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambdas capture the fixture, so the dialog sees whatever stored holds when it asks.
        // With an empty save handler, saving goes through the binding's setter.
        dialog = std::make_unique<ShortcutDialog>(
            "Shortcut", "",
            ShortcutDialog::Binding{[this] { return stored; }, [this](StoredShortcut s) { stored = s; }},
            ShortcutDialog::SaveHandler{}, nullptr, &recorder);
        dialog->show();
        test::drain();
    }
    void TearDown() override {
        // The dialog goes before the recorder it points to, and the drain runs whatever it left
        // queued while recorder and stored still exist.
        dialog.reset();
        test::drain();
    }

    // Sends the press alone, with no release, straight to the dialog, so the outcome does not
    // depend on which widget has the focus.
    void press(int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(dialog.get(), &event);
        test::drain();
    }
    // A click on the record button.
    void startRecording() {
        // The dialog opens listening, so a single toggle would stop it. Turning it off first makes
        // the next toggle a start by click, and in that mode even a bare Escape is recorded.
        if (recorder.recordingState().isRecording) {
            dialog->toggleRecording();
            test::drain();
        }
        dialog->toggleRecording();
        test::drain();
        ASSERT_TRUE(recorder.recordingState().isRecording);
    }

    StoredShortcut stored{keyK, EventFlags::Command};
    ShortcutRecorder recorder;
    // Declared last so that it is destroyed first, since it uses both members above.
    std::unique_ptr<ShortcutDialog> dialog;
};

// It opens listening: the first keys typed are the shortcut, and its button says so.
TEST_F(ShortcutDialogTest, OpensRecordingOnTheStoredShortcutWithoutChanges) {
    EXPECT_EQ(dialog->currentKeyCode(), keyK);
    EXPECT_EQ(dialog->currentFlags(), EventFlags::Command);
    EXPECT_FALSE(dialog->hasChanges());
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
    EXPECT_TRUE(dialog->clearButton()->isEnabled());
    EXPECT_TRUE(recorder.recordingState().isRecording);
    EXPECT_EQ(dialog->recordButton()->text(), localized("quova.shortcut.dialog.recording"));
    press(Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(dialog->currentKeyCode(), keyJ);
    EXPECT_TRUE(dialog->hasChanges());
    EXPECT_EQ(dialog->recordButton()->text(), Keyboard::shortcutText(keyJ, EventFlags::Control));
}

// Return and Escape as the first keys of the listening it opened with do what they do in any
// sheet: Return has nothing to confirm and the dialog listens on, Escape cancels.
TEST_F(ShortcutDialogTest, ABareReturnOrEscapeFirstIsNoShortcut) {
    ASSERT_TRUE(recorder.recordingState().isRecording);
    press(Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->currentKeyCode(), keyK);
    EXPECT_FALSE(dialog->hasChanges());
    EXPECT_TRUE(recorder.recordingState().isRecording) << "it stopped listening";
    press(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(dialog->isVisible());
    // Cancelling does not call the binding's setter, so the old combination survives.
    EXPECT_EQ(stored.keyCode, keyK);
    EXPECT_EQ(stored.flags, EventFlags::Command);
}

TEST_F(ShortcutDialogTest, StoredNoneShowsTheInvitationAndKeepsClearEnabled) {
    stored = StoredShortcut{};
    // The button shows the recording text while listening, so that has to end before loadCurrent
    // can put the newly stored value on it.
    dialog->stopRecording();
    test::drain();
    dialog->loadCurrent();
    // No shortcut is written as the pair of noKey and all 64 flag bits set, and shortcutText turns
    // that pair into the invitation.
    EXPECT_EQ(dialog->recordButton()->text(), Keyboard::shortcutText(Keyboard::noKey, ~std::uint64_t(0)));
    EXPECT_TRUE(dialog->clearButton()->isEnabled());
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
}

TEST_F(ShortcutDialogTest, RecordingTheSameCombinationKeepsConfirmDisabled) {
    startRecording();
    EXPECT_EQ(dialog->recordButton()->text(), localized("quova.shortcut.dialog.recording"));
    EXPECT_TRUE(recorder.hasEventTap());
    // Qt's Meta is stored as Command, so this repeats the stored combination. Changes are judged
    // by value, not by whether a recording took place.
    press(Qt::Key_K, Qt::MetaModifier);
    EXPECT_FALSE(recorder.recordingState().isRecording);
    EXPECT_FALSE(recorder.hasEventTap());
    EXPECT_EQ(dialog->currentKeyCode(), keyK);
    EXPECT_FALSE(dialog->hasChanges());

    startRecording();
    press(Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialog->currentKeyCode(), keyJ);
    EXPECT_EQ(dialog->currentFlags(), EventFlags::Control | EventFlags::Shift);
    EXPECT_TRUE(dialog->hasChanges());
    EXPECT_TRUE(dialog->confirmButton()->isEnabled());
}

TEST_F(ShortcutDialogTest, ConfirmWritesTheRecordedCombinationMasked) {
    startRecording();
    // Caps Lock, keypad and device-side bits never reach the stored flags.
    dialog->shortcutRecorded(keyJ,
                             EventFlags::Option | EventFlags::AlphaShift | EventFlags::NumericPad | 0x20);
    test::drain();
    // Only Option is left of the bits passed in, and already before save: the mask is applied when
    // the combination arrives.
    EXPECT_EQ(dialog->currentFlags(), EventFlags::Option);
    dialog->save();
    EXPECT_EQ(stored.keyCode, keyJ);
    EXPECT_EQ(stored.flags, EventFlags::Option);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ShortcutDialogTest, CancelAfterRecordingKeepsTheStoredShortcut) {
    // Started by a click, unlike the listening the dialog opens with, where a bare Escape cancels.
    startRecording();
    press(Qt::Key_Escape, Qt::NoModifier); // Escape is recorded, not taken as cancel
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->currentKeyCode(), Keyboard::keyCode("Escape"));
    dialog->cancelButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(stored.keyCode, keyK);
    EXPECT_EQ(stored.flags, EventFlags::Command);
}

TEST_F(ShortcutDialogTest, ClearThenConfirmStoresNone) {
    dialog->clearShortcut();
    EXPECT_TRUE(dialog->hasChanges());
    // The clearing itself turns the button off, not the lack of a shortcut: after loading a stored
    // none it stays enabled.
    EXPECT_FALSE(dialog->clearButton()->isEnabled());
    dialog->confirmButton()->click();
    EXPECT_EQ(stored.keyCode, 0xFFFF);
    EXPECT_EQ(stored.flags, ~std::uint64_t(0));
}

TEST_F(ShortcutDialogTest, ClearWithSaveHandlerReportsEmptyKey) {
    // The outer optional tells whether the handler was called at all, the inner one is the key it
    // was given.
    std::optional<std::optional<std::uint16_t>> savedKey;
    // Starts at 1 so that the 0 expected below can only come from the handler.
    std::uint64_t savedFlags = 1;
    ShortcutDialog withHandler(
        "Shortcut", "More",
        ShortcutDialog::Binding{[this] { return stored; }, [this](StoredShortcut s) { stored = s; }},
        [&](std::optional<std::uint16_t> key, std::uint64_t flags) {
            savedKey = key;
            savedFlags = flags;
        },
        nullptr, &recorder);
    withHandler.show();
    withHandler.clearShortcut();
    withHandler.save();
    ASSERT_TRUE(savedKey.has_value());
    EXPECT_FALSE(savedKey->has_value());
    // The handler's form of none is an empty key with flags 0, while the binding gets 0xFFFF with
    // all flag bits set.
    EXPECT_EQ(savedFlags, 0u);
    EXPECT_EQ(stored.keyCode, keyK); // the binding is left to the handler
}

TEST_F(ShortcutDialogTest, ClearWhileRecordingKeepsRecording) {
    startRecording();
    dialog->clearShortcut();
    test::drain();
    EXPECT_TRUE(recorder.recordingState().isRecording);
    // Clearing empties the current combination but leaves the listening on, so the next press
    // still lands as the new shortcut.
    EXPECT_FALSE(dialog->currentKeyCode());
    press(Qt::Key_J, Qt::AltModifier);
    EXPECT_EQ(dialog->currentKeyCode(), keyJ);
    EXPECT_EQ(dialog->currentFlags(), EventFlags::Option);
}

TEST_F(ShortcutDialogTest, SecondClickOrLeavingTheAppStopsRecordingWithoutResult) {
    startRecording();
    dialog->toggleRecording();
    test::drain();
    EXPECT_FALSE(recorder.recordingState().isRecording);
    EXPECT_FALSE(recorder.hasEventTap());
    press(Qt::Key_J, Qt::NoModifier); // not recorded any more
    EXPECT_EQ(dialog->currentKeyCode(), keyK);

    startRecording();
    // Emitting the application's signal by hand imitates a switch to another program without
    // involving the window system.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    test::drain();
    EXPECT_FALSE(recorder.recordingState().isRecording);
    EXPECT_EQ(dialog->recordButton()->text(), Keyboard::shortcutText(keyK, EventFlags::Command));
}

TEST_F(ShortcutDialogTest, ModifierPressesUpdateTheLiveFlags) {
    startRecording();
    // The press carries no Shift modifier yet and the release below still carries it, so the live
    // flags must follow from the key itself: added on press, removed on release. A modifier alone
    // does not finish the recording.
    press(Qt::Key_Shift, Qt::NoModifier);
    EXPECT_EQ(recorder.recordingState().currentFlags, EventFlags::Shift);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    QCoreApplication::sendEvent(dialog.get(), &release);
    test::drain();
    EXPECT_EQ(recorder.recordingState().currentFlags, 0u);
    EXPECT_TRUE(recorder.recordingState().isRecording);
}

TEST(ShortcutRecorder, MapsQtKeysToKeyPositions) {
    // A is position 0, so zero is a valid code; only an empty optional means that a key has no
    // position, as with Key_VolumeUp below.
    EXPECT_EQ(ShortcutRecorder::keyCodeFromQtKey(Qt::Key_A, {}), 0);
    EXPECT_EQ(ShortcutRecorder::keyCodeFromQtKey(Qt::Key_5, {}), 23);
    EXPECT_EQ(ShortcutRecorder::keyCodeFromQtKey(Qt::Key_5, Qt::KeypadModifier),
              Keyboard::keyCode("Numpad 5"));
    // Shift turns 1 into an exclamation mark, and the mapping has to lead back to the key that was
    // pressed.
    EXPECT_EQ(ShortcutRecorder::keyCodeFromQtKey(Qt::Key_Exclam, Qt::ShiftModifier), Keyboard::keyCode("1"));
    EXPECT_EQ(ShortcutRecorder::keyCodeFromQtKey(Qt::Key_F12, {}), 111);
    EXPECT_EQ(ShortcutRecorder::keyCodeFromQtKey(Qt::Key_Space, {}), 49);
    EXPECT_FALSE(ShortcutRecorder::keyCodeFromQtKey(Qt::Key_VolumeUp, {}));
    // The keypad modifier helps choose the key position but is no shortcut flag, so it is dropped
    // here.
    EXPECT_EQ(ShortcutRecorder::flagsFrom(Qt::ShiftModifier | Qt::MetaModifier | Qt::KeypadModifier),
              EventFlags::Shift | EventFlags::Command);
}

} // namespace
} // namespace vl
