/*
 * Catches the next key pressed in the application's widgets and reports it as a key code with
 * flags. startEventTap installs the recorder as an application event filter and setRecordingState
 * makes that filter take keys; both are needed. A press goes from eventFilter through translateKey
 * to handleKeyDown, which ends the recording, calls onShortcutRecorded and removes the filter,
 * while modifier keys only update the current flags. State changes go through the main queue to
 * applyState, which announces them.
 */
#include "Components/ShortcutRecorder.h"

#include "Base/MainQueue.h"
#include "Input/Keyboard.h"
#include "Platform/InputEvent.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace vl {

namespace {

// One translator for all recorders, built on first use, so setting it doesn't depend on the order
// in which statics are initialised.
ShortcutRecorder::KeyTranslator& installedTranslator() {
    static ShortcutRecorder::KeyTranslator translator;
    return translator;
}

bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

// AltGr, Hyper and the lock keys count as modifiers above but have no bit here, so pressing one
// adds nothing to the flags and still doesn't end the recording.
std::uint64_t modifierBit(int key) {
    switch (key) {
    case Qt::Key_Shift:
        return EventFlags::Shift;
    case Qt::Key_Control:
        return EventFlags::Control;
    case Qt::Key_Alt:
        return EventFlags::Option;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return EventFlags::Command;
    default:
        return 0;
    }
}

std::optional<std::uint16_t> named(const char* name) {
    return Keyboard::keyCode(name);
}

// Counts installed filters, not recording states; tapInstalled_ keeps each recorder to one count.
int listeningRecorders = 0; // main thread

} // namespace

ShortcutRecorder::~ShortcutRecorder() {
    // Qt drops a destroyed filter by itself, but the count would stay too high without this.
    stopEventTap();
}

ShortcutRecorder& ShortcutRecorder::shared() {
    // Never deleted, so no destructor runs at exit, when the application object may be gone.
    static ShortcutRecorder* instance = new ShortcutRecorder();
    return *instance;
}

void ShortcutRecorder::setRecordingState(bool isRecording, std::optional<std::uint16_t> keyCode,
                                         std::uint64_t flags) {
    // The values are captured now and applied from the main queue, so recordingState() may still
    // give the old state right after the call.
    MainQueue::async(this,
                     [this, state = RecordingState{isRecording, keyCode, flags}] { applyState(state); });
}

void ShortcutRecorder::applyState(RecordingState state) {
    // Replaced before the signal, so slots reading recordingState() see the new state. The signal
    // is sent even when nothing differs.
    recordingState_ = state;
    emit recordingStateChanged();
}

void ShortcutRecorder::startEventTap() {
    auto* app = QCoreApplication::instance();
    if (!app || tapInstalled_) return;
    app->installEventFilter(this);
    tapInstalled_ = true;
    ++listeningRecorders;
}

bool ShortcutRecorder::isAnyListening() {
    return listeningRecorders > 0;
}

void ShortcutRecorder::stopEventTap() {
    if (!tapInstalled_) return;
    // The flag and the count below are reset even when the application object is gone.
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
    tapInstalled_ = false;
    --listeningRecorders;
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Qt delivers a key to the window object before the widget. Letting the first delivery pass
    // leaves the key to be taken once, at the widget, and makes the cast below valid.
    if (!recordingState_.isRecording || !watched->isWidgetType() ||
        (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride))
        return false;
    if (scope_ && static_cast<QWidget*>(watched)->window() != scope_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // While recording, the keys belong to the recorder: no shortcut or default button reacts.
    event->accept();
    // An accepted override makes Qt send the key as an ordinary press instead of firing a
    // shortcut; that press is the one recorded.
    if (type == QEvent::ShortcutOverride) return true;
    const std::uint64_t bit = modifierBit(key->key());
    if (isModifierKey(key->key())) {
        std::uint64_t flags = flagsFrom(key->modifiers());
        // The event's modifiers may or may not include the key itself, so its bit is set or
        // cleared by hand: with Control held, pressing Shift gives both, releasing it leaves
        // Control.
        flags = type == QEvent::KeyPress ? (flags | bit) : (flags & ~bit);
        MainQueue::async(this, [this, flags] {
            // Read when the queued work runs, so a state change queued earlier isn't overwritten
            // with old values.
            RecordingState state = recordingState_;
            state.currentFlags = flags;
            applyState(state);
        });
        return true;
    }
    if (type == QEvent::KeyRelease) return true;
    // A key without a code is swallowed and the recording goes on.
    if (const auto code = translateKey(*key)) handleKeyDown(*code, flagsFrom(key->modifiers()));
    return true;
}

void ShortcutRecorder::handleKeyDown(std::uint16_t keyCode, std::uint64_t flags) {
    MainQueue::async(this, [this, keyCode, flags] {
        // Recording is off before the callback runs, so the callback finds it finished. The flags
        // are those of the press, whatever is released meanwhile.
        applyState({false, keyCode, flags});
        if (onShortcutRecorded) onShortcutRecorded(keyCode, flags);
        stopEventTap();
    });
}

void ShortcutRecorder::setKeyTranslator(KeyTranslator translator) {
    installedTranslator() = std::move(translator);
}

std::optional<std::uint16_t> ShortcutRecorder::translateKey(const QKeyEvent& event) {
    // An installed translator has the last word: when it finds no code, the Qt mapping isn't
    // tried.
    if (installedTranslator()) return installedTranslator()(event);
    return keyCodeFromQtKey(event.key(), event.modifiers());
}

std::uint64_t ShortcutRecorder::flagsFrom(Qt::KeyboardModifiers modifiers) {
    std::uint64_t flags = 0;
    if (modifiers & Qt::ShiftModifier) flags |= EventFlags::Shift;
    if (modifiers & Qt::ControlModifier) flags |= EventFlags::Control;
    if (modifiers & Qt::AltModifier) flags |= EventFlags::Option;
    if (modifiers & Qt::MetaModifier) flags |= EventFlags::Command;
    return flags;
}

// Turns Qt's key value, which can change with Shift, back into the name of a key position and
// looks that up. Keypad names are tried before the general table; a key found in neither gives an
// empty result.
std::optional<std::uint16_t> ShortcutRecorder::keyCodeFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers & Qt::KeypadModifier;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        const char name[2] = {char('A' + (qtKey - Qt::Key_A)), 0};
        return named(name);
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        const int digit = qtKey - Qt::Key_0;
        // Key_7 gives "Numpad 7" with the keypad modifier and "7" without it.
        const std::string name = (keypad ? std::string("Numpad ") : std::string()) + char('0' + digit);
        return Keyboard::keyCode(name);
    }
    // Qt numbers these keys in sequence: Key_F5 is 4 past Key_F1, so the name is "F5".
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F14)
        return Keyboard::keyCode("F" + std::to_string(qtKey - Qt::Key_F1 + 1));
    // Comes first because the table below would turn a keypad plus into the "=" key. Keypad keys
    // not listed here, such as arrows, go on to that table.
    if (keypad) {
        switch (qtKey) {
        case Qt::Key_Period:
            return named("Decimal");
        case Qt::Key_Asterisk:
            return named("Multiply");
        case Qt::Key_Plus:
            return named("Plus");
        case Qt::Key_Slash:
            return named("Divide");
        case Qt::Key_Minus:
            return named("Minus");
        case Qt::Key_Equal:
            return named("Equals");
        case Qt::Key_Enter:
            return named("Enter");
        default:
            break;
        }
    }
    switch (qtKey) {
    // Shifted punctuation sits on the same key position as its unshifted form.
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return named("=");
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return named("-");
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return named("]");
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return named("[");
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return named("'");
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return named(";");
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return named("\\");
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return named(",");
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return named("/");
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return named(".");
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return named("`");
    // Digits typed with Shift arrive as their symbols and are placed as on a US keyboard: Shift+1
    // comes as Key_Exclam and gives "1".
    case Qt::Key_Exclam:
        return named("1");
    case Qt::Key_At:
        return named("2");
    case Qt::Key_NumberSign:
        return named("3");
    case Qt::Key_Dollar:
        return named("4");
    case Qt::Key_Percent:
        return named("5");
    case Qt::Key_AsciiCircum:
        return named("6");
    case Qt::Key_Ampersand:
        return named("7");
    case Qt::Key_ParenLeft:
        return named("9");
    case Qt::Key_ParenRight:
        return named("0");
    case Qt::Key_Return:
        return named("Return");
    case Qt::Key_Enter:
        return named("Enter");
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Key_Backtab, though it is the same key.
    case Qt::Key_Backtab:
        return named("Tab");
    case Qt::Key_Space:
        return named("Space");
    case Qt::Key_Backspace:
        // In these names "Delete" is the backspace key; Qt's Key_Delete is "Forward Delete".
        return named("Delete");
    case Qt::Key_Escape:
        return named("Escape");
    case Qt::Key_Delete:
        return named("Forward Delete");
    case Qt::Key_Help:
        return named("Help");
    case Qt::Key_Home:
        return named("Home");
    case Qt::Key_End:
        return named("End");
    case Qt::Key_PageUp:
        return named("Page Up");
    case Qt::Key_PageDown:
        return named("Page Down");
    case Qt::Key_Left:
        return named("Left Arrow");
    case Qt::Key_Right:
        return named("Right Arrow");
    case Qt::Key_Down:
        return named("Down Arrow");
    case Qt::Key_Up:
        return named("Up Arrow");
    case Qt::Key_Clear:
        return named("Clear");
    default:
        return std::nullopt;
    }
}

} // namespace vl
