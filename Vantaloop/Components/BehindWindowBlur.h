#pragma once

#include <QRegion>

#include <functional>

class QWidget;

namespace vl::BehindWindowBlur {

// Whether the desktop blurs what lies behind our translucent windows when they ask for it.
bool available();
// Asks for blur behind the window inside `region` (the window's own coordinates; empty: the
// whole window), or with `on` false takes the request back. Where no blur is offered nothing is
// asked. The window gets its native window here if it had none.
void set(QWidget* window, bool on, const QRegion& region = {});
// Keeps blur behind a translucent window inside its rounded rectangle while `wanted` says so
// (always when not given): asked again each time the window is shown or changes size.
void keep(QWidget* window, double cornerRadius, std::function<bool()> wanted = {});
// The region of a rounded rectangle of that size, for `set`.
QRegion roundedRegion(QSize size, double cornerRadius);

} // namespace vl::BehindWindowBlur
