/*
 * Hands AppPrompts three callbacks, each of which passes the parts of a request to OkAlert,
 * CancelAlert or Toast, so the side that raises a prompt names no widget class.
 */
#include "Components/KitPrompts.h"

#include "Components/CancelAlert.h"
#include "Components/OkAlert.h"
#include "Components/Toast.h"
#include "Services/AppPrompts.h"

namespace vl {

void installKitPrompts() {
    AppPrompts::setOkAlertPresenter([](const OkAlertRequest& request) {
        OkAlert::show(request.title, request.message, request.terminate, request.restart);
    });
    AppPrompts::setCancelAlertPresenter([](const CancelAlertRequest& request) {
        // C++ wants the named options in the order their struct declares them, so reordering its
        // fields breaks this call.
        CancelAlert::show(request.title, request.message, request.confirmTitle, request.cancelTitle,
                          {.terminateOnConfirm = request.terminateOnConfirm,
                           .restartOnConfirm = request.restartOnConfirm,
                           .terminateOnCancel = request.terminateOnCancel,
                           .confirmDestroys = request.confirmDestroys,
                           .onConfirm = request.onConfirm});
    });
    AppPrompts::setToastPresenter([](const QString& message) { Toast::show(std::nullopt, message); });
}

} // namespace vl
