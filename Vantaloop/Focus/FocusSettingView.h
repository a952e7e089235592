#pragma once

#include "Base/NotificationCenter.h"

#include <QComboBox>
#include <QVariant>
#include <QWidget>

class QLabel;

namespace vl {

class CustomSlider;
class DisabledOverlay;
class FocusExcludeSection;
class ShortcutButton;
class SwitchToggle;
class ToggleRowButton;

// One option of a settings picker: its title, tagged with the option's stored value.
void pickerOptionRow(QComboBox& picker, const QString& title, const QVariant& option);

// The Focus settings page: the enable switch, then the general, animation, clear-band and
// panel-hiding cards and the exclusion list. Every control writes its key and posts
// "FocusConfigChanged" when the user changes it; the page re-reads the store when it comes on
// screen and on every "FocusConfigChanged", without writing anything back.
class FocusSettingView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int pageWidth = 460;
    static constexpr qreal fontSize = 12;

    explicit FocusSettingView(QWidget* parent = nullptr);

    // Puts the stored values into the controls.
    void reload();
    // The page never squeezes its cards: its window grows with it instead.
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return false; }

    struct Controls {
        SwitchToggle* enable = nullptr;
        ShortcutButton* shortcut = nullptr;
        QComboBox* style = nullptr;
        QComboBox* color = nullptr;
        CustomSlider* opacity = nullptr;
        QLabel* opacityLabel = nullptr;
        CustomSlider* blur = nullptr;
        QLabel* blurLabel = nullptr;
        QLabel* blurNote = nullptr; // the compositor does not blur behind windows
        ToggleRowButton* animation = nullptr;
        QWidget* durationRow = nullptr;
        CustomSlider* duration = nullptr;
        QLabel* durationLabel = nullptr;
        ToggleRowButton* topTransparent = nullptr;
        QWidget* distanceRow = nullptr;
        CustomSlider* distance = nullptr;
        QLabel* distanceLabel = nullptr;
        QComboBox* systemUI = nullptr;
        QLabel* systemUINote = nullptr;
        QWidget* sections = nullptr;
        DisabledOverlay* disabledOverlay = nullptr;
        FocusExcludeSection* exclude = nullptr;
    };
    const Controls& controls() const { return c_; }
    // Opens the shortcut dialog as the shortcut button does.
    void showShortcutDialog();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildGeneral();
    QWidget* buildAnimation();
    QWidget* buildTopTransparent();
    QWidget* buildSystemUI();
    void updateLabels();
    void updateEnabledState(bool on);
    // A compositor runs but does not blur behind windows: the blur can only be a tint.
    static bool blurShowsAsTint();

    Controls c_;
    Observation configObservation_;
};

} // namespace vl
