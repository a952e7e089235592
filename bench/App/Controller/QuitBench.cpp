// From SIGTERM (as a session's end sends it) until the real executable has ended, in the states
// that kept it waiting: idle in the tray; a web link just added through its sheet while the page
// that gives its icon never answers (a local server that takes the connection and stays silent);
// a link with a 5 MB title shown in the launcher; an installed application whose name is 100,000
// characters long, shown in the launcher. Each state's median and longest over the rounds
// (VL_BENCH_ROUNDS, default 3). Needs a desktop with an accessibility bus (scripts/with-desktop.sh).
#include "Base/Localization.h"
#include "Platform/X11/XConnection.h"
#include "support/AppHomeEnvironment.h"
#include "support/AppWindows.h"
#include "support/EventPump.h"
#include "tests/support/AccessibleTree.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vl;
using bench::waitUntil;

namespace {

int rounds() {
    const int asked = qEnvironmentVariableIntValue("VL_BENCH_ROUNDS");
    return asked > 0 ? asked : 3;
}

bool xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// A server on 127.0.0.1 that takes connections (the kernel completes them) and never answers.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() {
        for (int fd : accepted_)
            ::close(fd);
        if (fd_ >= 0) ::close(fd_);
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
    }
    // Whether a client connected within `ms` (the connection is kept open and never answered).
    bool asked(int ms) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return false;
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return false;
        accepted_.push_back(client);
        return true;
    }

private:
    int fd_ = -1;
    quint16 port_ = 0;
    std::vector<int> accepted_;
};

// A home where onboarding is done; the app tells its widgets on the accessibility bus.
struct QuitHome {
    QTemporaryDir dir;
    QuitHome() { bench::writeStartedHomeSettings(dir.path()); }
    QString storeFile() const { return dir.path() + "/data/" VL_BENCH_BUNDLE_ID "/" VL_BENCH_APP_NAME ".db"; }
    QProcessEnvironment environment() const {
        auto env = bench::appHomeEnvironment(dir.path());
        env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        return env;
    }
};

// The app built with the benchmark, or another build of it named by VL_BENCH_APP (to compare two).
QString executable() {
    return qEnvironmentVariable("VL_BENCH_APP", QStringLiteral(VL_BENCH_APP_EXE));
}

class App {
public:
    explicit App(const QuitHome& home) : home_(home) {}
    ~App() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
    // Started and its start line printed (the tray item and every feature exist).
    bool start() {
        process_.setProcessEnvironment(home_.environment());
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(executable(), {});
        if (!process_.waitForStarted(5000)) return false;
        return waitUntil(
                   [this] {
                       output_ += QString::fromUtf8(process_.readAll());
                       return output_.contains(QStringLiteral(VL_BENCH_APP_NAME " ")) ||
                              process_.state() == QProcess::NotRunning;
                   },
                   20000) &&
               process_.state() == QProcess::Running;
    }
    // A second start, which opens the running copy's launcher.
    bool openLauncher() {
        QProcess again;
        again.setProcessEnvironment(home_.environment());
        again.start(executable(), {});
        return again.waitForFinished(10000) && again.exitCode() == 0;
    }
    // Milliseconds from SIGTERM until the process ended; none when it had not ended after 10 s.
    std::optional<double> quitBySignal() {
        QElapsedTimer timer;
        timer.start();
        ::kill(pid_t(process_.processId()), SIGTERM);
        if (!process_.waitForFinished(10000)) return std::nullopt;
        return double(timer.nsecsElapsed()) / 1e6;
    }
    qint64 pid() const { return process_.processId(); }
    QString output() { return output_ + QString::fromUtf8(process_.readAll()); }

private:
    const QuitHome& home_;
    QProcess process_;
    QString output_;
};

// The first panel's "Add web link" sheet, filled in with `name` and `url` and confirmed, as a
// person does it: the launcher's edit button, the panel's gear, the menu row, typed fields. What
// did not come, or nothing.
const char* addWebLink(x11::XConnection& x, App& app, const QString& name, const QString& url) {
    test::AccessibleTree tree(app.pid());
    if (!tree.valid()) return "no accessibility bus";
    const auto button = [&](const char* key) {
        std::optional<test::AccessibleNode> found;
        const QString label = localized(QString::fromLatin1(key));
        waitUntil(
            [&] {
                found = tree.find([&](const test::AccessibleNode& n) {
                    return (n.name == label || n.description == label) && !n.extents.isEmpty() &&
                           n.role == test::AccessibleTree::kRolePushButton;
                });
                return found.has_value();
            },
            10000);
        return found;
    };
    const auto click = [](const test::AccessibleNode& node) {
        const QPoint at = node.extents.center();
        return xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    };
    if (!app.openLauncher()) return "no launcher";
    const auto edit = button("launcher.button.edit_panels");
    if (!edit || !click(*edit)) return "no edit button";
    const auto menuShown = [&x] {
        for (const bench::AppWindow& w : bench::appWindows(x, x.root()))
            if (w.popup && w.rect.height() >= 60) return true;
        return false;
    };
    // Again only when the click was lost (the launcher was still being laid out anew).
    bool menu = false;
    for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
        const auto gear = button("launcher.button.panel_settings");
        if (!gear || !click(*gear)) return "no panel menu button";
        menu = waitUntil(menuShown, 3000);
    }
    if (!menu) return "no panel menu";
    QThread::msleep(300); // the menu takes the keyboard a moment after it maps
    // Add folder, Add file, Add web link.
    if (!xdotool({"key", "Down", "Down", "Down", "Return"})) return "no xdotool";
    const auto field = [&] {
        return tree
            .find([](const test::AccessibleNode& n) {
                return n.has(test::AccessibleNode::kFocused) && (n.role == test::AccessibleTree::kRoleText ||
                                                                 n.role == test::AccessibleTree::kRoleEntry);
            })
            .has_value();
    };
    if (!waitUntil(field, 10000)) return "no sheet with a focused field";
    if (!xdotool({"type", "--delay", "20", name}) || !xdotool({"key", "Tab"}) ||
        !xdotool({"type", "--delay", "20", url}) || !xdotool({"key", "Return"}))
        return "no xdotool";
    return nullptr;
}

bool execute(const QString& file, const QByteArray& sql, const QByteArray& text = {}) {
    sqlite3* db = nullptr;
    const int opened = sqlite3_open(file.toUtf8().constData(), &db);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> owned(db, sqlite3_close);
    sqlite3_stmt* raw = nullptr;
    if (opened != SQLITE_OK || sqlite3_prepare_v2(db, sql.constData(), -1, &raw, nullptr) != SQLITE_OK)
        return false;
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    if (!text.isEmpty()) sqlite3_bind_text(raw, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    return sqlite3_step(raw) == SQLITE_DONE && sqlite3_changes(db) > 0;
}

void report(benchmark::State& state, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
}

bool haveDisplay(benchmark::State& state) {
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) return true;
    state.SkipWithError("needs an X display");
    return false;
}

// Prepares a home (before the app starts), brings the app to a state, then times the quit.
void timeQuits(benchmark::State& state, const std::function<bool(QuitHome&)>& prepare,
               const std::function<bool(x11::XConnection&, App&)>& reach) {
    if (!haveDisplay(state)) return;
    auto x = x11::XConnection::open();
    if (!x) return state.SkipWithError("no X connection");
    std::vector<double> times;
    for (int round = 0; round < rounds(); ++round) {
        QuitHome home;
        if (prepare && !prepare(home)) return state.SkipWithError("the home could not be prepared");
        App app(home);
        const auto skip = [&](const char* why) {
            std::fprintf(stderr, "%s; the app's output:\n%s\n", why, qPrintable(app.output().right(3000)));
            state.SkipWithError(why);
        };
        if (!app.start()) return skip("the app did not start");
        if (reach && !reach(*x, app)) return skip("the state was not reached");
        const auto ms = app.quitBySignal();
        if (!ms) return state.SkipWithError("the app had not ended 10 s after SIGTERM");
        times.push_back(*ms);
    }
    for (auto _ : state) {
    }
    report(state, times);
}

void BM_QuitIdle(benchmark::State& state) {
    timeQuits(state, {}, [](x11::XConnection&, App&) {
        QThread::msleep(1000);
        return true;
    });
}
BENCHMARK(BM_QuitIdle)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_QuitWithIconFetchPending(benchmark::State& state) {
    SilentServer server;
    timeQuits(state, {}, [&server](x11::XConnection& x, App& app) {
        if (const char* missing =
                addWebLink(x, app, QStringLiteral("Silent page"), server.url(QStringLiteral("/page")))) {
            std::fprintf(stderr, "adding the web link: %s\n", missing);
            return false;
        }
        return server.asked(15000);
    });
}
BENCHMARK(BM_QuitWithIconFetchPending)->Iterations(1)->Unit(benchmark::kMillisecond);

// The store made by a first start, and the app started again on it once `sql` has run.
bool storeWith(QuitHome& home, const QByteArray& sql, const QByteArray& text) {
    App first(home);
    if (!first.start() || !first.quitBySignal()) return false;
    return execute(home.storeFile(), sql, text);
}

// The launcher opened by a second start, then `settleMs` to take in what it shows.
bool showInLauncher(App& app, qint64 settleMs) {
    const bool opened = app.openLauncher();
    QThread::msleep(static_cast<unsigned long>(settleMs));
    return opened;
}

void BM_QuitAfterHugeLinkTitle(benchmark::State& state) {
    const QByteArray title(5 * 1024 * 1024, 'T');
    timeQuits(
        state,
        [&title](QuitHome& home) {
            return storeWith(home,
                             "INSERT INTO links (path, panel_id, order_index, link_type, title) "
                             "SELECT 'https://huge.invalid/', id, 0, 3, ?1 FROM panels ORDER BY id LIMIT 1",
                             title);
        },
        [&state](x11::XConnection&, App& app) { return showInLauncher(app, state.range(0)); });
}
BENCHMARK(BM_QuitAfterHugeLinkTitle)
    ->ArgName("settle_ms")
    ->Arg(0)
    ->Arg(2000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_QuitAfterHugeApplicationName(benchmark::State& state) {
    timeQuits(
        state,
        [](QuitHome& home) {
            const QString applications = home.dir.path() + "/data/applications";
            QDir().mkpath(applications);
            QFile entry(applications + "/huge-name.desktop");
            if (!entry.open(QIODevice::WriteOnly)) return false;
            entry.write("[Desktop Entry]\nType=Application\nExec=true\nName=" + QByteArray(100000, 'N') +
                        "\n");
            return true;
        },
        [&state](x11::XConnection&, App& app) { return showInLauncher(app, state.range(0)); });
}
BENCHMARK(BM_QuitAfterHugeApplicationName)
    ->ArgName("settle_ms")
    ->Arg(0)
    ->Arg(2000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
