#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

namespace vl {

class CustomSlider;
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

    QCheckBox* enableSwitch() const { return enable_; }
    QWidget* settingsBlock() const { return block_; }
    CustomSlider* delaySlider() const { return delay_; }
    CustomSlider* marginSlider() const { return margin_; }
    QLabel* delayValue() const { return delayValue_; }

private:
    void openShortcutDialog();
    void writeNumber(const QString& key, double value, bool notify);

    QCheckBox* enable_;
    QWidget* block_;
    ShortcutButton* shortcut_;
    CustomSlider* delay_;
    CustomSlider* distance_;
    CustomSlider* margin_;
    QLabel* delayValue_;
    QLabel* distanceValue_;
    QLabel* marginValue_;
    QCheckBox* autoUndock_;
    ToggleRowButton* tip_;
};

// "%.1f" seconds through the localized delay text.
QString slideDelayText(double seconds);

} // namespace vl
