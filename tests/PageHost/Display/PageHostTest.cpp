// The page host as the app will meet it: the real vl_page_host started as a process of its own
// over a socket pair, its page served from a local server through the app's forwarding proxy,
// its view embedded into a native slot of a window of ours (the app's side, played by the test).
#include "Browser/ForwardingProxy.h"
#include "Browser/TestProxies.h"
#include "Browser/Wire/PageWire.h"
#include "PageHost/Display/RealPageWindow.h"
#include "Platform/X11/XConnection.h"
#include "support/PrivateDesktop.h"
#include "support/Screenshots.h"
#include "support/Wait.h"
#include "support/WindowManagerSync.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vl;
using Kind = PageMessage::Kind;
using vl::test::grabScreen;
using vl::test::shareOf;

namespace {

// The page's colour, far from any the desktop or the toolkit draws.
constexpr QRgb pageColour = 0xff2f9e6a;

// Serves a page that is nothing but its colour and sets a cookie that lasts an hour ("/"), and
// the same colour with one text field that reports each mouse press in the page ("/field?N"
// reports "/pressed?N").
class ColourPage final : public test::LoopbackServer {
public:
    // The Cookie header of each request for "/", empty where it had none.
    const QList<QByteArray>& cookies() const { return cookies_; }
    int requests(const QByteArray& target) const { return int(targets_.count(target)); }

private:
    void onData(QTcpSocket* socket) override {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) return;
        const QByteArray head = buffers_.take(socket);
        QByteArray target = head.left(head.indexOf("\r\n")).split(' ').value(1);
        if (target.startsWith("http://")) target = target.mid(target.indexOf('/', 7));
        targets_ << target;
        QByteArray cookie;
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("cookie:")) cookie = line.mid(7).trimmed();
        if (target == "/") cookies_ << cookie;
        QByteArray body = "<!DOCTYPE html><html><head><title>colour</title></head>"
                          "<body style=\"margin:0;background:#2f9e6a\"></body></html>";
        if (target == "/alert")
            body = "<!DOCTYPE html><html><body style=\"margin:0;background:#2f9e6a\"><script>"
                   "addEventListener('load', () => setTimeout(() => alert('from the page'), 0));"
                   "</script></body></html>";
        // One file field over the whole page, in the page's colour.
        if (target == "/file")
            body = "<!DOCTYPE html><html><body style=\"margin:0;background:#2f9e6a\"><input type=file "
                   "style=\"display:block;width:100vw;height:100vh;opacity:0\"></body></html>";
        if (target.startsWith("/field?"))
            body = "<!DOCTYPE html><html><body style=\"margin:0;background:#2f9e6a\"><input autofocus>"
                   "<script>console.log('script runs');document.addEventListener('mousedown', () => "
                   "{console.log('down'); fetch('/pressed' + location.search).catch((e) => "
                   "console.log('fetch ' + e));});"
                   "</script></body></html>";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nSet-Cookie: seen=1; Max-Age=3600\r\n"
                      "Cache-Control: no-store\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QList<QByteArray> cookies_;
    QList<QByteArray> targets_;
};

// The page host started with one end of a socket pair; the test keeps the other.
struct StartedHost {
    QProcess process;
    QString output;
    std::unique_ptr<PageWire> wire;
    std::vector<PageMessage> received;

    // On the test's display unless another is named.
    bool start(const QByteArray& display = {}) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
        const int hostEnd = ends[1];
        // Only the host's end crosses the exec; the test's end stays with the test.
        process.setChildProcessModifier([hostEnd] { ::fcntl(hostEnd, F_SETFD, 0); });
        process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&process, &QProcess::readyRead, &process,
                         [this] { output += QString::fromLocal8Bit(process.readAll()); });
        if (!display.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
            process.setProcessEnvironment(environment);
        }
        process.start(QStringLiteral(VL_TEST_PAGE_HOST_EXE), QStringList{"--fd", QString::number(hostEnd)});
        const bool started = process.waitForStarted(10000);
        ::close(hostEnd);
        wire = std::make_unique<PageWire>(ends[0]);
        wire->onMessage = [this](const PageMessage& message) { received.push_back(message); };
        return started;
    }

    const PageMessage* find(Kind kind, std::optional<bool> flag = std::nullopt) const {
        for (const PageMessage& message : received)
            if (message.kind == kind && (!flag || message.flag == *flag)) return &message;
        return nullptr;
    }
    // Each turn of the waits also looks whether the window manager took a window of the host.
    std::function<void()> onEachTurn;
    bool waitFor(Kind kind, std::optional<bool> flag = std::nullopt, int ms = 30000) {
        return test::waitUntil(
                   [&] {
                       if (onEachTurn) onEachTurn();
                       return find(kind, flag) || process.state() == QProcess::NotRunning;
                   },
                   ms) &&
               find(kind, flag);
    }
    bool waitForEnd(int ms) {
        return test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, ms);
    }
    ~StartedHost() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

PageMessage message(Kind kind, quint32 page = 0) {
    PageMessage m;
    m.kind = kind;
    m.page = page;
    return m;
}

std::optional<xcb_window_t> parentOf(x11::XConnection& x, xcb_window_t window) {
    x11::XcbPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), window), nullptr));
    if (!tree) return std::nullopt;
    return tree->parent;
}

std::optional<uint32_t> pidOf(x11::XConnection& x, xcb_window_t window) {
    auto cookie = xcb_get_property(x.get(), 0, window, x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1);
    x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.get(), cookie, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

QByteArray windowClass(x11::XConnection& x, xcb_window_t window) {
    auto cookie = xcb_get_property(x.get(), 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.get(), cookie, nullptr));
    if (!reply) return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

std::vector<xcb_window_t> clientList(x11::XConnection& x) {
    auto cookie =
        xcb_get_property(x.get(), 0, x.root(), x.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024);
    x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.get(), cookie, nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return {ids, ids + xcb_get_property_value_length(reply.get()) / 4};
}

std::vector<xcb_window_t> windowsOf(x11::XConnection& x, const char* list) {
    auto cookie = xcb_get_property(x.get(), 0, x.root(), x.atom(list), XCB_ATOM_WINDOW, 0, 1024);
    x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.get(), cookie, nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return {ids, ids + xcb_get_property_value_length(reply.get()) / 4};
}

std::optional<xcb_window_t> transientFor(x11::XConnection& x, xcb_window_t window) {
    auto cookie = xcb_get_property(x.get(), 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1);
    x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.get(), cookie, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// A window's rectangle on the root, in pixels; with the frame the window manager put around it.
std::optional<QRect> onRoot(x11::XConnection& x, xcb_window_t window, bool withFrame) {
    x11::XcbPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), window), nullptr));
    x11::XcbPtr<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        x.get(), xcb_translate_coordinates(x.get(), window, x.root(), 0, 0), nullptr));
    if (!geometry || !at) return std::nullopt;
    QRect rect(at->dst_x, at->dst_y, geometry->width, geometry->height);
    if (!withFrame) return rect;
    auto cookie = xcb_get_property(x.get(), 0, window, x.atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4);
    x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.get(), cookie, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16) return std::nullopt;
    const auto* extents = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return rect.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

// The override-redirect windows of a process that are on screen (its menus).
std::vector<xcb_window_t> shownPopupsOf(x11::XConnection& x, uint32_t pid) {
    x11::XcbPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), x.root()), nullptr));
    std::vector<xcb_window_t> popups;
    if (!tree) return popups;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        x11::XcbPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            x.get(), xcb_get_window_attributes(x.get(), children[i]), nullptr));
        if (attributes && attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
            pidOf(x, children[i]) == pid)
            popups.push_back(children[i]);
    }
    return popups;
}

// The app's side of a page host: its pages come from a local server through the app's
// forwarding proxy, and go into native slots of a window of ours.
class PageHost : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run through scripts/test.sh)";
        ASSERT_TRUE(proxy_.start());
        window_.setWindowTitle(QStringLiteral("page host test"));
        window_.resize(940, 320);
        window_.show();
        ASSERT_TRUE(
            test::waitUntil([&] { return window_.windowHandle() && window_.windowHandle()->isExposed(); }));
        x_ = x11::XConnection::open();
        ASSERT_NE(x_, nullptr);
    }

    // A native slot for a page, in the window's points.
    QWidget* addSlot(const QRect& rect) {
        auto* slot = new QWidget(&window_);
        slot->setAttribute(Qt::WA_NativeWindow);
        slot->setGeometry(rect);
        slot->show();
        return slot;
    }

    PageMessage configure() const {
        PageMessage configure = message(Kind::Configure);
        configure.number = proxy_.port();
        configure.text = storage_.filePath(QStringLiteral("Browser"));
        configure.list = {proxy_.token(BrowserRoute::direct), proxy_.token(BrowserRoute::proxied)};
        return configure;
    }

    // What the app sends for a new page: made, given its slot and size (and maybe told of the
    // browser window), loaded.
    void servePage(StartedHost& host, quint32 id, QWidget* slot, const QString& target,
                   const std::optional<PageMessage>& hints = std::nullopt) {
        host.wire->send(message(Kind::CreatePage, id));
        PageMessage plug = message(Kind::Plug, id);
        plug.window = slot->winId();
        host.wire->send(plug);
        PageMessage resize = message(Kind::Resize, id);
        resize.rect = QRect(QPoint(), slot->size());
        host.wire->send(resize);
        if (hints) host.wire->send(*hints);
        host.wire->send(load(id, target));
    }

    PageMessage load(quint32 id, const QString& target) const {
        PageMessage load = message(Kind::Load, id);
        // A made-up name only the forwarding proxy knows the way to: the page cannot pass it by.
        load.url = QUrl(QStringLiteral("http://colour.test:%1%2").arg(page_.port()).arg(target));
        return load;
    }

    QRect onScreen(const QWidget* widget) const {
        const qreal scale = window_.devicePixelRatioF();
        return QRect(widget->mapToGlobal(QPoint()) * scale, widget->size() * scale);
    }

    // Waits until the slot shows the page's colour all over.
    bool showsThePage(StartedHost& host, const QWidget* slot, QImage* shot = nullptr) {
        QImage image;
        const bool shown = test::waitUntil(
            [&] {
                if (host.onEachTurn) host.onEachTurn();
                image = grabScreen(*x_, onScreen(slot));
                return shareOf(image, pageColour) > 0.95;
            },
            20000);
        if (shot) *shot = image;
        return shown;
    }

    ColourPage page_;
    ForwardingProxy proxy_{
        [](BrowserRoute route) {
            return RouteDecision{route == BrowserRoute::direct ? RouteDecision::Kind::direct
                                                               : RouteDecision::Kind::refuse,
                                 {}};
        },
        [](const QString& host) {
            return host == QLatin1String("colour.test") ? QStringLiteral("127.0.0.1") : host;
        }};
    QTemporaryDir storage_;
    QWidget window_;
    std::unique_ptr<x11::XConnection> x_;
};

} // namespace

// The app's whole exchange with a new host: settings, a page made, given its slot and size and
// loaded. The page's window goes into the slot without the window manager ever framing it,
// paints there, and the host ends by itself once the app's end closes, its pages and their
// data closed (the next host has the page's cookie).
TEST_F(PageHost, APageIsServedIntoTheAppsSlotAndTheHostEndsWithTheConnection) {
    QWidget* slot = addSlot(QRect(20, 40, 440, 260));
    StartedHost host;
    ASSERT_TRUE(host.start());
    // No window of the host may ever be one of the window manager's clients (it would frame it).
    QSet<xcb_window_t> framed;
    host.onEachTurn = [&] {
        for (xcb_window_t client : clientList(*x_))
            if (pidOf(*x_, client) == uint32_t(host.process.processId())) framed.insert(client);
    };
    host.wire->send(configure());
    servePage(host, 1, slot, QStringLiteral("/"));

    ASSERT_TRUE(host.waitFor(Kind::EngineUp)) << host.output.toStdString();
    EXPECT_TRUE(host.find(Kind::EngineUp)->text.contains(QLatin1String("Mozilla/")));
    ASSERT_TRUE(host.waitFor(Kind::PageWindow)) << host.output.toStdString();
    ASSERT_TRUE(host.waitFor(Kind::LoadFinished, true)) << host.output.toStdString();
    EXPECT_FALSE(host.find(Kind::LoadFinished, false)) << host.output.toStdString();
    EXPECT_EQ(page_.requests("/"), 1);
    // The engine started without writing its configuration report (unasked for) to the output.
    EXPECT_FALSE(host.output.contains(QLatin1String("Init Parameters"))) << host.output.toStdString();

    // Every window the host reported (the engine makes it anew once) went into the slot; the
    // one it reported last is there now.
    std::vector<xcb_window_t> reported;
    for (const PageMessage& m : host.received)
        if (m.kind == Kind::PageWindow) {
            EXPECT_EQ(m.page, 1u);
            reported.push_back(xcb_window_t(m.window));
        }
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(parentOf(*x_, reported.back()), xcb_window_t(slot->winId()));
    // Of the app's window class, as the app's own windows are.
    EXPECT_EQ(windowClass(*x_, reported.back()),
              QFileInfo(QStringLiteral(VL_TEST_APP_EXE)).fileName().toUtf8() + '\0' + VL_TEST_APP_NAME +
                  '\0');

    // The slot shows the page (the colour fills it once the engine has drawn).
    QImage shot;
    EXPECT_TRUE(showsThePage(host, slot, &shot))
        << "share of the page's colour: " << shareOf(shot, pageColour);
    EXPECT_TRUE(
        grabScreen(*x_, onScreen(&window_)).save(test::screenshotDir() + "/page-host-embedded-page.png"));
    EXPECT_TRUE(framed.isEmpty()) << "the window manager framed " << framed.size()
                                  << " of the host's windows";

    // The app's end goes: the host closes its pages and profiles and ends by itself.
    host.wire.reset();
    ASSERT_TRUE(host.waitForEnd(15000)) << host.output.toStdString();
    EXPECT_EQ(host.process.exitStatus(), QProcess::NormalExit) << host.output.toStdString();
    EXPECT_EQ(host.process.exitCode(), 0) << host.output.toStdString();

    // The page's cookie was written as the host ended: the next host sends it with the page's
    // request. That one ends when the app asks it to quit.
    StartedHost next;
    ASSERT_TRUE(next.start());
    next.wire->send(configure());
    next.wire->send(message(Kind::CreatePage, 1));
    next.wire->send(load(1, QStringLiteral("/")));
    ASSERT_TRUE(next.waitFor(Kind::LoadFinished, true)) << next.output.toStdString();
    ASSERT_EQ(page_.cookies().size(), 2);
    EXPECT_EQ(page_.cookies().first(), QByteArray());
    EXPECT_EQ(page_.cookies().last(), QByteArray("seen=1"));
    next.wire->send(message(Kind::Quit));
    ASSERT_TRUE(next.waitForEnd(15000)) << next.output.toStdString();
    EXPECT_EQ(next.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(next.process.exitCode(), 0) << next.output.toStdString();
}

// The app learns of every mouse press in a page (the press goes to the host's window, not to
// the app), except while one of its dialogs blocks the page: then the page takes no mouse input
// at all. Two pages side by side: a press into the unblocked one, after one into the blocked
// one, reaches the host after it (the X server keeps their order).
TEST_F(PageHost, PressesInAPageReachTheAppButNotWhileADialogBlocksIt) {
    QWidget* first = addSlot(QRect(20, 40, 440, 260));
    QWidget* second = addSlot(QRect(480, 40, 440, 260));
    StartedHost host;
    ASSERT_TRUE(host.start());
    host.wire->send(configure());
    servePage(host, 1, first, QStringLiteral("/field?1"));
    servePage(host, 2, second, QStringLiteral("/field?2"));
    ASSERT_TRUE(test::waitUntil(
        [&] {
            int loaded = 0;
            for (const PageMessage& m : host.received)
                loaded += m.kind == Kind::LoadFinished && m.flag;
            return loaded == 2 || host.process.state() == QProcess::NotRunning;
        },
        30000))
        << host.output.toStdString();
    ASSERT_TRUE(showsThePage(host, first));
    ASSERT_TRUE(showsThePage(host, second));
    auto clickInto = [&](const QWidget* slot) {
        const QPoint at = onScreen(slot).center() + QPoint(0, 60);
        return test::xdotool(
                   {"mousemove", "--sync", QString::number(at.x() - 5), QString::number(at.y() - 5)}) &&
               test::xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}) &&
               test::xdotool({"click", "1"});
    };
    auto presses = [&](quint32 page) {
        return std::count_if(host.received.begin(), host.received.end(),
                             [&](const PageMessage& m) { return m.kind == Kind::Pressed && m.page == page; });
    };

    // A click into a page just after it first painted reaches the host but now and then not yet
    // the page: clicked again until the page has one.
    int clicks[3] = {0, 0, 0};
    auto clickUntilThePageHasIt = [&](quint32 id, const QWidget* slot) {
        const QByteArray report = "/pressed?" + QByteArray::number(id);
        const int before = page_.requests(report);
        for (int i = 0; i < 10; ++i) {
            if (!clickInto(slot)) return false;
            ++clicks[id];
            if (test::waitUntil([&] { return page_.requests(report) > before; }, 1000)) return true;
        }
        return false;
    };
    ASSERT_TRUE(clickUntilThePageHasIt(1, first)) << host.output.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return presses(1) == clicks[1]; }))
        << presses(1) << " of " << clicks[1];

    // Messages are taken in order: once the question after it is answered, the page is blocked.
    auto setBlocked = [&](bool blocked, quint32 ticket) {
        PageMessage block = message(Kind::SetBlocked, 1);
        block.flag = blocked;
        host.wire->send(block);
        PageMessage ask = message(Kind::AskCookieDomains, 1);
        ask.ticket = ticket;
        host.wire->send(ask);
        return test::waitUntil([&] {
            return std::any_of(host.received.begin(), host.received.end(), [&](const PageMessage& m) {
                return m.kind == Kind::CookieDomains && m.ticket == ticket;
            });
        });
    };
    ASSERT_TRUE(setBlocked(true, 1));
    ASSERT_TRUE(clickInto(first));
    ASSERT_TRUE(clickUntilThePageHasIt(2, second)) << host.output.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return presses(2) == clicks[2]; }))
        << presses(2) << " of " << clicks[2];
    EXPECT_EQ(presses(1), clicks[1]);
    EXPECT_EQ(page_.requests("/pressed?1"), 1);

    ASSERT_TRUE(setBlocked(false, 2));
    ASSERT_TRUE(clickInto(first));
    ++clicks[1];
    EXPECT_TRUE(test::waitUntil([&] { return presses(1) == clicks[1] && page_.requests("/pressed?1") == 2; }))
        << presses(1) << " of " << clicks[1] << ", the page had " << page_.requests("/pressed?1");
}

// Tab past the page's last field, and Shift+Tab before its first, leave the page: the app moves
// its focus on. The keys and the page's focus come as the app sends them: straight to the page's
// window, with the embedding's activation and focus messages.
TEST_F(PageHost, TabLeavingAPageEitherWayTellsTheApp) {
    QWidget* slot = addSlot(QRect(20, 40, 440, 260));
    StartedHost host;
    ASSERT_TRUE(host.start());
    host.wire->send(configure());
    servePage(host, 1, slot, QStringLiteral("/field?1"));
    ASSERT_TRUE(host.waitFor(Kind::LoadFinished, true)) << host.output.toStdString();
    ASSERT_TRUE(showsThePage(host, slot));
    xcb_window_t pageWindow = 0;
    for (const PageMessage& m : host.received)
        if (m.kind == Kind::PageWindow) pageWindow = xcb_window_t(m.window);
    ASSERT_NE(pageWindow, 0u);

    auto sendToPage = [&](const void* event) {
        xcb_send_event(x_->get(), 0, pageWindow, XCB_EVENT_MASK_NO_EVENT, static_cast<const char*>(event));
        xcb_flush(x_->get());
    };
    auto embedding = [&](uint32_t what, uint32_t detail) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = pageWindow;
        event.type = x_->atom("_XEMBED");
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = what;
        event.data.data32[2] = detail;
        sendToPage(&event);
    };
    constexpr uint32_t windowActivate = 1;
    constexpr uint32_t focusIn = 4;
    constexpr uint32_t focusCurrent = 0;
    embedding(windowActivate, 0);
    embedding(focusIn, focusCurrent);
    constexpr uint8_t tabKey = 23;
    auto tab = [&](bool shift) {
        for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t event{};
            event.response_type = type;
            event.detail = tabKey;
            event.time = XCB_CURRENT_TIME;
            event.root = x_->root();
            event.event = pageWindow;
            event.state = shift ? XCB_MOD_MASK_SHIFT : 0;
            event.same_screen = 1;
            sendToPage(&event);
        }
    };
    // From wherever the page's focus is, a few presses of Tab leave it.
    auto tabUntilItLeaves = [&](bool shift) {
        for (int i = 0; i < 4; ++i) {
            tab(shift);
            if (host.waitFor(Kind::TabOut, !shift, 1000)) return true;
        }
        return false;
    };
    EXPECT_TRUE(tabUntilItLeaves(false)) << host.output.toStdString();
    EXPECT_TRUE(tabUntilItLeaves(true)) << host.output.toStdString();
    for (const PageMessage& m : host.received) {
        if (m.kind == Kind::TabOut) {
            EXPECT_EQ(m.page, 1u);
        }
    }
}

// The X server ending under the page host (it does when the desktop session ends): the host
// ends at once with code 1 and leaves the saying to the app, which goes the same way.
TEST_F(PageHost, TheDisplayEndingEndsTheHostQuietly) {
    test::PrivateDesktop desktop;
    if (!desktop.start()) GTEST_SKIP() << "Xvfb is not installed";
    StartedHost host;
    ASSERT_TRUE(host.start(desktop.display()));
    host.wire->send(configure());
    host.wire->send(message(Kind::CreatePage, 1));
    host.wire->send(load(1, QStringLiteral("/")));
    ASSERT_TRUE(host.waitFor(Kind::LoadFinished, true)) << host.output.toStdString();
    const qsizetype said = host.output.size();

    desktop.endServer();
    ASSERT_TRUE(host.waitForEnd(15000)) << host.output.toStdString();
    EXPECT_EQ(host.process.exitStatus(), QProcess::NormalExit) << host.output.toStdString();
    EXPECT_EQ(host.process.exitCode(), 1) << host.output.toStdString();
    EXPECT_FALSE(host.output.mid(said).contains(QLatin1String("X11"))) << host.output.mid(said).toStdString();
}

// The app's side of a page host with its browser window off the screen's middle, told to the
// host with each page (its frame on the screen, whether it is kept above, its window).
class PageHostOwnWindows : public PageHost {
protected:
    void placeBrowserWindow(bool above) {
        window_.windowHandle()->setFlag(Qt::WindowStaysOnTopHint, above);
        const QPoint corner = window_.screen()->availableGeometry().topLeft() + QPoint(40, 60);
        window_.move(corner);
        above_ = above;
        browserWindow_ = xcb_window_t(window_.winId());
        ASSERT_TRUE(test::windowManagerCaughtUp(*x_));
        std::optional<QRect> frame;
        ASSERT_TRUE(test::waitUntil([&] {
            frame = onRoot(*x_, browserWindow_, true);
            // Within a pixel or two: Qt rounds the frame it allows for at a scale.
            return frame && (frame->topLeft() - test::desktopPixels(corner, window_.devicePixelRatioF()))
                                    .manhattanLength() <= 2;
        }));
        browserFrame_ = *frame;
    }

    PageMessage hints(quint32 id) const {
        PageMessage hints = message(Kind::SetWindowHints, id);
        hints.rect = browserFrame_;
        hints.flag = above_;
        hints.window = browserWindow_;
        return hints;
    }

    // A window of the host the window manager took (framed) that is not among `seen`; 0 when
    // none came in the time.
    xcb_window_t newWindow(StartedHost& host, const std::vector<xcb_window_t>& seen, int ms = 20000) {
        const auto pid = uint32_t(host.process.processId());
        xcb_window_t found = 0;
        test::waitUntil(
            [&] {
                for (xcb_window_t client : clientList(*x_))
                    if (pidOf(*x_, client) == pid &&
                        std::find(seen.begin(), seen.end(), client) == seen.end())
                        found = client;
                return found != 0 || host.process.state() == QProcess::NotRunning;
            },
            ms);
        return found;
    }

    bool gone(xcb_window_t window) {
        return test::waitUntil([&] {
            const auto clients = clientList(*x_);
            return std::find(clients.begin(), clients.end(), window) == clients.end();
        });
    }

    QRect screenPixels() const {
        return QRect(QPoint(), window_.screen()->size() * window_.devicePixelRatioF());
    }

    // The browser window's transient, centred on it as far as the screen allows (but for how far
    // the frame the host allowed for is off the real one), whole on the screen, in front of it.
    void standsOverTheBrowserWindow(xcb_window_t own) {
        EXPECT_EQ(transientFor(*x_, own), browserWindow_);
        std::optional<QRect> frame;
        ASSERT_TRUE(test::waitUntil([&] { return (frame = onRoot(*x_, own, true)).has_value(); }));
        const QRect screen = screenPixels();
        QRect expected = *frame;
        expected.moveCenter(browserFrame_.center());
        expected.moveLeft(std::clamp(expected.left(), 0, screen.right() + 1 - expected.width()));
        expected.moveTop(std::clamp(expected.top(), 0, screen.bottom() + 1 - expected.height()));
        const QPoint off = frame->center() - expected.center();
        EXPECT_LE(std::abs(off.x()), 24) << off.x();
        EXPECT_LE(std::abs(off.y()), 24) << off.y();
        EXPECT_TRUE(screen.contains(*frame))
            << frame->x() << "," << frame->y() << " " << frame->width() << "x" << frame->height();
        const std::vector<xcb_window_t> stacking = windowsOf(*x_, "_NET_CLIENT_LIST_STACKING");
        const auto ownAt = std::find(stacking.begin(), stacking.end(), own);
        const auto browserAt = std::find(stacking.begin(), stacking.end(), browserWindow_);
        ASSERT_NE(ownAt, stacking.end());
        ASSERT_NE(browserAt, stacking.end());
        EXPECT_GT(ownAt - stacking.begin(), browserAt - stacking.begin())
            << "stacked below the browser window";
    }

    // What the host said of a page's modal dialogs, in order.
    static QList<bool> modalSaid(const StartedHost& host, quint32 page = 1) {
        QList<bool> said;
        for (const PageMessage& m : host.received)
            if (m.kind == Kind::PageModal && m.page == page) said << m.flag;
        return said;
    }

    // A key to a window of the host's, made active first as a person's click would.
    static bool keyTo(xcb_window_t window, const QString& key) {
        return test::xdotool({"windowactivate", "--sync", QString::number(window)}) &&
               test::xdotool({"key", key});
    }

    xcb_window_t browserWindow_ = 0;
    QRect browserFrame_;
    bool above_ = false;
};

// The windows a page opens itself are top-levels of the host's, while the browser window is the
// app's and here kept above other windows: each stands over it, as its transient (the window
// manager keeps it at the browser window's level and in front of it), in its middle and whole on
// the screen. A script's alert is modal: the app hears it is up, and gone once answered. The
// page's menu opens where it was asked for, and its last item opens the developer tools, which
// stand over the browser window as well and block nothing.
TEST_F(PageHostOwnWindows, AnAlertAndTheDeveloperToolsStandOverABrowserWindowKeptAbove) {
    ASSERT_NO_FATAL_FAILURE(placeBrowserWindow(true));
    QWidget* slot = addSlot(QRect(20, 40, 440, 260));
    StartedHost host;
    ASSERT_TRUE(host.start());
    host.wire->send(configure());
    servePage(host, 1, slot, QStringLiteral("/alert"), hints(1));
    ASSERT_TRUE(host.waitFor(Kind::LoadFinished, true)) << host.output.toStdString();

    const xcb_window_t alert = newWindow(host, {});
    ASSERT_NE(alert, 0u) << host.output.toStdString();
    {
        SCOPED_TRACE("the alert");
        standsOverTheBrowserWindow(alert);
    }
    ASSERT_TRUE(test::waitUntil([&] { return modalSaid(host) == QList<bool>{true}; }))
        << modalSaid(host).size();
    // Answered with Return, it goes, and the app hears so.
    ASSERT_TRUE(keyTo(alert, QStringLiteral("Return")));
    EXPECT_TRUE(test::waitUntil([&] {
        return modalSaid(host) == QList<bool>({true, false});
    })) << modalSaid(host).size();
    EXPECT_TRUE(gone(alert));

    // The page's menu where the page was pressed with the right button. As with a click, the
    // page may not have the press yet just after it painted: pressed again until the menu shows.
    const QPoint at = onScreen(slot).topLeft() + QPoint(60, 50);
    ASSERT_TRUE(test::xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}));
    const auto hostPid = uint32_t(host.process.processId());
    std::vector<xcb_window_t> menus;
    for (int i = 0; i < 5 && menus.empty(); ++i) {
        ASSERT_TRUE(test::xdotool({"click", "3"}));
        test::waitUntil([&] { return !(menus = shownPopupsOf(*x_, hostPid)).empty(); }, 2000);
    }
    ASSERT_FALSE(menus.empty()) << host.output.toStdString();
    const std::optional<QRect> menu = onRoot(*x_, menus.front(), false);
    ASSERT_TRUE(menu);
    EXPECT_LE((menu->topLeft() - at).manhattanLength(), 6)
        << menu->x() << "," << menu->y() << " for " << at.x() << "," << at.y();
    // Its last item: the developer tools.
    ASSERT_TRUE(test::xdotool({"key", "Up", "Return"}));
    const xcb_window_t tools = newWindow(host, {alert});
    ASSERT_NE(tools, 0u) << host.output.toStdString();
    {
        SCOPED_TRACE("the developer tools");
        standsOverTheBrowserWindow(tools);
    }
    EXPECT_EQ(modalSaid(host), QList<bool>({true, false}));
    // Pictured once the tools have drawn their own content (a while after they map, first all
    // white): the bare desktop no longer shows through their lower part, and their top holds more
    // than a few colours (their tabs' names).
    if (const std::optional<QRect> drawn = onRoot(*x_, tools, false))
        test::waitUntil(
            [&] {
                const QImage top = grabScreen(*x_, QRect(drawn->topLeft(), QSize(drawn->width(), 60)));
                QSet<QRgb> colours;
                for (int y = 0; y < top.height(); y += 2)
                    for (int x = 0; x < top.width(); x += 2)
                        colours.insert(top.pixel(x, y));
                const QRect lower(drawn->left(), drawn->bottom() - drawn->height() / 4, drawn->width(),
                                  drawn->height() / 4);
                return colours.size() > 4 && shareOf(grabScreen(*x_, lower), 0xff000000) < 0.5;
            },
            15000);
    EXPECT_TRUE(
        grabScreen(*x_, screenPixels()).save(test::screenshotDir() + "/page-host-developer-tools.png"));
}

// The file chooser of a page is the browser window's modal transient too, where that window is
// not kept above others: in front of it and over its middle, and the app hears while it is up.
TEST_F(PageHostOwnWindows, AFileChooserStandsOverTheBrowserWindowAndBlocksIt) {
    ASSERT_NO_FATAL_FAILURE(placeBrowserWindow(false));
    QWidget* slot = addSlot(QRect(20, 40, 440, 260));
    StartedHost host;
    ASSERT_TRUE(host.start());
    host.wire->send(configure());
    servePage(host, 1, slot, QStringLiteral("/file"), hints(1));
    ASSERT_TRUE(host.waitFor(Kind::LoadFinished, true)) << host.output.toStdString();
    ASSERT_TRUE(showsThePage(host, slot));

    // A click on the page's file field; again until the page has it, as just after it painted.
    const QPoint at = onScreen(slot).center();
    ASSERT_TRUE(test::xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}));
    xcb_window_t chooser = 0;
    for (int i = 0; i < 5 && !chooser; ++i) {
        ASSERT_TRUE(test::xdotool({"click", "1"}));
        chooser = newWindow(host, {}, 3000);
    }
    ASSERT_NE(chooser, 0u) << host.output.toStdString();
    standsOverTheBrowserWindow(chooser);
    ASSERT_TRUE(test::waitUntil([&] { return modalSaid(host) == QList<bool>{true}; }))
        << modalSaid(host).size();
    EXPECT_TRUE(grabScreen(*x_, screenPixels()).save(test::screenshotDir() + "/page-host-file-chooser.png"));

    ASSERT_TRUE(keyTo(chooser, QStringLiteral("Escape")));
    EXPECT_TRUE(test::waitUntil([&] {
        return modalSaid(host) == QList<bool>({true, false});
    })) << modalSaid(host).size();
    EXPECT_TRUE(gone(chooser));
}

// A page closed while its alert is up, and the host asked to quit while another page's is: the
// alert is answered as cancelled first (the engine shows it from inside a call of its page, which
// must return before the page goes), and the app hears it went. The host serves on, and ends
// normally, its data written.
TEST_F(PageHostOwnWindows, APageOrTheHostGoingWhileAnAlertIsUpClosesItFirst) {
    ASSERT_NO_FATAL_FAILURE(placeBrowserWindow(true));
    QWidget* first = addSlot(QRect(20, 40, 440, 260));
    QWidget* second = addSlot(QRect(480, 40, 440, 260));
    StartedHost host;
    ASSERT_TRUE(host.start());
    host.wire->send(configure());
    servePage(host, 1, first, QStringLiteral("/alert"), hints(1));
    const xcb_window_t alert = newWindow(host, {});
    ASSERT_NE(alert, 0u) << host.output.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return modalSaid(host, 1) == QList<bool>{true}; }));

    host.wire->send(message(Kind::DestroyPage, 1));
    EXPECT_TRUE(gone(alert));
    EXPECT_TRUE(test::waitUntil([&] {
        return modalSaid(host, 1) == QList<bool>({true, false});
    })) << modalSaid(host, 1).size();

    servePage(host, 2, second, QStringLiteral("/alert"), hints(2));
    const xcb_window_t next = newWindow(host, {alert});
    ASSERT_NE(next, 0u) << host.output.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return modalSaid(host, 2) == QList<bool>{true}; }));
    host.wire->send(message(Kind::Quit));
    ASSERT_TRUE(host.waitForEnd(15000)) << host.output.toStdString();
    EXPECT_EQ(host.process.exitStatus(), QProcess::NormalExit) << host.output.toStdString();
    EXPECT_EQ(host.process.exitCode(), 0) << host.output.toStdString();
}

// A host serves only an app that starts with its settings, over a connected socket it was given.
TEST_F(PageHost, AHostThatIsNotGivenItsSettingsFirstEndsWithoutServing) {
    {
        StartedHost host;
        ASSERT_TRUE(host.start());
        host.wire->send(message(Kind::CreatePage, 1));
        PageMessage configure = message(Kind::Configure);
        configure.number = 8080;
        configure.list = {QStringLiteral("a"), QStringLiteral("b")};
        host.wire->send(configure);
        ASSERT_TRUE(host.waitForEnd(15000)) << host.output.toStdString();
        EXPECT_EQ(host.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(host.process.exitCode(), 1);
        EXPECT_TRUE(host.received.empty());
        EXPECT_TRUE(test::waitUntil([&] { return !host.wire->isOpen(); }));
    }
    // Started without a connection of its own: "--fd" naming nothing, not a socket, or no number.
    for (const QStringList& arguments :
         {QStringList{}, QStringList{"--fd", "0"}, QStringList{"--fd", "987"}, QStringList{"--fd", "x"}}) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(VL_TEST_PAGE_HOST_EXE), arguments);
        ASSERT_TRUE(process.waitForFinished(10000)) << arguments.join(' ').toStdString();
        EXPECT_EQ(process.exitCode(), 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(process.readAll().contains("--fd")) << arguments.join(' ').toStdString();
    }
}
