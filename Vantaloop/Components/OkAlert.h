#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace vl {

// A notice with one confirm button; a sheet on the window the user works in (a sheet included),
// or app-modal above our windows when none qualifies. Returns at once: the completion runs
// once the notice is dismissed. Main thread only.
class OkAlert {
public:
    static void show(const QString& title, const QString& message, bool terminate = false,
                     bool restart = false, std::function<void()> completion = {});

    static QWidget* parentWindow();
    static void handleResponse(bool terminate, bool restart, const std::function<void()>& completion);

private:
    static void present(const QString& title, const QString& message, bool terminate, bool restart,
                        std::function<void()> completion);
};

} // namespace vl
