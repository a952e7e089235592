#pragma once

#include "Launcher/Appearance/LauncherSettingModel.h"

#include <QWidget>

namespace vl {

class DisabledOverlay;
class SegmentedControl;
class SwitchToggle;

// The launcher settings page: the launcher's on/off switch over two tabs, "general" (general
// and background cards) and "content" (link and panel cards). While the launcher is off the
// tabs are covered and do not react. Coming on screen it re-reads the store and shows the
// launcher, so every change is seen at once.
class LauncherSettingView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int pageWidth = 460;
    static constexpr qreal fontSize = 12;

    explicit LauncherSettingView(LauncherSettingModel::Hooks hooks, QWidget* parent = nullptr);

    LauncherSettingModel& model() { return *model_; }
    SwitchToggle* enableSwitch() const { return enable_; }
    SegmentedControl* tabs() const { return tabs_; }
    DisabledOverlay* overlay() const { return overlay_; }
    QWidget* sections() const { return sections_; }

    // The page never squeezes its cards: its window grows with it instead.
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return false; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildTab(const QString& id);
    void showEnabled(bool on);

    LauncherSettingModel* model_;
    SwitchToggle* enable_;
    QWidget* sections_;
    SegmentedControl* tabs_;
    DisabledOverlay* overlay_;
    QWidget* background_;
};

} // namespace vl
