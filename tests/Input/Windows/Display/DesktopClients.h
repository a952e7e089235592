#pragma once

#include "Platform/X11/XConnection.h"
#include "Platform/X11/X11WindowSystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRectF>
#include <QString>

#include <gtest/gtest.h>

#include <poll.h>

#include <functional>
#include <memory>
#include <vector>

// Real client windows for the display tests: xterm processes started and stopped by the test.
// Ctrl+W is bound to quit, so the close shortcut closes them like a document window.
class XtermClient {
public:
    XtermClient(const QString& title, int x, int y) {
        process_.setProgram("xterm");
        process_.setArguments({"-T", title, "-geometry", QStringLiteral("60x16+%1+%2").arg(x).arg(y), "-xrm",
                               "XTerm*VT100.translations: #override Ctrl<Key>w: quit()", "-e", "sleep", "600"});
        process_.start();
        process_.waitForStarted(5000);
    }
    ~XtermClient() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
    qint64 pid() const { return process_.processId(); }

private:
    QProcess process_;
};

// Waits for desktop changes: selects property and structure events on the root window and
// re-checks the condition after each event that arrives, for at most the time given.
class ChangeWaiter {
public:
    ChangeWaiter() : connection_(vl::x11::XConnection::open()) {
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_->get(), connection_->root(), XCB_CW_EVENT_MASK, &mask);
        connection_->flush();
    }
    // Also follows the window's own configure and property events.
    void follow(std::uint32_t window) {
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_->get(), window, XCB_CW_EVENT_MASK, &mask);
        connection_->flush();
    }
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 4000) {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (condition()) return true;
            if (timer.elapsed() > timeoutMs) return false;
            pollfd fd{xcb_get_file_descriptor(connection_->get()), POLLIN, 0};
            poll(&fd, 1, 20);
            while (vl::x11::XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(connection_->get())}) {
            }
        }
    }
    xcb_connection_t* get() const { return connection_->get(); }
    xcb_window_t root() const { return connection_->root(); }

private:
    std::unique_ptr<vl::x11::XConnection> connection_;
};
