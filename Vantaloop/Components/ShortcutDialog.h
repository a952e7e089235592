#pragma once

#include "Components/ShortcutRecorder.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace vl {

class BlurredBackground;
class PillTextButton;

// A stored shortcut: key code 0xFFFF with all flag bits set means none.
struct StoredShortcut {
    std::uint16_t keyCode = 0xFFFF;
    std::uint64_t flags = ~std::uint64_t(0);
};

// The sheet in which the user records a shortcut: a record button, clear, cancel and confirm.
// It opens recording (a bare Escape first then cancels it, a bare Return is no shortcut); the
// button stops and starts a recording, in which Escape and Return are recorded too. The recorded
// combination stays in the dialog until confirmed; cancel leaves the stored one.
class ShortcutDialog final : public QDialog {
    Q_OBJECT
public:
    // The caller's stored value, read when the dialog shows and written on confirm.
    struct Binding {
        std::function<StoredShortcut()> read;
        std::function<void(StoredShortcut)> write;
    };
    // When set, replaces writing the binding on confirm: nothing as key code when cleared.
    using SaveHandler = std::function<void(std::optional<std::uint16_t> keyCode, std::uint64_t flags)>;

    // Whether a recorded combination may be saved; a refusal keeps the dialog open, and the
    // check tells the user why.
    using SaveCheck = std::function<bool(std::uint16_t keyCode, std::uint64_t flags)>;

    ShortcutDialog(const QString& title, const QString& description, Binding binding, SaveHandler onSave = {},
                   QWidget* parent = nullptr, ShortcutRecorder* recorder = nullptr);
    ~ShortcutDialog() override;

    // Opens as a sheet on the parent (window-modal), or free-standing without one.
    void present();

    std::optional<std::uint16_t> currentKeyCode() const { return currentKeyCode_; }
    std::uint64_t currentFlags() const { return currentFlags_; }
    bool hasChanges() const { return hasChanges_; }
    ShortcutRecorder& recorder() const { return *recorder_; }

    void setSaveCheck(SaveCheck check) { saveCheck_ = std::move(check); }
    // Handed the dialog's close after a save, to run once the write is committed; the buttons
    // are off meanwhile. Without one the dialog closes at once.
    using Settle = std::function<void(std::function<void()> close)>;
    void setSettle(Settle settle) { settle_ = std::move(settle); }
    // A check that refuses a key without Shift, Ctrl, Alt or Super (a function key aside): the
    // app would never claim it, as it would be taken from every application. `message` says so.
    static SaveCheck refusingBareKeys(QString message);

    void loadCurrent();
    void toggleRecording();
    void shortcutRecorded(std::uint16_t keyCode, std::uint64_t flags);
    void clearShortcut();
    void save();
    void stopRecording();

    PillTextButton* recordButton() const { return recordButton_; }
    QPushButton* clearButton() const { return clearButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* confirmButton() const { return confirmButton_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    StoredShortcut stored() const;
    void startRecording();
    void updateHasChanges();
    void refresh();

    Binding binding_;
    SaveHandler onSave_;
    SaveCheck saveCheck_;
    Settle settle_;
    bool settling_ = false;
    ShortcutRecorder* recorder_;
    std::optional<std::uint16_t> currentKeyCode_;
    std::uint64_t currentFlags_ = 0;
    bool hasChanges_ = false;
    bool listeningSinceOpen_ = false; // recording since it opened, nothing typed yet

    BlurredBackground* background_;
    PillTextButton* recordButton_;
    QPushButton* clearButton_;
    QPushButton* cancelButton_;
    QPushButton* confirmButton_;
};

} // namespace vl
