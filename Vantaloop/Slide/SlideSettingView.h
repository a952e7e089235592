#pragma once

#include <QWidget>

#include <cstdint>

class QAbstractButton;
class QLabel;

namespace vl {

class CustomSlider;
class DisabledOverlay;
class ShortcutButton;
class ToggleRowButton;

// The Slide settings page: enable switch, shortcut, reveal delay, edge tolerance, visible
// margin, auto-undock and the slide tip. Every control writes its key at once.
class SlideSettingView final : public QWidget {
    Q_OBJECT
public:
    explicit SlideSettingView(QWidget* parent = nullptr);
    // Reads every value again from the stored settings.
    void reloadSettings();

    QAbstractButton* enableSwitch() const { return enable_; }
    QAbstractButton* autoUndockSwitch() const { return autoUndock_; }
    QWidget* settingsBlock() const { return block_; }
    // The block lies disabled under the frosted overlay while the feature is off.
    bool settingsCovered() const;
    CustomSlider* delaySlider() const { return delay_; }
    CustomSlider* marginSlider() const { return margin_; }
    QLabel* delayValue() const { return delayValue_; }

private:
    void openShortcutDialog();
    void writeNumber(const QString& key, double value, bool notify);
    void applyEnabled(bool on);

    QAbstractButton* enable_;
    QWidget* block_;
    DisabledOverlay* overlay_;
    ShortcutButton* shortcut_;
    CustomSlider* delay_;
    CustomSlider* distance_;
    CustomSlider* margin_;
    QLabel* delayValue_;
    QLabel* distanceValue_;
    QLabel* marginValue_;
    QAbstractButton* autoUndock_;
    ToggleRowButton* tip_;
};

// "%.1f" seconds through the localized delay text.
QString slideDelayText(double seconds);

// Whether a recorded shortcut can be stored: none at all, or a key with at least one
// modifier (a bare key would be taken from every application, so it is never claimed).
bool isStorableSlideShortcut(std::uint16_t keyCode, std::uint64_t flags);

} // namespace vl
