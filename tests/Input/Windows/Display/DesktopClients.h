#pragma once

#include "Platform/X11/X11WindowSystem.h"
#include "Platform/X11/XConnection.h"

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
                               "XTerm*VT100.translations: #override Ctrl<Key>w: quit()", "-e", "sleep",
                               "600"});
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

// A bare client window on a connection of its own: no _NET_WM_PID (the X-Resource extension
// tells the pid) and no WM_DELETE_WINDOW, so it offers no polite close.
class BareClientWindow {
public:
    BareClientWindow(const QByteArray& title, int x, int y) : connection_(vl::x11::XConnection::open()) {
        xcb_connection_t* c = connection_->get();
        window_ = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, connection_->root(), std::int16_t(x),
                          std::int16_t(y), 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          0, nullptr);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, connection_->atom("_NET_WM_NAME"),
                            connection_->atom("UTF8_STRING"), 8, std::uint32_t(title.size()), title.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, 10,
                            "bare\0Bare\0");
        xcb_map_window(c, window_);
        xcb_flush(c);
    }
    ~BareClientWindow() {
        if (xcb_connection_has_error(connection_->get())) return;
        xcb_destroy_window(connection_->get(), window_);
        xcb_flush(connection_->get());
    }
    std::uint32_t window() const { return window_; }
    bool connected() const { return !xcb_connection_has_error(connection_->get()); }

private:
    std::unique_ptr<vl::x11::XConnection> connection_;
    std::uint32_t window_ = 0;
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
