#pragma once

#include "Launcher/Panels/LauncherSheet.h"

#include <optional>

class QLabel;

namespace vl {

class CustomSlider;
class DatabaseManager;

// The sheet that gives one panel a width of its own (100 to 400 in steps of 10) or returns it to
// the default width. Only confirm writes: a width equal to the default is stored as none, so the
// panel follows later changes of the default.
class PanelWidthDialog final : public LauncherSheet {
    Q_OBJECT
public:
    static constexpr double kDefaultPanelWidth = 230;

    PanelWidthDialog(DatabaseManager& store, qint64 panelId, const QString& panelName,
                     std::optional<double> currentWidth, QWidget* parent = nullptr);

    // The stored default width ("launcherPanelWidth"); 230 when none is stored or it is not a width.
    static double defaultWidth();
    // The panel's own width from the store's published panels, none when it follows the default.
    static std::optional<double> currentWidthOf(const DatabaseManager& store, qint64 panelId);

    double panelWidth() const { return panelWidth_; }
    void setPanelWidth(double width);
    CustomSlider* slider() const { return slider_; }
    QLabel* valueLabel() const { return valueLabel_; }
    QPushButton* useDefaultButton() const { return useDefaultButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* confirmButton() const { return confirmButton_; }

    void useDefault();
    void save();

private:
    DatabaseManager& store_;
    qint64 panelId_;
    QString panelName_;
    double panelWidth_;
    CustomSlider* slider_;
    QLabel* valueLabel_;
    QPushButton* useDefaultButton_;
    QPushButton* cancelButton_;
    QPushButton* confirmButton_;
};

} // namespace vl
