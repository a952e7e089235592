#pragma once

#include "Components/ExcludedAppList.h"
#include "Store/SwiftMouseExcludeApp.h"

#include <QColor>

#include <optional>

namespace vl {

// The mouse tab's list of applications on which the right-button gestures stay off: an add
// button with the application picker, and per entry a button that switches the exclusion off
// (the entry stays, marked off) or on again. Changes go to the store, then the shared model
// reloads (the monitor reads its set at once, the list redraws one turn later).
class SwiftMouseExcludeSection final : public ExcludedAppList {
    Q_OBJECT
public:
    SwiftMouseExcludeSection(const QColor& color, qreal fz, QWidget* parent = nullptr);

    // The add flow's second half: the chosen application's desktop entry (nothing: cancelled).
    // The title is the entry's file name without its extension.
    void addChosenApplication(const std::optional<QString>& desktopFilePath);
    void toggleApplication(const SwiftMouseExcludeApp& app);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void chooseApplication();
};

} // namespace vl
