#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace vl {

// A question with a confirm and a cancel button, shown as a sheet on the window the user works
// in (a sheet included), or app-modal above our windows when none qualifies. Main thread only.
struct CancelAlertOptions {
    bool terminateOnConfirm = false;
    bool restartOnConfirm = false; // only when terminateOnConfirm is off
    bool terminateOnCancel = false;
    // Confirming removes, deletes or clears something: cancel is the default button, so Return
    // never destroys, and the confirm button is drawn as destructive.
    bool confirmDestroys = false;
    std::function<void()> onConfirm;
};

class CancelAlert {
public:
    using Options = CancelAlertOptions;

    static void show(const QString& title, const QString& message, const QString& confirmTitle,
                     const QString& cancelTitle, Options options = {});

    // The window the user works in (see AlertSupport::findParentWindow).
    static QWidget* parentWindow();
    static void handleResponse(int response, const Options& options);

private:
    static void present(const QString& title, const QString& message, const QString& confirmTitle,
                        const QString& cancelTitle, Options options);
};

} // namespace vl
