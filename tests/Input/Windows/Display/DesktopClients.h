#pragma once

#include "Platform/X11/X11WindowSystem.h"
#include "Platform/X11/XConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The windows the window manager says it manages (_NET_CLIENT_LIST), read on a connection of
// its own that hears the list change.
class ManagedWindows {
public:
    ManagedWindows() : connection_(vl::x11::XConnection::open()) {
        if (!connection_) return;
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_->get(), connection_->root(), XCB_CW_EVENT_MASK, &mask);
        connection_->flush();
    }
    std::vector<xcb_window_t> all() {
        if (!connection_) return {};
        const auto words =
            cardinals(connection_->root(), connection_->atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 4096);
        return {words.begin(), words.end()};
    }
    // The managed windows whose _NET_WM_PID is `pid`.
    std::vector<xcb_window_t> ofProcess(qint64 pid) {
        std::vector<xcb_window_t> found;
        for (const xcb_window_t window : all()) {
            const auto owner = cardinals(window, connection_->atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 1);
            if (!owner.empty() && owner.front() == std::uint32_t(pid)) found.push_back(window);
        }
        return found;
    }
    // True once the window manager lists none of `windows`; false when it still does after
    // `timeoutMs`. It takes a window off its list after it has let go of it (out of its frame).
    bool waitUntilReleased(const std::vector<xcb_window_t>& windows, int timeoutMs) {
        if (!connection_ || windows.empty()) return true;
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            const auto listed = all();
            if (std::none_of(windows.begin(), windows.end(), [&](xcb_window_t w) {
                    return std::find(listed.begin(), listed.end(), w) != listed.end();
                }))
                return true;
            const qint64 left = timeoutMs - timer.elapsed();
            if (left <= 0) return false;
            // Read again when the root's properties change.
            pollfd fd{xcb_get_file_descriptor(connection_->get()), POLLIN, 0};
            poll(&fd, 1, int(left));
            while (vl::x11::XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(connection_->get())}) {
            }
        }
    }

private:
    std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                         std::uint32_t count) {
        xcb_connection_t* c = connection_->get();
        vl::x11::XcbPtr<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, count), nullptr));
        if (!reply || reply->format != 32) return {};
        const auto* words = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        return {words, words + xcb_get_property_value_length(reply.get()) / 4};
    }

    std::unique_ptr<vl::x11::XConnection> connection_;
};

// Real client windows for the display tests: xterm processes started and stopped by the test.
// Ctrl+W is bound to quit, so the close shortcut closes them like a document window.
class XtermClient {
public:
    XtermClient(const QString& title, int x, int y)
        : XtermClient({"-T", title, "-geometry", QStringLiteral("60x16+%1+%2").arg(x).arg(y), "-xrm",
                       "XTerm*VT100.translations: #override Ctrl<Key>w: quit()", "-e", "sleep", "600"}) {}
    // An xterm with these arguments.
    explicit XtermClient(const QStringList& arguments) {
        process_.setProgram("xterm");
        process_.setArguments(arguments);
        process_.start();
        process_.waitForStarted(5000);
    }
    // Returns once the window manager has let the xterm's windows go. It does so a while after
    // the process ended; by then a client started meanwhile (the next test's) may have been given
    // the same window numbers, and the window manager would take that client's window out of its
    // frame and move it as if it were the old one.
    ~XtermClient() {
        if (process_.state() == QProcess::NotRunning) return;
        ManagedWindows managed;
        const auto windows = managed.ofProcess(process_.processId());
        process_.kill();
        process_.waitForFinished(2000);
        EXPECT_TRUE(managed.waitUntilReleased(windows, 5000)) << "the window manager still lists the xterm";
    }
    XtermClient(const XtermClient&) = delete;
    XtermClient& operator=(const XtermClient&) = delete;
    bool started() const { return process_.state() != QProcess::NotRunning; }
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
