/*
 * Keeps a window's level as a dynamic property on the widget, which of() prefers over what it
 * derives from the window type and the stay-on-top hints, while set() also switches the hint
 * itself.
 */
#include "Components/WindowLevel.h"

#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace vl::WindowLevel {

namespace {
constexpr const char* levelProperty = "vlWindowLevel";
}

int of(const QWidget* window) {
    const QVariant stored = window->property(levelProperty);
    if (stored.isValid()) return stored.toInt();
    const Qt::WindowFlags flags = window->windowFlags();
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet) return popUpMenu;
    if (flags.testFlag(Qt::WindowStaysOnTopHint) || flags.testFlag(Qt::X11BypassWindowManagerHint))
        return popUpMenu;
    // A hint set directly on the platform window does not show in the widget's flags, so both are
    // read.
    if (const QWindow* handle = window->windowHandle();
        handle && handle->flags().testFlag(Qt::WindowStaysOnTopHint))
        return popUpMenu;
    return normal;
}

void set(QWidget* window, int level) {
    window->setProperty(levelProperty, level);
    const bool above = level > normal;
    // Changing a shown widget's flags would hide it; the platform window takes the hint live.
    if (QWindow* handle = window->windowHandle(); handle && window->isVisible())
        handle->setFlag(Qt::WindowStaysOnTopHint, above);
    else
        window->setWindowFlag(Qt::WindowStaysOnTopHint, above);
}

} // namespace vl::WindowLevel
