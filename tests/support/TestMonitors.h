#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QThread>

#include <map>

namespace vl::test {

// Two RandR monitors side by side on the test desktop, made with xrandr as a user's session
// would see a second screen come and go. The test desktop's monitors VL1 and VL2
// (VL_DESKTOP_MONITORS) are taken as they are; a private server's single whole-screen monitor
// ("screen", as Xvfb names it) is split into two halves for the test and whole again afterwards.
// Any other desktop (a real one, whose monitors are the user's) is left alone: usable() is false.
class TestMonitors {
public:
    TestMonitors() {
        const auto monitors = list();
        if (monitors.count("VL1") && monitors.count("VL2")) {
            right_ = monitors.at("VL2");
            usable_ = true;
            return;
        }
        if (monitors.size() != 1 || !monitors.count("screen")) return;
        const QRect whole = monitors.at("screen");
        const int half = whole.width() / 2;
        split_ = true;
        usable_ = set("VL1", QRect(whole.x(), whole.y(), half, whole.height()), true) &&
                  set("VL2", QRect(whole.x() + half, whole.y(), whole.width() - half, whole.height()), false);
        right_ = QRect(whole.x() + half, whole.y(), whole.width() - half, whole.height());
    }
    ~TestMonitors() {
        if (split_) {
            xrandr({"--delmonitor", "VL2"});
            xrandr({"--delmonitor", "VL1"});
        } else if (usable_ && !list().count("VL2")) {
            set("VL2", right_, false);
        }
    }
    TestMonitors(const TestMonitors&) = delete;
    TestMonitors& operator=(const TestMonitors&) = delete;

    bool usable() const { return usable_; }
    QRect right() const { return right_; }
    // The right monitor goes, as an unplugged screen; true once the server no longer lists it.
    bool removeRight() {
        xrandr({"--delmonitor", "VL2"});
        return !list().count("VL2");
    }

    // The server's monitors by name, in its own pixels.
    static std::map<QString, QRect> list() {
        QProcess process;
        process.start("xrandr", {"--listmonitors"});
        std::map<QString, QRect> monitors;
        if (!process.waitForFinished(5000)) return monitors;
        // " 0: +*VL1 960/254x1080/286+0+0  screen"
        static const QRegularExpression line(R"(^\s*\d+:\s+[+*]*(\S+)\s+(\d+)/\d+x(\d+)/\d+\+(\d+)\+(\d+))");
        for (const QString& text : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
            const auto match = line.match(text);
            if (match.hasMatch())
                monitors[match.captured(1)] = QRect(match.captured(4).toInt(), match.captured(5).toInt(),
                                                    match.captured(2).toInt(), match.captured(3).toInt());
        }
        return monitors;
    }

private:
    static void xrandr(const QStringList& arguments) {
        QProcess process;
        process.start("xrandr", arguments);
        process.waitForFinished(5000);
    }
    // The server can drop a monitor request made right after it started: made again until listed.
    static bool set(const QString& name, const QRect& frame, bool ownsOutput) {
        const auto millimetres = [](int pixels) { return pixels * 254 / 960; };
        const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                     .arg(frame.width())
                                     .arg(millimetres(frame.width()))
                                     .arg(frame.height())
                                     .arg(millimetres(frame.height()))
                                     .arg(frame.x())
                                     .arg(frame.y());
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            xrandr({"--setmonitor", name, geometry, ownsOutput ? "screen" : "none"});
            const auto monitors = list();
            if (monitors.count(name) && monitors.at(name) == frame) return true;
            QThread::msleep(50);
        }
        return false;
    }

    bool usable_ = false;
    bool split_ = false;
    QRect right_;
};

} // namespace vl::test
