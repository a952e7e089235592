/*
 * Shows error, warning and confirmation prompts, each going to an installed handler if there is
 * one and to an alert otherwise. The handlers form one shared set that setHandlers() replaces as a
 * whole, so passing an empty Handlers brings the alerts back.
 */
#include "Launcher/Panels/EditingPrompts.h"

#include "Base/Localization.h"
#include "Components/CancelAlert.h"
#include "Components/OkAlert.h"

namespace vl::editingprompts {

namespace {

Handlers& handlers() {
    static Handlers instance;
    return instance;
}

} // namespace

void setHandlers(Handlers replacement) {
    handlers() = std::move(replacement);
}

void showError(const QString& message) {
    if (handlers().error) return handlers().error(message);
    OkAlert::show(localized("launcher.error.title"), message);
}

void refuseWebAddress(const QString& message, std::function<void()> afterwards) {
    // Shares the error handler. With no alert to dismiss, afterwards runs as soon as the handler
    // returns.
    if (handlers().error) {
        handlers().error(message);
        if (afterwards) afterwards();
        return;
    }
    OkAlert::show(localized("launcher.add.web.refused.title"),
                  message + QStringLiteral("\n\n") + localized("launcher.add.web.refused.hint"), false, false,
                  std::move(afterwards));
}

void showWarning(const QString& message) {
    if (handlers().warning) return handlers().warning(message);
    OkAlert::show(localized("launcher.warning.title"), message);
}

void confirmDestructive(const QString& title, const QString& message, std::function<void()> onConfirm) {
    // The handler receives onConfirm and decides whether to run it; returning here keeps the
    // moved-from function out of the alert's options.
    if (handlers().confirm) return handlers().confirm(title, message, std::move(onConfirm));
    CancelAlertOptions options;
    options.onConfirm = std::move(onConfirm);
    options.confirmDestroys = true;
    CancelAlert::show(title, message, localized("quova.message.confirm"), localized("quova.message.cancel"),
                      std::move(options));
}

} // namespace vl::editingprompts
