#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QKeyEvent;

namespace vl {

struct RecordingState {
    bool isRecording = false;
    std::optional<std::uint16_t> currentKeyCode;
    std::uint64_t currentFlags = 0;

    bool operator==(const RecordingState&) const = default;
};

// Records one key combination for the shortcut dialog. Its "event tap" watches only the key
// events delivered to this program's own windows (the focused dialog): nothing is captured
// globally, and the recorded key press is kept from the dialog so Return or Escape can be recorded.
class ShortcutRecorder final : public QObject {
    Q_OBJECT
public:
    using RecordedCallback = std::function<void(std::uint16_t keyCode, std::uint64_t flags)>;
    // Maps a key event to a virtual key code (A = 0); nothing for keys without a code.
    using KeyTranslator = std::function<std::optional<std::uint16_t>(const QKeyEvent&)>;

    ShortcutRecorder() = default;
    ~ShortcutRecorder() override;
    static ShortcutRecorder& shared();

    const RecordingState& recordingState() const { return recordingState_; }
    RecordedCallback onShortcutRecorded;

    // Replaces the state on the main queue (observers hear recordingStateChanged()).
    void setRecordingState(bool isRecording, std::optional<std::uint16_t> keyCode, std::uint64_t flags);
    void startEventTap();
    void stopEventTap();
    // Key presses count only when they reach this window (the recording sheet); none: any of
    // the program's own windows.
    void setScope(QWidget* window) { scope_ = window; }
    bool hasEventTap() const { return tapInstalled_; }
    // Some recorder of the program listens for a combination: the user is typing one for us.
    static bool isAnyListening();

    // The desktop layer may install a key-position translator; the default maps Qt's keys by name.
    static void setKeyTranslator(KeyTranslator translator);
    static std::optional<std::uint16_t> translateKey(const QKeyEvent& event);
    static std::optional<std::uint16_t> keyCodeFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers);
    // The shortcut modifier bits (Shift, Control, Option, Command) of Qt's modifiers.
    static std::uint64_t flagsFrom(Qt::KeyboardModifiers modifiers);

signals:
    void recordingStateChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyState(RecordingState state);
    void handleKeyDown(std::uint16_t keyCode, std::uint64_t flags);

    RecordingState recordingState_;
    bool tapInstalled_ = false;
    QPointer<QWidget> scope_;
};

} // namespace vl
