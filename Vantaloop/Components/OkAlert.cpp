#include "Components/OkAlert.h"

#include "App/Localization.h"
#include "Components/AlertSupport.h"
#include "Components/LoadingAlert.h"

#include <QMessageBox>

namespace vl {

void OkAlert::show(const QString& title, const QString& message, bool terminate, bool restart,
                   std::function<void()> completion) {
    if (LoadingAlert::shared().isShowing()) {
        LoadingAlert::shared().hide([=] { present(title, message, terminate, restart, completion); });
        return;
    }
    present(title, message, terminate, restart, std::move(completion));
}

QWidget* OkAlert::parentWindow() { return AlertSupport::findParentWindow(true); }

void OkAlert::present(const QString& title, const QString& message, bool terminate, bool restart,
                      std::function<void()> completion) {
    QWidget* parent = parentWindow();
    QMessageBox* panel = AlertSupport::makePanel(parent, title, true, message);
    AlertSupport::addButton(*panel, localized(QStringLiteral("quova.message.confirm")), AlertSupport::firstButton);
    if (parent) {
        panel->setProperty("vlSheet", true);
        panel->setWindowModality(Qt::WindowModal);
        QObject::connect(panel, &QDialog::finished, panel,
                         [=] { handleResponse(terminate, restart, completion); });
        panel->open();
        return;
    }
    panel->setWindowModality(Qt::ApplicationModal);
    panel->exec();
    handleResponse(terminate, restart, completion);
}

void OkAlert::handleResponse(bool terminate, bool restart, const std::function<void()>& completion) {
    if (completion) completion();
    if (terminate)
        requestTerminate();
    else if (restart)
        requestRestart(0.3);
}

} // namespace vl
