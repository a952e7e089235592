#pragma once

// An X server of the test's own, with openbox on it (and a tray host when asked), for tests that
// do to the desktop what the shared one must be spared: the window manager replaced, killed and
// started again, the server ended under the app. Everything waits on what the server says, never
// on a fixed time.
#include "Platform/X11/XConnection.h"
#include "support/RunningApp.h"

#include <QProcess>

#include <memory>

namespace vl::test {

class PrivateDesktop {
public:
    ~PrivateDesktop() {
        stopWindowManager();
        if (trayHost_) {
            trayHost_->kill();
            trayHost_->waitForFinished(5000);
        }
        endServer();
    }

    // Xvfb on a free display; false when it is not installed or does not come up.
    bool start() {
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        if (!server_.waitForStarted(5000)) return false;
        if (!spinUntil([&] { return server_.canReadLine() || server_.waitForReadyRead(100); }, 10000))
            return false;
        display_ = ":" + server_.readLine().trimmed();
        x_ = x11::XConnection::open(display_);
        return x_ != nullptr;
    }

    const QByteArray& display() const { return display_; }
    x11::XConnection& x() { return *x_; }

    // The window the running window manager names itself by, or 0 when none runs.
    xcb_window_t windowManagerCheck() {
        const xcb_atom_t check = x_->atom("_NET_SUPPORTING_WM_CHECK");
        const auto named = [&](xcb_window_t window) -> xcb_window_t {
            auto cookie = xcb_get_property(x_->get(), 0, window, check, XCB_ATOM_WINDOW, 0, 1);
            x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x_->get(), cookie, nullptr));
            if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return 0;
            return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
        };
        const xcb_window_t child = named(x_->root());
        return child != 0 && named(child) == child ? child : 0;
    }

    // Starts openbox (with --replace: over the running one) and waits until a window manager
    // other than `before` names itself.
    bool startWindowManager(bool replace = false) {
        const xcb_window_t before = windowManagerCheck();
        auto wm = std::make_unique<QProcess>();
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(display_));
        wm->setProcessEnvironment(env);
        wm->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wm->start("openbox", replace ? QStringList{"--replace"} : QStringList{});
        if (!wm->waitForStarted(5000)) return false;
        if (!spinUntil(
                [&] {
                    const xcb_window_t now = windowManagerCheck();
                    return now != 0 && now != before;
                },
                10000))
            return false;
        // The one replaced ends on its own.
        if (windowManager_) windowManager_->waitForFinished(5000);
        windowManager_ = std::move(wm);
        return true;
    }

    // Kills the window manager and waits until the server no longer names one.
    bool stopWindowManager() {
        if (!windowManager_) return true;
        windowManager_->kill();
        windowManager_->waitForFinished(5000);
        windowManager_.reset();
        return !x_ || spinUntil([&] { return windowManagerCheck() == 0; }, 5000);
    }

    // Starts a tray host (trayer, as the shared test desktop has) and waits until it owns the
    // screen's tray selection, so an icon shown after this is embedded.
    bool startTrayHost() {
        auto host = std::make_unique<QProcess>();
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(display_));
        host->setProcessEnvironment(env);
        host->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host->start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                               "24", "--transparent", "false"});
        if (!host->waitForStarted(5000)) return false;
        trayHost_ = std::move(host);
        const xcb_atom_t selection = x_->atom("_NET_SYSTEM_TRAY_S0");
        return spinUntil(
            [&] {
                x11::XcbPtr<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
                    x_->get(), xcb_get_selection_owner(x_->get(), selection), nullptr));
                return owner && owner->owner != XCB_NONE;
            },
            10000);
    }

    // Ends the X server under whatever runs on it.
    void endServer() {
        x_.reset();
        if (server_.state() == QProcess::NotRunning) return;
        server_.kill();
        server_.waitForFinished(5000);
    }

private:
    QProcess server_;
    QByteArray display_;
    std::unique_ptr<x11::XConnection> x_;
    std::unique_ptr<QProcess> windowManager_;
    std::unique_ptr<QProcess> trayHost_;
};

} // namespace vl::test
