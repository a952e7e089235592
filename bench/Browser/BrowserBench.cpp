// The browser's cost with the real executable on an X desktop (run through
// scripts/with-desktop.sh): the idle app never maps the page engine nor starts a process; the
// first browser window (opened by its link's hotkey) takes so long to show on screen, for the
// engine's process (vl_page_host, started by the app) to be up and to paint a local page; the
// app's main thread (tray and hotkeys) is held so long at a time meanwhile; the app and every
// process below it (the page host and the engine's helpers under it) cost so much memory, with a
// window and after the last window has closed; SIGTERM to the end of the process with the engine
// up and two windows open. What a user sees is read back from the screen (the desktop is painted
// magenta first, so the window shows wherever it covers it). How long the main thread is held is
// measured from outside, by pings its windows answer, and is the app's own figure from its log
// (from the engine's launch on); the page host's launch to its engine up is the app's figure too.
// Left out: a compositor (none runs on the test desktop, so the fade-in is not timed).
#include "Platform/X11/XConnection.h"
#include "Store/DatabaseManager.h"
#include "support/AppHomeEnvironment.h"
#include "support/AppWindows.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <poll.h>

using namespace vl;
using bench::appMenuShown;
using bench::clickAt;
using bench::trayIcon;
using bench::trayIconWindow;

namespace {

constexpr quint16 kVirtualB = 11, kVirtualE = 14;
constexpr uint8_t kControlL = 37, kAltL = 64, kB = 56, kE = 26;

// A local page server (answers every request with one small page).
class Pages : public QObject {
public:
    Pages() {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    if (!s->readAll().contains("\r\n\r\n")) return;
                    const QByteArray body = "<html><body style='background:#fff'><h1>Benchmark page</h1>"
                                            "<p>A local page.</p></body></html>";
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: "
                             "close\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QTcpServer server;
};

struct AppHome {
    QTemporaryDir dir;
    explicit AppHome(const QString& url, bool keepAlive = true) {
        bench::writeStartedHomeSettings(dir.path());
        if (url.isEmpty()) return;
        const QString db = dir.path() + "/data/" + VL_BENCH_BUNDLE_ID + "/" + VL_BENCH_APP_NAME + ".db";
        QDir().mkpath(QFileInfo(db).absolutePath());
        DatabaseManager store(db);
        const qint64 panel = store.addPanel("Web");
        qint64 id = 0;
        store.insertWebLink(url, panel, 1, "Bench", false, false, std::nullopt,
                            [&](qint64 row) { id = row; });
        while (id == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        store.updateLinkWindowState(url, QStringLiteral("100.0,100.0,800.0,600.0"));
        store.setLinkShortcut(url, id, kVirtualB, quint64(0x40000 | 0x80000), LinkType::web);
        store.updateLinkKeepAlive(url, keepAlive);
        // A second link (Control+Alt+E) with its window in the same place, for a later window.
        const QString second = url + QStringLiteral("?second");
        qint64 secondId = 0;
        store.insertWebLink(second, panel, 2, "Second", false, false, std::nullopt,
                            [&](qint64 row) { secondId = row; });
        while (secondId == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        store.updateLinkWindowState(second, QStringLiteral("100.0,100.0,800.0,600.0"));
        store.setLinkShortcut(second, secondId, kVirtualE, quint64(0x40000 | 0x80000), LinkType::web);
        store.updateLinkKeepAlive(second, keepAlive);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

bool startApp(QProcess& app, const AppHome& home, QString& output) {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home.dir.path() + "/config");
    env.insert("XDG_DATA_HOME", home.dir.path() + "/data");
    env.insert("XDG_CACHE_HOME", home.dir.path() + "/cache");
    env.insert("XDG_RUNTIME_DIR", home.dir.path());
    env.insert("QT_QPA_PLATFORM", "xcb");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    // Another build of the app (to compare two) when VL_BENCH_APP names one.
    app.start(qEnvironmentVariable("VL_BENCH_APP", QStringLiteral(VL_BENCH_APP_EXE)), {});
    if (!app.waitForStarted(5000)) return false;
    QElapsedTimer timeout;
    timeout.start();
    while (!output.contains(QStringLiteral(VL_BENCH_APP_NAME " "))) {
        if (timeout.elapsed() > 10000 || app.state() == QProcess::NotRunning) return false;
        app.waitForReadyRead(20);
        output += QString::fromUtf8(app.readAll());
    }
    return true;
}

// Ends the app by SIGTERM; the milliseconds until it has ended.
double stop(QProcess& app) {
    QElapsedTimer timer;
    timer.start();
    ::kill(pid_t(app.processId()), SIGTERM);
    if (!app.waitForFinished(10000)) app.kill();
    return double(timer.elapsed());
}

// Resident memory in MB of a process.
double rssMB(qint64 pid) {
    double kb = 0;
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) kb += line.mid(6).trimmed().split(' ').first().toDouble();
    return kb / 1024.0;
}

// The processes below `pid` (children, their children...), each with its resident memory in
// MB and its kind (the engine's helper processes say theirs with --type=...; the page host is
// "page host").
struct Helper {
    qint64 pid = 0;
    QString kind;
    double rssMB = 0;
    double privateMB = 0;      // its own pages, shared with no other process
    double proportionalMB = 0; // its own pages and its share of each shared one
};

// Fields of /proc/<pid>/smaps_rollup summed, in MB.
double rollupMB(qint64 pid, std::initializer_list<const char*> fields) {
    QFile rollup(QString("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly)) return 0;
    double kb = 0;
    for (const QByteArray& line : rollup.readAll().split('\n'))
        for (const char* field : fields)
            if (line.startsWith(field))
                kb += line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toDouble();
    return kb / 1024.0;
}
double privateMB(qint64 pid) {
    return rollupMB(pid, {"Private_Clean:", "Private_Dirty:"});
}
double proportionalMB(qint64 pid) {
    return rollupMB(pid, {"Pss:"});
}
std::vector<Helper> helpers(qint64 pid) {
    std::map<qint64, qint64> parents;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + entry + "/stat");
        if (!entry.toLongLong() || !stat.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> fields = stat.readAll().split(')').value(1).trimmed().split(' ');
        parents[entry.toLongLong()] = fields.value(1).toLongLong();
    }
    auto below = [&](qint64 p) {
        for (qint64 up = parents.count(p) ? parents[p] : 0; up > 1; up = parents.count(up) ? parents[up] : 0)
            if (up == pid) return true;
        return false;
    };
    std::vector<Helper> found;
    for (const auto& [p, parent] : parents) {
        if (!below(p)) continue;
        QFile cmdline(QString("/proc/%1/cmdline").arg(p));
        QString kind = QStringLiteral("other");
        // The engine's helpers may rewrite their command line into one text: read it as words.
        if (cmdline.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> args = cmdline.readAll().replace('\0', ' ').split(' ');
            if (args.value(0).endsWith("/vl_page_host")) kind = QStringLiteral("page host");
            for (const QByteArray& arg : args) {
                if (arg.startsWith("--type=")) kind = QString::fromUtf8(arg.mid(7));
                if (arg.startsWith("--utility-sub-type=")) kind += "/" + QString::fromUtf8(arg.mid(19));
            }
        }
        found.push_back({p, kind, rssMB(p), privateMB(p), proportionalMB(p)});
    }
    return found;
}

// The app and every process below it: resident memory summed (shared pages once per process),
// and proportional (each shared page split between the processes that map it).
struct TreeMemory {
    double residentMB = 0;
    double proportionalMB = 0;
    int processes = 0;
};
TreeMemory treeMemory(qint64 pid) {
    TreeMemory memory{rssMB(pid), proportionalMB(pid), 1};
    for (const Helper& helper : helpers(pid)) {
        memory.residentMB += helper.rssMB;
        memory.proportionalMB += helper.proportionalMB;
        ++memory.processes;
    }
    return memory;
}

bool engineMapped(qint64 pid) {
    QFile maps(QString("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("WebEngine");
}

void pressHotkey(x11::XConnection& x, uint8_t letter = kB) {
    bench::pressChord(x, {kControlL, kAltL, letter});
}

// Distinct colours in the page area of the window at (100,100) 800x600: more than a few once painted.
bool pagePainted(x11::XConnection& x) {
    auto cookie = xcb_get_image(x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), 110, 160, 300, 60, ~0u);
    x11::XcbPtr<xcb_get_image_reply_t> reply(xcb_get_image_reply(x.get(), cookie, nullptr));
    if (!reply) return false;
    const QImage image(xcb_get_image_data(reply.get()), 300, 60, QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < 60; y += 2)
        for (int px = 0; px < 300; px += 2)
            colours.insert(image.pixel(px, y));
    return colours.size() > 4;
}

// The pixels of a rectangle of the screen.
QImage grab(x11::XConnection& x, const QRect& rect) {
    auto cookie = xcb_get_image(x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), int16_t(rect.x()),
                                int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height()), ~0u);
    x11::XcbPtr<xcb_get_image_reply_t> reply(xcb_get_image_reply(x.get(), cookie, nullptr));
    if (!reply) return {};
    return QImage(xcb_get_image_data(reply.get()), rect.width(), rect.height(), QImage::Format_RGB32).copy();
}

// The longest stretch the app's main thread was held while the engine started, as the app
// logs it: a timer of the main thread ticks from the engine's launch until a little after the
// first page has been made, and its longest gap is logged; -1 when the app logged none.
double longestHold(const QString& output) {
    const qsizetype held = output.indexOf("main thread held at most ");
    return held >= 0 ? output.mid(held + 25).section(' ', 0, 0).toDouble() : -1;
}

// The page host's launch to its engine up, as the app logs it; -1 when it logged none.
double hostLaunchToUp(const QString& output) {
    const qsizetype started = output.indexOf("page engine started in ");
    return started >= 0 ? output.mid(started + 23).section(' ', 0, 0).toDouble() : -1;
}

// The app's main thread as seen from outside: a thread of ours sends _NET_WM_PING to one of the
// app's windows, which the toolkit answers from the main thread, and the next a few ms after
// each answer. A ping's wait for its answer is how long the main thread was held then (within
// the X round trip and those few ms); the app's own figure leaves out what comes before the
// engine's launch (the window's making and first paint), this does not.
class MainThreadPings {
public:
    explicit MainThreadPings(xcb_window_t window) : window_(window) {
        std::tie(connection_, screen_) = x11::XConnection::connectBare();
        if (!connection_) return;
        // The toolkit sends its answers to the root window, for whoever takes its structure events.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, screen_->root, XCB_CW_EVENT_MASK, &mask);
        protocols_ = intern("WM_PROTOCOLS");
        ping_ = intern("_NET_WM_PING");
        clock_.start();
        thread_ = std::thread([this] { run(); });
    }
    ~MainThreadPings() {
        stop();
        if (connection_) xcb_disconnect(connection_);
    }
    MainThreadPings(const MainThreadPings&) = delete;
    MainThreadPings& operator=(const MainThreadPings&) = delete;

    bool running() const { return thread_.joinable(); }
    // Milliseconds on the pings' clock.
    qint64 now() const { return clock_.elapsed(); }
    void stop() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // The longest wait of a ping sent at `since` or later (one still unanswered counts as far as
    // it got); -1 without pings.
    double longestSince(qint64 since) {
        const std::lock_guard lock(mutex_);
        double longest = -1;
        for (const auto& [sent, waited] : pings_)
            if (sent >= since) longest = std::max(longest, double(waited));
        return longest;
    }

private:
    xcb_atom_t intern(const char* name) {
        x11::XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(qstrlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    void run() {
        for (uint32_t serial = 1; !stopping_ && !xcb_connection_has_error(connection_); ++serial) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window_;
            event.type = protocols_;
            event.data.data32[0] = ping_;
            event.data.data32[1] = serial;
            event.data.data32[2] = window_;
            const qint64 sent = now();
            xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&event));
            xcb_flush(connection_);
            {
                const std::lock_guard lock(mutex_);
                pings_.emplace_back(sent, 0);
            }
            bool answered = false;
            while (!answered && !stopping_ && !xcb_connection_has_error(connection_)) {
                pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
                ::poll(&fd, 1, 5);
                while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
                    if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                        const auto* answer = reinterpret_cast<const xcb_client_message_event_t*>(e);
                        answered =
                            answered || (answer->type == protocols_ && answer->data.data32[0] == ping_ &&
                                         answer->data.data32[1] == serial);
                    }
                    free(e);
                }
                const std::lock_guard lock(mutex_);
                pings_.back().second = now() - sent;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    xcb_window_t window_;
    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_atom_t protocols_ = XCB_ATOM_NONE, ping_ = XCB_ATOM_NONE;
    QElapsedTimer clock_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<std::pair<qint64, qint64>> pings_; // sent at, waited
    std::thread thread_;
};

// Whether most of `now` differs from `before` (a window has been painted over the desktop).
bool mostlyChanged(const QImage& before, const QImage& now) {
    if (before.isNull() || now.isNull() || before.size() != now.size()) return false;
    int changed = 0, total = 0;
    for (int y = 0; y < now.height(); y += 2)
        for (int px = 0; px < now.width(); px += 2, ++total)
            if (before.pixel(px, y) != now.pixel(px, y)) ++changed;
    return changed * 10 > total * 9;
}

// A desktop of a colour no window of the app has, so its window shows wherever it covers it.
void paintDesktopMagenta(x11::XConnection& x) {
    const uint32_t magenta = 0xff00ff;
    xcb_change_window_attributes(x.get(), x.root(), XCB_CW_BACK_PIXEL, &magenta);
    xcb_clear_area(x.get(), 0, x.root(), 0, 0, 0, 0);
    x.flush();
}

// Looks every few milliseconds: checked in a tight loop, the screen reads took about half of the
// two cores (and much of the X server's time) that the app being timed needs.
bool wait(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (done()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(4);
    }
    return done();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_IdleWithoutBrowserWindow(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return state.SkipWithError("needs an X display");
    for (auto _ : state) {
        AppHome home({});
        QProcess app;
        QString output;
        if (!startApp(app, home, output)) return state.SkipWithError("the app did not start");
        QThread::msleep(3000);
        state.counters["rss_MB"] = rssMB(app.processId());
        state.counters["engine_mapped"] = engineMapped(app.processId()) ? 1 : 0;
        state.counters["processes_started"] = double(helpers(app.processId()).size());
        stop(app);
    }
}
BENCHMARK(BM_IdleWithoutBrowserWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

// Five runs, each a fresh app: the hotkey press to the window painted on screen (its frame,
// before the page), to the engine up, and to the page painted; the longest time the window
// vanished again on the way (sampled every few ms); the longest stretch the main thread was
// held from the press until a little after the page is up (from outside), and while the engine
// started (the app's figure); the page host's launch to its engine up; whether the app itself
// mapped the engine. Then a later window (another link's, the engine up): its hotkey press to
// the window and to its page painted.
void BM_FirstBrowserWindow(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return state.SkipWithError("needs an X display");
    auto x = x11::XConnection::open();
    if (!x) return state.SkipWithError("no X connection");
    Pages pages;
    const QString url = QStringLiteral("http://127.0.0.1:%1/bench").arg(pages.server.serverPort());
    // The window's stored frame is (100,100) 800x600: its toolbar strip and the middle of its content.
    const QRect toolbarStrip(120, 104, 760, 30), contentMiddle(300, 300, 400, 200);
    std::vector<double> shown, opened, painted, blocked, blockedSeen, hostUp, appMB, allMB, allPssMB,
        processes, laterShown, laterPainted, vanishes, quits;
    int engineInApp = 0;
    paintDesktopMagenta(*x);
    for (auto _ : state) {
        for (int run = 0; run < 5; ++run) {
            AppHome home(url);
            QProcess app;
            QString output;
            if (!startApp(app, home, output)) return state.SkipWithError("the app did not start");
            std::optional<bench::AppWindow> icon;
            if (!wait(
                    [&] {
                        icon = trayIconWindow(*x);
                        return icon.has_value();
                    },
                    5000))
                return state.SkipWithError("no tray icon");
            MainThreadPings pings(icon->id);
            if (!pings.running()) return state.SkipWithError("no X connection for the pings");
            qint64 pressedAt = 0;
            const QImage toolbarBefore = grab(*x, toolbarStrip), contentBefore = grab(*x, contentMiddle);
            QElapsedTimer timer;
            bool seen = false;
            double shownAt = -1, openedAt = -1;
            auto readOutput = [&] {
                output += QString::fromUtf8(app.readAll());
                return false;
            };
            // Pressed until the app has registered its hotkeys; timed from the press it saw.
            for (int attempt = 0; attempt < 10 && !seen; ++attempt) {
                timer.start();
                pressedAt = pings.now();
                pressHotkey(*x);
                seen = wait(
                    [&] {
                        return (mostlyChanged(toolbarBefore, grab(*x, toolbarStrip)) &&
                                mostlyChanged(contentBefore, grab(*x, contentMiddle))) ||
                               readOutput();
                    },
                    8000);
            }
            if (!seen) return state.SkipWithError("no browser window");
            shownAt = double(timer.elapsed());
            QElapsedTimer vanished;
            double longestVanish = 0;
            const bool done = wait(
                [&] {
                    readOutput();
                    // The window must not vanish on the way from its loading state to its page.
                    const bool covered = mostlyChanged(toolbarBefore, grab(*x, toolbarStrip));
                    if (!covered && !vanished.isValid()) vanished.start();
                    if (covered && vanished.isValid()) {
                        longestVanish = std::max(longestVanish, double(vanished.elapsed()));
                        vanished.invalidate();
                    }
                    if (openedAt < 0 && output.contains("Browser: page engine started"))
                        openedAt = double(timer.elapsed());
                    return openedAt >= 0 && pagePainted(*x);
                },
                20000);
            if (!done) {
                if (qEnvironmentVariableIsSet("VL_BENCH_SHOW_LOG"))
                    fprintf(stderr, "%s\n", qPrintable(output));
                return state.SkipWithError("no page painted");
            }
            painted.push_back(double(timer.elapsed()));
            // The app logs how long it held its main thread a little after the page is up.
            wait(
                [&] {
                    readOutput();
                    return output.contains("main thread held at most");
                },
                3000);
            pings.stop();
            if (qEnvironmentVariableIsSet("VL_BENCH_SHOW_LOG"))
                for (const QString& line : output.split('\n'))
                    if (line.contains("Browser:")) fprintf(stderr, "%s\n", qPrintable(line));
            shown.push_back(shownAt);
            vanishes.push_back(longestVanish);
            opened.push_back(openedAt);
            blocked.push_back(longestHold(output));
            blockedSeen.push_back(pings.longestSince(pressedAt));
            hostUp.push_back(hostLaunchToUp(output));
            QThread::msleep(1000);
            engineInApp += engineMapped(app.processId()) ? 1 : 0;
            appMB.push_back(rssMB(app.processId()));
            const TreeMemory all = treeMemory(app.processId());
            allMB.push_back(all.residentMB);
            allPssMB.push_back(all.proportionalMB);
            processes.push_back(double(all.processes));

            // A later window, the engine up: the first window hidden (kept alive), then the
            // second link's window in its place.
            if (!wait(
                    [&] {
                        if (!mostlyChanged(toolbarBefore, grab(*x, toolbarStrip))) return true;
                        pressHotkey(*x);
                        return wait([&] { return !mostlyChanged(toolbarBefore, grab(*x, toolbarStrip)); },
                                    1000);
                    },
                    10000))
                return state.SkipWithError("the first window did not hide");
            QThread::msleep(300);
            timer.start();
            pressHotkey(*x, kE);
            if (!wait(
                    [&] {
                        return mostlyChanged(toolbarBefore, grab(*x, toolbarStrip)) &&
                               mostlyChanged(contentBefore, grab(*x, contentMiddle));
                    },
                    8000))
                return state.SkipWithError("no second window");
            laterShown.push_back(double(timer.elapsed()));
            if (!wait([&] { return pagePainted(*x); }, 20000)) return state.SkipWithError("no second page");
            laterPainted.push_back(double(timer.elapsed()));
            quits.push_back(stop(app));
        }
    }
    state.counters["later_window_painted_median_ms"] = median(laterShown);
    state.counters["later_page_painted_median_ms"] = median(laterPainted);
    state.counters["window_painted_median_ms"] = median(shown);
    state.counters["window_vanished_max_ms"] = *std::max_element(vanishes.begin(), vanishes.end());
    state.counters["engine_up_median_ms"] = median(opened);
    state.counters["page_painted_median_ms"] = median(painted);
    state.counters["longest_main_thread_hold_median_ms"] = median(blocked);
    state.counters["longest_main_thread_hold_max_ms"] = *std::max_element(blocked.begin(), blocked.end());
    state.counters["press_to_page_hold_seen_median_ms"] = median(blockedSeen);
    state.counters["press_to_page_hold_seen_max_ms"] =
        *std::max_element(blockedSeen.begin(), blockedSeen.end());
    state.counters["host_launch_to_up_median_ms"] = median(hostUp);
    state.counters["engine_mapped_in_app"] = engineInApp;
    state.counters["app_rss_one_window_MB"] = median(appMB);
    state.counters["with_engine_processes_MB"] = median(allMB);
    state.counters["with_engine_processes_pss_MB"] = median(allPssMB);
    state.counters["processes_one_window"] = median(processes);
    state.counters["sigterm_to_exit_median_ms"] = median(quits);
    state.counters["sigterm_to_exit_max_ms"] = *std::max_element(quits.begin(), quits.end());
}
BENCHMARK(BM_FirstBrowserWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

// What stays of the engine once the last browser window (not kept alive) has closed: a fresh
// app opens its link's window by the hotkey, waits for the page, closes the window by the
// hotkey, and 5 s later counts the processes below it (the page host and the engine's helpers
// under it) and their memory.
void BM_AfterTheLastWindowCloses(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return state.SkipWithError("needs an X display");
    auto x = x11::XConnection::open();
    if (!x) return state.SkipWithError("no X connection");
    Pages pages;
    const QString url = QStringLiteral("http://127.0.0.1:%1/bench").arg(pages.server.serverPort());
    paintDesktopMagenta(*x);
    const QRect toolbarStrip(120, 104, 760, 30);
    for (auto _ : state) {
        AppHome home(url, false);
        QProcess app;
        QString output;
        if (!startApp(app, home, output)) return state.SkipWithError("the app did not start");
        const QImage desktop = grab(*x, toolbarStrip);
        auto shown = [&] { return mostlyChanged(desktop, grab(*x, toolbarStrip)); };
        bool opened = false;
        for (int attempt = 0; attempt < 10 && !opened; ++attempt) {
            pressHotkey(*x);
            opened = wait(shown, 8000);
        }
        if (!opened || !wait([&] { return pagePainted(*x); }, 20000))
            return state.SkipWithError("no page painted");
        QThread::msleep(1000);
        const auto withWindow = helpers(app.processId());
        const double appWithWindow = rssMB(app.processId());
        bool closed = false;
        for (int attempt = 0; attempt < 10 && !closed; ++attempt) {
            pressHotkey(*x);
            closed = wait([&] { return !shown(); }, 3000);
        }
        if (!closed) return state.SkipWithError("the window did not close");
        QThread::msleep(5000);
        const auto afterClose = helpers(app.processId());
        double helpersMB = 0, helpersPrivateMB = 0, helpersProportionalMB = 0, helpersWithWindowMB = 0;
        for (const Helper& helper : withWindow)
            helpersWithWindowMB += helper.rssMB;
        for (const Helper& helper : afterClose) {
            helpersMB += helper.rssMB;
            helpersPrivateMB += helper.privateMB;
            helpersProportionalMB += helper.proportionalMB;
            if (qEnvironmentVariableIsSet("VL_BENCH_SHOW_LOG"))
                fprintf(stderr, "after close: %s %.1f MB resident, %.1f MB of its own\n",
                        qPrintable(helper.kind), helper.rssMB, helper.privateMB);
        }
        state.counters["helpers_with_window"] = double(withWindow.size());
        state.counters["helpers_with_window_MB"] = helpersWithWindowMB;
        state.counters["app_with_window_MB"] = appWithWindow;
        state.counters["helpers_after_close"] = double(afterClose.size());
        state.counters["helpers_after_close_MB"] = helpersMB;
        state.counters["helpers_after_close_private_MB"] = helpersPrivateMB;
        state.counters["helpers_after_close_pss_MB"] = helpersProportionalMB;
        state.counters["app_after_close_MB"] = rssMB(app.processId());
        stop(app);
    }
}
BENCHMARK(BM_AfterTheLastWindowCloses)->Iterations(1)->Unit(benchmark::kMillisecond);

// The tray while the engine starts: in each of five fresh apps the first browser window is
// opened by its hotkey and, as soon as it shows (the engine's start has begun) and then every
// 100 ms until the app has logged that the engine is up, the tray icon is right-clicked and the
// time until the app's menu maps is taken (the menu must still be open 150 ms later, then it is
// closed by Escape). Reported: the
// longest and the median of these, and how many clicks fell within the start. The X server's and the tray
// host's own delays are in the figure, as the user meets them.
void BM_TrayMenuWhileTheEngineStarts(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return state.SkipWithError("needs an X display");
    auto x = x11::XConnection::open();
    if (!x) return state.SkipWithError("no X connection");
    Pages pages;
    const QString url = QStringLiteral("http://127.0.0.1:%1/bench").arg(pages.server.serverPort());
    const QRect toolbarStrip(120, 104, 760, 30);
    paintDesktopMagenta(*x);
    std::vector<double> menuMs;
    constexpr uint8_t kEscape = 9;
    for (auto _ : state) {
        for (int run = 0; run < 5; ++run) {
            AppHome home(url);
            QProcess app;
            QString output;
            if (!startApp(app, home, output)) return state.SkipWithError("the app did not start");
            auto readOutput = [&] {
                output += QString::fromUtf8(app.readAll());
                return false;
            };
            std::optional<QRect> icon;
            if (!wait(
                    [&] {
                        icon = trayIcon(*x);
                        return icon.has_value();
                    },
                    5000))
                return state.SkipWithError("no tray icon");
            const QImage toolbarBefore = grab(*x, toolbarStrip);
            bool seen = false;
            for (int attempt = 0; attempt < 10 && !seen; ++attempt) {
                pressHotkey(*x);
                seen =
                    wait([&] { return mostlyChanged(toolbarBefore, grab(*x, toolbarStrip)) || readOutput(); },
                         8000);
            }
            if (!seen) return state.SkipWithError("no browser window");
            while (readOutput(),
                   !output.contains("Browser: page engine started") && app.state() == QProcess::Running) {
                QElapsedTimer click;
                click.start();
                clickAt(*x, icon->center(), 3);
                if (!wait([&] { return appMenuShown(*x, icon->center()); }, 5000))
                    return state.SkipWithError("no tray menu");
                menuMs.push_back(double(click.elapsed()));
                // A menu that the app's own windows close again is no menu to the user.
                wait([] { return false; }, 150);
                if (!appMenuShown(*x, icon->center()))
                    return state.SkipWithError("the tray menu closed by itself");
                bench::pressChord(*x, {kEscape});
                wait([&] { return !appMenuShown(*x, icon->center()); }, 2000);
                wait([] { return false; }, 100);
            }
            stop(app);
        }
    }
    if (menuMs.empty()) return state.SkipWithError("the engine started before any click");
    state.counters["tray_menu_max_ms"] = *std::max_element(menuMs.begin(), menuMs.end());
    state.counters["tray_menu_median_ms"] = median(menuMs);
    state.counters["clicks_during_start"] = double(menuMs.size());
}
BENCHMARK(BM_TrayMenuWhileTheEngineStarts)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
