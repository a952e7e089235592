#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QPushButton;
class QWidget;

namespace vl {

// What the alerts ask of the application after an answer; by default the app services' quit
// and relaunch. Tests install their own.
struct AlertAppActions {
    std::function<void()> terminate;
    std::function<void(double delaySeconds)> restart;
};
void setAlertAppActions(AlertAppActions actions);
void requestTerminate();
void requestRestart(double delaySeconds);

namespace AlertSupport {

// Response codes of the alert panel's buttons, first and second.
constexpr int firstButton = 1000;
constexpr int secondButton = 1001;

// The window the user works in, a sheet or another alert included: the active window, else the
// topmost modal one, else the first visible ordinary window (level 0). Nothing when none qualifies.
QWidget* findParentWindow();
// A message panel with the kit's common appearance: no window title, no window buttons.
QMessageBox* makePanel(QWidget* parent, const QString& title, bool setTitle, const QString& message);
// Adds a button that answers with the given response code.
QPushButton* addButton(QMessageBox& panel, const QString& text, int response);
// Maps the button clicked on a panel to firstButton / secondButton, or 0.
int responseOf(const QMessageBox& panel);
// Opens the panel window-modal on its parent (transient for it, so stacked above it) and gives
// it the keyboard.
void openAsSheet(QMessageBox& panel);
// Opens a panel that has no window to go on: application-modal and kept above every window of
// ours (the launcher floats), with the keyboard. Never a nested event loop.
void openAppModal(QMessageBox& panel);
// Runs present now, or once the loading alert has gone when it shows: one sheet at a time.
void afterLoadingAlert(std::function<void()> present);

} // namespace AlertSupport
} // namespace vl
