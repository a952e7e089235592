#pragma once

#include <QString>

#include <functional>

namespace vl {

// A one-button alert.
struct OkAlertRequest {
    QString title;
    QString message;
    bool terminate = false; // quit the app after the answer
    bool restart = false;   // relaunch the app after the answer
};

// A two-button alert.
struct CancelAlertRequest {
    QString title;
    QString message;
    QString confirmTitle;
    QString cancelTitle;
    bool terminateOnConfirm = false;
    bool restartOnConfirm = false;
    bool terminateOnCancel = false;
    std::function<void()> onConfirm;
    // Confirming removes or clears something: Return answers Cancel.
    bool confirmDestroys = false;
};

// The app core asks for alerts and toasts through these seams; the interface kit installs
// its own windows. Until it does, alerts are plain message boxes and toasts are printed.
namespace AppPrompts {

using OkAlertPresenter = std::function<void(const OkAlertRequest&)>;
using CancelAlertPresenter = std::function<void(const CancelAlertRequest&)>;
using ToastPresenter = std::function<void(const QString& message)>;

void setOkAlertPresenter(OkAlertPresenter presenter);
void setCancelAlertPresenter(CancelAlertPresenter presenter);
void setToastPresenter(ToastPresenter presenter);
// Back to the built-in fallbacks (tests).
void resetPresenters();

void showOkAlert(const OkAlertRequest& request);
void showCancelAlert(const CancelAlertRequest& request);
void showToast(const QString& message);

} // namespace AppPrompts
} // namespace vl
