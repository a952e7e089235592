#pragma once

#include "Components/ExcludedAppList.h"
#include "Store/FocusExcludeApp.h"

#include <QColor>

#include <optional>

namespace vl {

// The exclusion list of the Focus settings page: the applications Focus leaves alone, an add
// button that offers the installed applications, and per entry a button that switches the
// exclusion off (kept in the list, marked as off) or on again. Entries are never deleted.
// Every change goes to the store and is followed by a reload of the shared list.
class FocusExcludeSection final : public ExcludedAppList {
    Q_OBJECT
public:
    FocusExcludeSection(const QColor& color, qreal fontSize, QWidget* parent = nullptr);

    // The add flow's second half: the chosen application's desktop entry (nothing: cancelled).
    void addChosenApplication(const std::optional<QString>& desktopFilePath);
    // The row button's flow for one entry.
    void toggle(const FocusExcludeApp& app);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void chooseApplication();
};

// The title Focus stores for a chosen application: the desktop entry's Name, else its file name.
QString excludedAppTitle(const QString& desktopFilePath);

} // namespace vl
