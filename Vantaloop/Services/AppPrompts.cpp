/*
 * Routes alert and toast requests to whichever presenter is installed, with modal Qt message boxes
 * and Debug::print as fallbacks. The three presenters share one holder behind a mutex. Each setter
 * replaces one slot, and an empty function puts the fallback back, so the show functions can call
 * their slot without a check. Acting on the answer (quit, relaunch, onConfirm) is up to the
 * presenter; the show functions only pass the request on.
 */
#include "Services/AppPrompts.h"

#include "Base/AppIdentity.h"
#include "Base/Debug.h"
#include "Services/AppManager.h"

#include <QMessageBox>
#include <QPushButton>

#include <mutex>

namespace vl::AppPrompts {

namespace {

constexpr double restartDelay = 0.3;

// Restart wins when both flags are set, because restart() takes care of the quitting itself.
void runAfterAnswer(bool terminate, bool restart) {
    if (restart)
        AppManager::restart(restartDelay);
    else if (terminate)
        AppManager::terminate();
}

void fallbackOkAlert(const OkAlertRequest& request) {
    QMessageBox box(QMessageBox::NoIcon, request.title.isEmpty() ? AppIdentity::appName() : request.title,
                    request.message, QMessageBox::Ok);
    // Left to itself Qt guesses the format, and a message holding tags would show as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    runAfterAnswer(request.terminate, request.restart);
}

void fallbackCancelAlert(const CancelAlertRequest& request) {
    QMessageBox box(QMessageBox::NoIcon, request.title.isEmpty() ? AppIdentity::appName() : request.title,
                    request.message);
    box.setTextFormat(Qt::PlainText);
    QPushButton* confirm = box.addButton(request.confirmTitle, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(request.cancelTitle, QMessageBox::RejectRole);
    box.setDefaultButton(request.confirmDestroys ? cancel : confirm);
    box.exec();
    // Anything but a click on confirm, Escape included, takes the cancel path, which can quit but
    // not restart.
    if (box.clickedButton() == confirm) {
        // Runs before the quit or relaunch, so its work is done by then.
        if (request.onConfirm) request.onConfirm();
        runAfterAnswer(request.terminateOnConfirm, request.restartOnConfirm);
    } else {
        runAfterAnswer(request.terminateOnCancel, false);
    }
}

struct Presenters {
    std::mutex mutex;
    OkAlertPresenter ok = fallbackOkAlert;
    CancelAlertPresenter cancel = fallbackCancelAlert;
    ToastPresenter toast = Debug::print;
};

Presenters& presenters() {
    static Presenters p;
    return p;
}

} // namespace

void setOkAlertPresenter(OkAlertPresenter presenter) {
    std::lock_guard lock(presenters().mutex);
    presenters().ok = presenter ? std::move(presenter) : fallbackOkAlert;
}

void setCancelAlertPresenter(CancelAlertPresenter presenter) {
    std::lock_guard lock(presenters().mutex);
    presenters().cancel = presenter ? std::move(presenter) : fallbackCancelAlert;
}

void setToastPresenter(ToastPresenter presenter) {
    std::lock_guard lock(presenters().mutex);
    presenters().toast = presenter ? std::move(presenter) : Debug::print;
}

void resetPresenters() {
    setOkAlertPresenter({});
    setCancelAlertPresenter({});
    setToastPresenter({});
}

void showOkAlert(const OkAlertRequest& request) {
    OkAlertPresenter presenter;
    {
        // The lock covers only the copy: a presenter may block in a modal loop or install another
        // one, which would deadlock on this non-recursive mutex if it were still held.
        std::lock_guard lock(presenters().mutex);
        presenter = presenters().ok;
    }
    presenter(request);
}

void showCancelAlert(const CancelAlertRequest& request) {
    CancelAlertPresenter presenter;
    {
        std::lock_guard lock(presenters().mutex);
        presenter = presenters().cancel;
    }
    presenter(request);
}

void showToast(const QString& message) {
    ToastPresenter presenter;
    {
        std::lock_guard lock(presenters().mutex);
        presenter = presenters().toast;
    }
    presenter(message);
}

} // namespace vl::AppPrompts
