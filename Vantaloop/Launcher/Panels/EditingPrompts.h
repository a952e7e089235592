#pragma once

#include <QString>

#include <functional>

namespace vl::editingprompts {

// Tells the user that an edit failed or was refused: an alert titled "launcher.error.title".
void showError(const QString& message);
// A web address the link sheet cannot take: says what a web link may open, under a title that
// says so; `afterwards` runs once it is dismissed.
void refuseWebAddress(const QString& message, std::function<void()> afterwards);
// A warning that does not stop what the user did.
void showWarning(const QString& message);
// Asks before a destructive step; onConfirm runs only on the confirm button. The message, when
// not empty, says more under the title.
void confirmDestructive(const QString& title, const QString& message, std::function<void()> onConfirm);

// Tests see the prompts instead of alerts.
struct Handlers {
    std::function<void(const QString& message)> error;
    std::function<void(const QString& message)> warning;
    std::function<void(const QString& title, const QString& message, std::function<void()> onConfirm)>
        confirm;
};
void setHandlers(Handlers handlers);

} // namespace vl::editingprompts
