/*
 * Shows a one-button notice in stages: show() hands present() to AlertSupport, present() builds
 * and opens the panel, and the panel's finished signal leads to handleResponse.
 */
#include "Components/OkAlert.h"

#include "Base/Localization.h"
#include "Components/AlertSupport.h"

#include <QMessageBox>

namespace vl {

void OkAlert::show(const QString& title, const QString& message, bool terminate, bool restart,
                   std::function<void()> completion) {
    // Captures copies, since the call may run after the caller's strings are gone.
    AlertSupport::afterLoadingAlert(
        [=, completion = std::move(completion)] { present(title, message, terminate, restart, completion); });
}

QWidget* OkAlert::parentWindow() {
    return AlertSupport::findParentWindow();
}

void OkAlert::present(const QString& title, const QString& message, bool terminate, bool restart,
                      std::function<void()> completion) {
    QWidget* parent = parentWindow();
    QMessageBox* panel = AlertSupport::makePanel(parent, title, true, message);
    AlertSupport::addButton(*panel, localized(QStringLiteral("quova.message.confirm")),
                            AlertSupport::firstButton);
    // The panel is also the context object, so the connection ends with it.
    QObject::connect(panel, &QDialog::finished, panel,
                     [=] { handleResponse(terminate, restart, completion); });
    if (parent)
        AlertSupport::openAsSheet(*panel);
    else
        AlertSupport::openAppModal(*panel);
}

void OkAlert::handleResponse(bool terminate, bool restart, const std::function<void()>& completion) {
    // The completion runs before a quit or restart is requested. With both flags set, terminate
    // wins.
    if (completion) completion();
    if (terminate)
        requestTerminate();
    else if (restart)
        requestRestart(0.3);
}

} // namespace vl
