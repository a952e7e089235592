/*
 * Edits a shortcut as a draft: showing the dialog loads the stored value and starts the recorder,
 * a recorded key reaches the draft through shortcutRecorded, and save hands the draft on. The
 * recorder may be shared between dialogs, so startRecording takes over its callback and scope, and
 * the owner property tells the destructor whether that callback is still this dialog's. Changes of
 * the draft or of the recorder's state end in refresh, which works out the button texts and
 * enabled states anew.
 */
#include "Components/ShortcutDialog.h"

#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Components/Backgrounds.h"
#include "Components/KitStyle.h"
#include "Components/PillTextButton.h"
#include "Components/ShortcutButton.h"
#include "Components/TextTone.h"
#include "Input/Keyboard.h"
#include "Platform/InputEvent.h"
#include "Services/AppPrompts.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl {

namespace {
const QColor recordingOrange(255, 149, 0);
}

// Without a recorder from the caller the dialog uses the shared one. It owns neither, so a
// recorder passed in has to outlive the dialog: the destructor still reads it.
ShortcutDialog::ShortcutDialog(const QString& title, const QString& description, Binding binding,
                               SaveHandler onSave, QWidget* parent, ShortcutRecorder* recorder)
    : QDialog(parent), binding_(std::move(binding)), onSave_(std::move(onSave)),
      recorder_(recorder ? recorder : &ShortcutRecorder::shared()) {
    setWindowTitle(title);
    setFixedWidth(400);
    background_ =
        new BlurredBackground(VisualMaterial::underWindowBackground, BlendingMode::behindWindow, 1.0, this);
    // It is in no layout: it lies behind the other children, and resizeEvent keeps it as large as
    // the dialog.
    background_->lower();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);

    auto* heading = new QVBoxLayout();
    heading->setSpacing(5);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(kit::systemFont(17, QFont::DemiBold));
    titleLabel->setAlignment(Qt::AlignCenter);
    heading->addWidget(titleLabel);
    if (!description.isEmpty()) {
        auto* descriptionLabel = new QLabel(description, this);
        descriptionLabel->setTextFormat(Qt::PlainText);
        descriptionLabel->setFont(kit::systemFont(12));
        descriptionLabel->setAlignment(Qt::AlignCenter);
        descriptionLabel->setWordWrap(true);
        kit::setTextTone(descriptionLabel, kit::TextTone::secondary);
        heading->addWidget(descriptionLabel);
    }
    layout->addLayout(heading);

    recordButton_ = new PillTextButton(this);
    // Without focus it can't be pressed by Space, and a click on it doesn't move the keyboard.
    recordButton_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(recordButton_);

    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    clearButton_ = new QPushButton(localized(QStringLiteral("quova.shortcut.dialog.clear_shortcut")), this);
    cancelButton_ = new QPushButton(localized(QStringLiteral("quova.message.cancel")), this);
    confirmButton_ = new QPushButton(localized(QStringLiteral("quova.message.confirm")), this);
    // Push buttons in a QDialog are auto-default and would become the default as they get focus.
    // With that off, refresh alone decides which button is the default.
    for (QPushButton* button : {clearButton_, cancelButton_, confirmButton_})
        button->setAutoDefault(false);
    row->addWidget(clearButton_);
    row->addStretch(1);
    row->addWidget(cancelButton_);
    row->addWidget(confirmButton_);
    layout->addLayout(row);

    connect(recordButton_, &QAbstractButton::clicked, this, &ShortcutDialog::toggleRecording);
    connect(clearButton_, &QAbstractButton::clicked, this, &ShortcutDialog::clearShortcut);
    connect(cancelButton_, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(confirmButton_, &QAbstractButton::clicked, this, &ShortcutDialog::save);
    // The recorder ends a recording by itself once it has caught a key, so the button's look
    // follows this signal.
    connect(recorder_, &ShortcutRecorder::recordingStateChanged, this, &ShortcutDialog::refresh);
    // Keys typed after a switch to another application aren't meant for the dialog. Coming back
    // doesn't resume the recording.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && isVisible()) stopRecording();
    });
    refresh();
}

ShortcutDialog::~ShortcutDialog() {
    // A recorder left pointing at a destroyed dialog must not call back into it.
    // Another dialog may have taken the shared recorder over since: leave its callback alone.
    if (recorder_->property("vlCallbackOwner").value<QObject*>() != this) return;
    stopRecording();
    recorder_->onShortcutRecorded = nullptr;
    recorder_->setProperty("vlCallbackOwner", QVariant());
}

void ShortcutDialog::present() {
    if (parentWidget()) {
        setWindowModality(Qt::WindowModal);
        open();
    } else {
        show();
        raise();
        activateWindow();
    }
}

void ShortcutDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Read again at each show, so a draft left unconfirmed last time is dropped.
    loadCurrent();
    // It opens listening, and its button says so: the keys typed first are the shortcut.
    if (isWindow() && !recorder_->recordingState().isRecording) {
        // Not reached when the dialog is embedded in another window or the recorder is already
        // recording, so showing it doesn't interrupt a recording under way.
        startRecording();
        listeningSinceOpen_ = true;
    }
}

void ShortcutDialog::hideEvent(QHideEvent* event) {
    // Accepting, rejecting and closing all hide the dialog, so stopping here covers each of them.
    stopRecording();
    QDialog::hideEvent(event);
}

void ShortcutDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    background_->setGeometry(rect());
}

StoredShortcut ShortcutDialog::stored() const {
    // Without a reader the result is the "none" value, 0xFFFF with all flag bits set.
    return binding_.read ? binding_.read() : StoredShortcut{};
}

void ShortcutDialog::loadCurrent() {
    const StoredShortcut current = stored();
    currentKeyCode_ = current.keyCode;
    currentFlags_ = current.flags;
    hasChanges_ = false;
    refresh();
}

void ShortcutDialog::toggleRecording() {
    // Using the button ends the special treatment of Escape and Return, whether the click stops or
    // starts a recording.
    listeningSinceOpen_ = false;
    if (recorder_->recordingState().isRecording) {
        stopRecording();
        return;
    }
    startRecording();
}

void ShortcutDialog::startRecording() {
    // startEventTap does nothing while the tap is installed, so it is taken out first. Putting it
    // back also places it ahead of application event filters installed earlier, as Qt runs the
    // newest first. Callback and scope are replaced before the tap starts again, so a key it
    // catches goes to this dialog.
    recorder_->stopEventTap();
    // The recorder keeps the callback after this method returns, so it holds a guarded pointer
    // instead of a bare this.
    QPointer<ShortcutDialog> self(this);
    recorder_->setProperty("vlCallbackOwner", QVariant::fromValue<QObject*>(this));
    recorder_->onShortcutRecorded = [self](std::uint16_t keyCode, std::uint64_t flags) {
        if (self) self->shortcutRecorded(keyCode, flags);
    };
    recorder_->setScope(this);
    recorder_->setRecordingState(true, std::nullopt, 0);
    recorder_->startEventTap();
}

void ShortcutDialog::shortcutRecorded(std::uint16_t keyCode, std::uint64_t flags) {
    // The recorder calls stopEventTap right after its callback. If the restart below ran inside
    // that callback, its tap would be removed again at once, so the work goes to the main queue.
    MainQueue::async(this, [this, keyCode, flags] {
        // A bare Escape or Return before anything else, in the listening it opened with, does what
        // it does in any sheet (cancel; nothing while there is nothing to confirm) and is not
        // taken for a shortcut; once the button started a recording, they are recorded like any
        // key.
        const bool bare = (flags & EventFlags::ShortcutModifiers) == 0;
        const bool sheetKey = listeningSinceOpen_ && bare;
        if (sheetKey && keyCode == Keyboard::keyCode("Escape")) {
            listeningSinceOpen_ = false;
            reject();
            return;
        }
        if (sheetKey && (keyCode == Keyboard::keyCode("Return") || keyCode == 76 /* keypad Enter */)) {
            // listeningSinceOpen_ stays set, so a second Return is passed over too and Escape
            // still cancels.
            startRecording(); // still listening
            return;
        }
        listeningSinceOpen_ = false;
        currentKeyCode_ = keyCode;
        // Only the shortcut modifiers are kept: Caps Lock, keypad and side bits never reach the store.
        currentFlags_ = flags & EventFlags::ShortcutModifiers;
        updateHasChanges();
    });
}

void ShortcutDialog::updateHasChanges() {
    const StoredShortcut saved = stored();
    // Recording the stored combination again is no change: with key 12 stored, 12 under the same
    // flags leaves Confirm off, 12 under other flags turns it on. An empty draft counts as
    // changed.
    hasChanges_ = !(currentKeyCode_ && *currentKeyCode_ == saved.keyCode && currentFlags_ == saved.flags);
    refresh();
}

void ShortcutDialog::clearShortcut() {
    // Empties the recorder's values but keeps its recording flag, so a recording under way goes
    // on.
    recorder_->setRecordingState(recorder_->recordingState().isRecording, std::nullopt, 0);
    currentKeyCode_.reset();
    currentFlags_ = 0;
    // Set without comparing, so that the empty state can be confirmed.
    hasChanges_ = true;
    refresh();
}

void ShortcutDialog::save() {
    if (settling_) return;
    // An empty draft skips the check, so clearing can't be refused. A refusal returns before
    // anything is written and keeps the draft.
    if (currentKeyCode_ && saveCheck_ && !saveCheck_(*currentKeyCode_, currentFlags_)) return;
    if (onSave_) {
        onSave_(currentKeyCode_, currentFlags_);
    } else if (binding_.write) {
        // The binding has no optional key code, so an empty draft is written as the default
        // StoredShortcut, its "none" value.
        if (!currentKeyCode_)
            binding_.write(StoredShortcut{});
        else
            binding_.write(StoredShortcut{*currentKeyCode_, currentFlags_});
    }
    if (!settle_) {
        accept();
        return;
    }
    // Set before the buttons go off, so a refresh during the wait doesn't turn Confirm or Clear on
    // again.
    settling_ = true;
    for (QPushButton* button : {confirmButton_, cancelButton_, clearButton_})
        button->setEnabled(false);
    // The close may be called after the dialog is gone; it then does nothing.
    QPointer<ShortcutDialog> self(this);
    settle_([self] {
        if (self) self->accept();
    });
}

ShortcutDialog::SaveCheck ShortcutDialog::refusingBareKeys(QString message) {
    // The check owns its message, so it can outlive the caller's string.
    return [message = std::move(message)](std::uint16_t keyCode, std::uint64_t flags) {
        if (Keyboard::isUsableShortcut(keyCode, flags)) return true;
        AppPrompts::showToast(message);
        return false;
    };
}

void ShortcutDialog::stopRecording() {
    const RecordingState state = recorder_->recordingState();
    // The last key and flags are handed back as they were, so only the recording flag changes.
    recorder_->setRecordingState(false, state.currentKeyCode, state.currentFlags);
    recorder_->stopEventTap();
}

void ShortcutDialog::refresh() {
    const bool recording = recorder_->recordingState().isRecording;
    if (recording)
        recordButton_->setText(localized(QStringLiteral("quova.shortcut.dialog.recording")));
    else
        recordButton_->setText(ShortcutButton::textFor(currentKeyCode_, currentFlags_));
    recordButton_->setFill(recording ? std::optional<QColor>(recordingOrange) : std::nullopt);
    clearButton_->setEnabled(currentKeyCode_.has_value() && !settling_);
    confirmButton_->setEnabled(hasChanges_ && !settling_);
    // Confirm is the default only while there is a change, so Return has no default button to
    // press in an unchanged dialog.
    confirmButton_->setDefault(hasChanges_);
}

} // namespace vl
