/*
 * Keeps the one shared set of hooks and settles the chrome's colours: the theme hook wins, else a
 * palette gives an opaque theme without blur.
 */
#include "Browser/BrowserHooks.h"

#include "Components/KitStyle.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace vl {

BrowserHooks& browserHooks() {
    static BrowserHooks hooks;
    return hooks;
}

BrowserTheme currentBrowserTheme(const QWidget* widget) {
    if (const auto& hook = browserHooks().theme) return hook();
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    return {palette.color(QPalette::Window), 1.0, 0.0, kit::primary(palette)};
}

} // namespace vl
