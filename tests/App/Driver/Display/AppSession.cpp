#include "AppSession.h"

#include "FocusBursts.h"
#include "Model/Invariants.h"
#include "Services/Handover.h"
#include "StoreReader.h"
#include "support/XTestInput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>

#include <csignal>

namespace vl::driver {

namespace {

constexpr uint8_t kReturn = 36, kUp = 111;

// A new user who, before anything else, gave Focus a shortcut on its settings page.
QJsonObject firstRun() {
    QJsonObject settings = focusShortcutSetting();
    settings.insert("appFirstRun", QJsonObject{{"type", "bool"}, {"value", true}});
    return settings;
}

} // namespace

AppSession::AppSession(DesktopProbe& probe, StepPlayer& player)
    : probe_(probe), player_(player), app_(firstRun()) {
    // As a screen reader asks for it: the app tells its widgets on the accessibility bus, where the
    // driver finds the buttons it clicks for a file pick.
    app_.setEnvironment(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // A Qt warning fails the run: the app writes where it came from on the same line.
    const QString from = QStringLiteral(" (from %{backtrace depth=10 separator=\" < \"})");
    app_.setEnvironment(QStringLiteral("QT_MESSAGE_PATTERN"),
                        QStringLiteral("%{if-category}%{category}: %{endif}%{message}%{if-warning}") + from +
                            QStringLiteral("%{endif}%{if-critical}") + from + QStringLiteral("%{endif}"));
}

namespace {
qsizetype stopLines(const QString& output) {
    return output.count(QStringLiteral("] Stopped\n"));
}
} // namespace

bool AppSession::stopping() const {
    return app_.running() && stopLines(app_.output()) > stops_;
}

QString AppSession::startAsNewUser() {
    const auto before = probe_.windows();
    if (!app_.start(false)) return QStringLiteral("the executable did not start");
    std::optional<OurWindow> onboarding;
    test::spinUntil(
        [&] {
            onboarding = probe_.newWindow(before, 300);
            return onboarding.has_value();
        },
        15000);
    if (!onboarding) return QStringLiteral("onboarding did not open");
    test::settleFor(300);
    player_.pressKey(kReturn); // welcome -> the tools
    test::settleFor(300);
    player_.pressKey(kReturn); // start with every default
    if (!app_.hasStarted()) return QStringLiteral("no start line after onboarding");
    const auto gone = [&] {
        for (const auto& w : probe_.windows())
            if (w.id == onboarding->id) return false;
        return true;
    };
    if (!test::spinUntil(gone, 5000)) return QStringLiteral("onboarding stayed open");
    if (!test::spinUntil([&] { return probe_.trayIcon().has_value(); }, 5000))
        return QStringLiteral("no tray icon");
    const auto launcher = [&] {
        for (const auto& w : probe_.windows())
            if (w.rect.width() >= 300 && w.rect.height() >= 70) return true;
        return false;
    };
    if (!test::spinUntil(launcher, 8000)) return QStringLiteral("no launcher after onboarding");
    test::settleFor(500); // the launcher's store finishes loading
    return {};
}

bool AppSession::diedBySignal() const {
    return (!app_.running() && app_.crashed()) ||
           app_.output().contains(QStringLiteral("received signal SIG"));
}

void AppSession::waitForEnd() {
    test::spinUntil([&] { return !app_.running(); }, 20000);
    test::settleFor(100);
}

namespace {

// Gone once it has exited, also while it waits to be reaped: it is no child of ours.
bool processAlive(qint64 pid) {
    return HandoverServer::systemProcess().isAlive(pid);
}

// Copies of the app's executable that run with this home, other than `tracked`: the one a
// restart of the app's own handed the desktop to starts detached.
QList<qint64> otherCopiesIn(const QString& home, qint64 tracked) {
    const QByteArray wanted = "XDG_CONFIG_HOME=" + QFile::encodeName(home + QStringLiteral("/config"));
    const QString executable = QFileInfo(QStringLiteral(VL_TEST_APP_EXE)).canonicalFilePath();
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (!isNumber || pid == tracked) continue;
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() != executable) continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environment.open(QIODevice::ReadOnly) || !environment.readAll().split('\0').contains(wanted))
            continue;
        if (processAlive(pid)) found << pid;
    }
    return found;
}

const QString alreadyRunning = QStringLiteral(" is already running on this display.");

} // namespace

QString AppSession::restart() {
    const QList<qint64> handedOver = otherCopiesIn(home(), app_.running() ? app_.processId() : 0);
    for (const qint64 pid : handedOver) {
        // Ended as a session's end ends it; the next start is ours to watch.
        ::kill(pid_t(pid), SIGTERM);
        if (!test::spinUntil([&] { return !processAlive(pid); }, 10000)) {
            ::kill(pid_t(pid), SIGKILL);
            return QStringLiteral(
                       "the copy the app handed over to (pid %1) did not end within 10 s of SIGTERM")
                .arg(pid);
        }
    }
    if (!handedOver.isEmpty()) {
        ++handovers_;
        if (QFileInfo::exists(databasePath() + QStringLiteral("-wal")))
            return QStringLiteral(
                "the copy the app handed over to ended on SIGTERM without closing its database "
                "(its write-ahead log is left)");
    }
    stops_ = stopLines(app_.output());
    const qsizetype from = app_.output().size();
    const bool started = app_.start();
    const bool icon =
        started && test::spinUntil([&] { return !app_.running() || probe_.trayIcon().has_value(); }, 5000) &&
        probe_.trayIcon().has_value();
    // A copy that finds another one answering for the display hands it the reopen and ends with
    // code 0; the tray icon then is the other copy's.
    if (app_.output().indexOf(alreadyRunning, from) >= 0) {
        waitForEnd();
        const QList<qint64> others = otherCopiesIn(home(), 0);
        return QStringLiteral("the app's start met another copy already running (%1)")
            .arg(others.isEmpty() ? QStringLiteral("none of the executable with this home")
                                  : QStringLiteral("pid %1").arg(others.constFirst()));
    }
    if (!icon) return QStringLiteral("the app did not start again");
    if (!app_.running())
        return QStringLiteral("the app ended with code %1 as it started again").arg(app_.exitCode());
    return {};
}

qint64 AppSession::residentKilobytes() const {
    QFile status(QStringLiteral("/proc/%1/status").arg(app_.processId()));
    return status.open(QIODevice::ReadOnly) ? driver::residentKilobytes(QString::fromUtf8(status.readAll()))
                                            : 0;
}

QString AppSession::threadStacks() const {
    QProcess gdb;
    gdb.start(QStringLiteral("gdb"), {QStringLiteral("-q"), QStringLiteral("-batch"), QStringLiteral("-p"),
                                      QString::number(app_.processId()), QStringLiteral("-ex"),
                                      QStringLiteral("thread apply all bt 30")});
    if (!gdb.waitForFinished(60000)) {
        gdb.kill();
        gdb.waitForFinished();
    }
    QStringList lines;
    for (const QString& line : QString::fromLocal8Bit(gdb.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Thread ")) || line.startsWith(QLatin1Char('#'))) lines << line;
    return lines.join(QLatin1Char('\n'));
}

QString AppSession::newOutput() {
    const QString& all = app_.output();
    const QString fresh = all.mid(outputRead_);
    outputRead_ = all.size();
    return fresh;
}

QString AppSession::outputTail(int lines) const {
    const QStringList all = app_.output().split(QLatin1Char('\n'));
    return all.mid(std::max<qsizetype>(0, all.size() - lines)).join(QLatin1Char('\n'));
}

QString AppSession::quitFromTray() {
    // Keys sent while the menu is mapped but before it holds the keyboard go elsewhere: a person
    // whose Quit did not take opens the menu and picks it again.
    for (int attempt = 0; attempt < 3 && app_.running(); ++attempt) {
        player_.uncoverTrayIcon();
        if (!player_.openTrayMenu(test::scaledWait(3000))) continue;
        test::settleFor(300);
        player_.pressKey(kUp); // Quit, the last row
        QElapsedTimer quitting;
        quitting.start();
        player_.pressKey(kReturn);
        if (test::spinUntil([&] { return !app_.running(); }, 4000)) lastQuitMs_ = quitting.elapsed();
    }
    if (app_.running()) return QStringLiteral("Quit from the tray did not end the app (3 tries)");
    if (diedBySignal()) return QStringLiteral("the app died by a signal on Quit:\n") + outputTail(60);
    if (app_.exitCode() != 0)
        return QStringLiteral("the app ended with code %1 on Quit").arg(app_.exitCode());
    return {};
}

QString AppSession::terminate() {
    QElapsedTimer ending;
    ending.start();
    const bool clean = app_.stop();
    if (app_.running()) return QStringLiteral("SIGTERM did not end the app within 5 s");
    lastQuitMs_ = ending.elapsed();
    if (diedBySignal()) return QStringLiteral("the app died by a signal on SIGTERM:\n") + outputTail(60);
    if (!clean) return QStringLiteral("the app ended with code %1 on SIGTERM").arg(app_.exitCode());
    return {};
}

QString AppSession::databasePath() const {
    return app_.databasePath();
}

std::optional<StoredRows> AppSession::settledStore() const {
    std::optional<StoredRows> last = readStoredRows(databasePath());
    for (int read = 0; read < 10; ++read) {
        test::settleFor(300);
        auto now = readStoredRows(databasePath());
        if (now && now == last) return now;
        last = std::move(now);
    }
    return last;
}

QString AppSession::checkDatabase(const std::optional<StoredRows>& settled) const {
    const QString path = databasePath();
    if (!QFileInfo::exists(path)) return QStringLiteral("no database at ") + path;
    // Closed, the file holds everything; an end that left it open leaves its write-ahead log.
    if (QFileInfo::exists(path + QStringLiteral("-wal")))
        return QStringLiteral("the app ended without closing its database (its write-ahead log is left)");
    if (const QString fault = integrityFault(path); !fault.isEmpty()) return fault;
    if (!settled) return QStringLiteral("the database could not be read while the app ran");
    const auto after = readStoredRows(path);
    if (!after) return QStringLiteral("the database could not be read after Quit");
    return storeChanges(*settled, *after).join(QLatin1Char('\n'));
}

} // namespace vl::driver
