/*
 * Asks a two-button question and turns the answer into callbacks and quit or restart requests. The
 * request first waits for a loading alert to go, then the panel is built, opened without blocking,
 * and its result handled when it finishes. Callers therefore get control back before the user has
 * answered.
 */
#include "Components/CancelAlert.h"

#include "Components/AlertSupport.h"
#include "Components/DestructiveButton.h"

#include <QMessageBox>
#include <QPushButton>

namespace vl {

void CancelAlert::show(const QString& title, const QString& message, const QString& confirmTitle,
                       const QString& cancelTitle, Options options) {
    AlertSupport::afterLoadingAlert(
        [=, options = std::move(options)] { present(title, message, confirmTitle, cancelTitle, options); });
}

QWidget* CancelAlert::parentWindow() {
    return AlertSupport::findParentWindow();
}

void CancelAlert::present(const QString& title, const QString& message, const QString& confirmTitle,
                          const QString& cancelTitle, Options options) {
    // Looked up here rather than in show, because the windows may have changed while the loading
    // alert was closing.
    QWidget* parent = parentWindow();
    QMessageBox* panel = AlertSupport::makePanel(parent, title, !title.isEmpty(), message);
    QPushButton* confirm = AlertSupport::addButton(*panel, confirmTitle, AlertSupport::firstButton);
    QPushButton* cancel = AlertSupport::addButton(*panel, cancelTitle, AlertSupport::secondButton);
    if (options.confirmDestroys) {
        // Adding the first button made confirm the default, so this must come after both buttons
        // exist.
        panel->setDefaultButton(cancel);
        kit::markDestructive(confirm);
    }
    // The answer is read when the panel finishes, before it is deleted.
    QObject::connect(panel, &QDialog::finished, panel, [panel, options = std::move(options)] {
        handleResponse(AlertSupport::responseOf(*panel), options);
    });
    if (parent)
        AlertSupport::openAsSheet(*panel);
    else
        AlertSupport::openAppModal(*panel);
}

// Code 0, a panel closed without a button, matches neither branch and does nothing.
void CancelAlert::handleResponse(int response, const Options& options) {
    if (response == AlertSupport::firstButton) {
        // Runs before any quit or restart is requested, so its work isn't cut off. If both flags
        // are set, terminate wins.
        if (options.onConfirm) options.onConfirm();
        if (options.terminateOnConfirm)
            requestTerminate();
        else if (options.restartOnConfirm)
            requestRestart(0.3);
    } else if (response == AlertSupport::secondButton) {
        if (options.terminateOnCancel) requestTerminate();
    }
}

} // namespace vl
