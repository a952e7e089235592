#pragma once
// Input from xdotool, run as its own program as a person's tools and remote desktops send it.
#include <QCursor>
#include <QGuiApplication>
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
// xdotool's --sync waits for the pointer to move, so it is not asked to where it already is.
inline bool clickAt(QPoint at, int times = 1, int button = 1) {
    const QPoint now = QCursor::pos();
    const qreal ratio = qGuiApp->devicePixelRatio();
    const bool there =
        qAbs(qRound(now.x() * ratio) - at.x()) <= 1 && qAbs(qRound(now.y() * ratio) - at.y()) <= 1;
    if (!there && !xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}))
        return false;
    return xdotool({"click", "--repeat", QString::number(times), "--delay", "80", QString::number(button)});
}

// A key or chord by xdotool's name for it ("Escape", "ctrl+a"), with the modifiers held now let go.
inline bool key(const char* name) {
    return xdotool({"key", "--clearmodifiers", QString::fromLatin1(name)});
}

// A click on the middle of the widget, or on the point `at` in it.
inline bool click(const QWidget* widget, QPoint at = {}) {
    if (!widget) return false;
    const QRect spot = at.isNull() ? widget->rect() : QRect(at, QSize(1, 1));
    return clickAt(onScreen(widget, spot));
}

// The window the X server sends keys to, as xdotool finds it.
inline quint64 xFocus() {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
    xdotool.waitForFinished(5000);
    return xdotool.readAllStandardOutput().trimmed().toULongLong();
}

// A point in Qt's points on the desktop, in the root window's pixels.
inline QPoint desktopPixels(const QPoint& points, qreal ratio) {
    return QPoint(qRound(points.x() * ratio), qRound(points.y() * ratio));
}

} // namespace vl::test
