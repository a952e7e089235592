#pragma once

#include "Base/Clock.h"
#include "Base/NotificationCenter.h"
#include "Components/DisabledOverlay.h"
#include "Components/SwitchToggle.h"
#include "Gestures/SwiftKeyboardDetectionSection.h"
#include "Gestures/SwiftKeyboardShortcutSection.h"
#include "Gestures/SwiftMouseExcludeSection.h"
#include "Gestures/SwiftMouseGeneralSection.h"
#include "Gestures/SwiftMouseGestureSection.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace vl {

class SegmentedControl;

// The gesture settings page: a mouse tab and a keyboard tab, each with its feature's switch
// and its sections (covered and inert while the feature is off). The page writes only the two
// switches; the sections store their own settings. While the page lives it follows
// "SwiftMouseConfigChanged" with one observer, which goes with the page.
class SwiftSettingView final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kFontSize = 12;
    static constexpr int kWidth = 480;

    SwiftSettingView(const QString& tab, std::optional<QString> subTab, QWidget* parent = nullptr);

    // Shows the tab ("mouse" or "keyboard"), built anew from what is stored.
    void showTab(const QString& tab, std::optional<QString> subTab);
    QString selectedTab() const;
    // Re-reads the store into the shown sections.
    void reloadState();

    SegmentedControl* tabs() const { return tabs_; }
    SwitchToggle* enableSwitch() const { return enable_; }
    bool sectionsCovered() const;
    SwiftMouseGestureSection* mouseGestureSection() const { return mouseGestures_; }
    SwiftMouseGeneralSection* mouseGeneralSection() const { return mouseGeneral_; }
    SwiftMouseExcludeSection* mouseExcludeSection() const { return mouseExclude_; }
    // Says that mouse gestures are paused because another program holds the right button.
    QLabel* buttonNotice() const { return buttonNotice_; }
    // How often the mouse tab looks again at who holds the right button.
    static constexpr double buttonNoticeInterval = 1.0;
    SwiftKeyboardShortcutSection* keyboardShortcutSection() const { return keyboardShortcuts_; }
    SwiftKeyboardDetectionSection* keyboardDetectionSection() const { return keyboardDetection_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildTab(const QString& tab);
    QWidget* buildMouseSections(QWidget* parent);
    QWidget* buildKeyboardSections(QWidget* parent);
    void applyEnabled(bool on);
    void updateButtonNotice();

    QWidget* background_;
    SegmentedControl* tabs_;
    std::optional<QString> subTab_;
    QPointer<SwitchToggle> enable_;
    QPointer<QWidget> sections_;
    QPointer<DisabledOverlay> overlay_;
    QPointer<SwiftMouseGestureSection> mouseGestures_;
    QPointer<SwiftMouseGeneralSection> mouseGeneral_;
    QPointer<SwiftMouseExcludeSection> mouseExclude_;
    QPointer<QLabel> buttonNotice_;
    // Whether another program holds the right button changes without a word to us: looked at
    // again while the mouse tab shows.
    TimerHandle buttonNoticeTimer_;
    QPointer<SwiftKeyboardShortcutSection> keyboardShortcuts_;
    QPointer<SwiftKeyboardDetectionSection> keyboardDetection_;
    Observation mouseConfigObservation_;
};

} // namespace vl
