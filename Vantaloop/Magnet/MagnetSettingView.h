#pragma once

#include <QColor>
#include <QWidget>

namespace vl {

class DisabledOverlay;
class GridSection;
class MagnetShortcutChoice;
class MagnetShortcutSection;
class SwitchToggle;
class ToggleRowButton;

// The Magnet settings page: the feature switch, the grid section, the drag and resize chord
// sections and the tip switch. Every control stores its key at once; while the feature is off the
// sections are covered and take no clicks.
class MagnetSettingView final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kFontSize = 12;
    static constexpr int kWidth = 490;

    explicit MagnetSettingView(QWidget* parent = nullptr);

    SwitchToggle* enableSwitch() const { return enable_; }
    GridSection* gridSection() const { return grids_; }
    MagnetShortcutSection* dragSection() const { return drag_; }
    MagnetShortcutSection* resizeSection() const { return resize_; }
    ToggleRowButton* tipRow() const { return tip_; }
    bool sectionsCovered() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyEnabled(bool on);

    QWidget* background_;
    SwitchToggle* enable_;
    QWidget* sections_;
    DisabledOverlay* overlay_;
    MagnetShortcutChoice* choice_;
    GridSection* grids_;
    MagnetShortcutSection* drag_;
    MagnetShortcutSection* resize_;
    ToggleRowButton* tip_;
};

} // namespace vl
