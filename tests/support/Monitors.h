#pragma once

// The test desktop's RandR monitors, read and changed with xrandr run as its own program, as a
// user's display settings change them. Desktop tests that need two monitors carry "TwoMonitors"
// in their name: scripts/ctest-all.sh runs them on a desktop laid out side by side
// (with-desktop.sh, VL_DESKTOP_MONITORS=side).
#include "support/Display.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vl::test {

struct Monitor {
    QString name;
    QRect frame;    // the X screen's pixels
    QString output; // the output it shows on; empty for none
};

inline QString runXrandr(const QStringList& arguments) {
    QProcess xrandr;
    xrandr.start(QStringLiteral("xrandr"), arguments);
    if (!xrandr.waitForFinished(10000) || xrandr.exitCode() != 0) return {};
    return QString::fromUtf8(xrandr.readAllStandardOutput());
}

// " 1: RIGHT 1920/508x1080/286+1920+0 " lines of xrandr --listmonitors, in its order.
inline std::vector<Monitor> monitors() {
    static const QRegularExpression line(
        QStringLiteral(R"(^\s*\d+: [+*]*(\S+) (\d+)/\d+x(\d+)/\d+\+(-?\d+)\+(-?\d+)[ \t]*(\S*)[ \t]*$)"),
        QRegularExpression::MultilineOption);
    std::vector<Monitor> found;
    auto matches = line.globalMatch(runXrandr({QStringLiteral("--listmonitors")}));
    while (matches.hasNext()) {
        const auto m = matches.next();
        found.push_back({m.captured(1),
                         QRect(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(2).toInt(),
                               m.captured(3).toInt()),
                         m.captured(6)});
    }
    return found;
}

inline std::optional<Monitor> monitorNamed(const QString& name) {
    for (const Monitor& monitor : monitors())
        if (monitor.name == name) return monitor;
    return std::nullopt;
}

// xrandr --setmonitor's geometry argument: width/mm x height/mm + x + y (96 dpi).
inline QString monitorGeometry(const QRect& frame) {
    const auto mm = [](int pixels) { return pixels * 254 / 960; };
    return QStringLiteral("%1/%2x%3/%4+%5+%6")
        .arg(frame.width())
        .arg(mm(frame.width()))
        .arg(frame.height())
        .arg(mm(frame.height()))
        .arg(frame.x())
        .arg(frame.y());
}

inline void setMonitor(const QString& name, const QRect& frame, const QString& output) {
    runXrandr({QStringLiteral("--setmonitor"), name, monitorGeometry(frame),
               output.isEmpty() ? QStringLiteral("none") : output});
}

inline void deleteMonitor(const QString& name) {
    runXrandr({QStringLiteral("--delmonitor"), name});
}

// Takes a monitor away for the scope, as unplugging it would, and plugs it in again after.
class MonitorUnplugged {
public:
    explicit MonitorUnplugged(const Monitor& monitor) : monitor_(monitor) { deleteMonitor(monitor_.name); }
    ~MonitorUnplugged() {
        setMonitor(monitor_.name, monitor_.frame, monitor_.output);
        waitUntil([this] { return monitorNamed(monitor_.name).has_value(); }, 5000);
    }
    MonitorUnplugged(const MonitorUnplugged&) = delete;
    MonitorUnplugged& operator=(const MonitorUnplugged&) = delete;

    bool gone() const { return !monitorNamed(monitor_.name).has_value(); }

private:
    Monitor monitor_;
};

// A monitor given another frame as xrandr allows it: taken away and set again (setting a name that
// is listed fails). "*" before the name makes it the main monitor.
inline void resetMonitor(const Monitor& monitor, const QRect& frame, const QString& prefix = {}) {
    deleteMonitor(monitor.name);
    setMonitor(prefix + monitor.name, frame, monitor.output);
}

// The monitors as a test found them, put back in their order when it ends however it ends.
class MonitorsPutBack {
public:
    MonitorsPutBack() : found_(monitors()) {}
    ~MonitorsPutBack() {
        for (const Monitor& now : monitors())
            deleteMonitor(now.name);
        for (const Monitor& monitor : found_)
            setMonitor(monitor.name, monitor.frame, monitor.output);
        waitUntil([this] { return monitors().size() == found_.size(); }, 5000);
    }
    MonitorsPutBack(const MonitorsPutBack&) = delete;
    MonitorsPutBack& operator=(const MonitorsPutBack&) = delete;

private:
    std::vector<Monitor> found_;
};

} // namespace vl::test

// Two-monitor tests skip on a desktop of one monitor (run them through scripts/ctest-all.sh, or
// with-desktop.sh with VL_DESKTOP_MONITORS=side).
#define VL_REQUIRE_TWO_MONITORS()                                                                            \
    do {                                                                                                     \
        VL_REQUIRE_DISPLAY();                                                                                \
        if (vl::test::monitors().size() < 2)                                                                 \
            GTEST_SKIP() << "one monitor: run with with-desktop.sh and VL_DESKTOP_MONITORS=side";            \
    } while (0)
