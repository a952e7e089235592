#pragma once
// Input from xdotool, run as its own program as a person's tools and remote desktops send it.
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QWidget>

namespace vl::test {

inline bool xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// The centre of a widget's rectangle in the root window's pixels.
inline QPoint onScreen(const QWidget* widget, const QRect& local) {
    const QPoint global = widget->mapToGlobal(local.center());
    const qreal ratio = widget->devicePixelRatioF();
    return QPoint(qRound(global.x() * ratio), qRound(global.y() * ratio));
}

// The pointer moved there, then `times` clicks of the button, 80 ms apart (a double click).
inline bool clickAt(QPoint at, int times = 1, int button = 1) {
    return xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}) &&
           xdotool({"click", "--repeat", QString::number(times), "--delay", "80", QString::number(button)});
}

// A point in Qt's points on the desktop, in the root window's pixels.
inline QPoint desktopPixels(const QPoint& points, qreal ratio) {
    return QPoint(qRound(points.x() * ratio), qRound(points.y() * ratio));
}

} // namespace vl::test
