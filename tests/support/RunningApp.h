#pragma once

// The real executable on the test desktop, for the desktop tests of targets that define
// VL_TEST_APP_EXE, VL_TEST_APP_NAME and VL_TEST_BUNDLE_ID. VL_TEST_APP_WRAPPER runs the app
// under a tool, e.g. "valgrind --error-exitcode=99 --suppressions=tests/support/valgrind.supp";
// waits then stretch by VL_TEST_SLOWDOWN (default 40 with a wrapper).
#include "Platform/X11/XConnection.h"
#include "support/StartedPrograms.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vl::test {

inline QString appWrapper() {
    return qEnvironmentVariable("VL_TEST_APP_WRAPPER").trimmed();
}

// Waits for the app grow when it runs under a slow tool.
inline int scaledWait(int ms) {
    bool ok = false;
    const int factor = qEnvironmentVariableIntValue("VL_TEST_SLOWDOWN", &ok);
    if (ok && factor > 0) return ms * factor;
    return appWrapper().isEmpty() ? ms : ms * 40;
}

inline bool spinUntil(const std::function<bool()>& done, int ms) {
    return waitUntil(done, scaledWait(ms));
}

inline QJsonObject readSettings(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

struct FoundWindow {
    xcb_window_t id = 0;
    xcb_window_t parent = 0;
    QRect rect; // root coordinates
};

inline QByteArray wmClassInstance(x11::XConnection& x, xcb_window_t window) {
    auto cookie = xcb_get_property(x.get(), 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64);
    x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.get(), cookie, nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) <= 0) return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())));
}

// A window's title as the window manager shows it (UTF-8).
inline QString windowName(x11::XConnection& x, xcb_window_t window) {
    auto cookie = xcb_get_property(x.get(), 0, window, x.atom("_NET_WM_NAME"), x.atom("UTF8_STRING"), 0, 256);
    x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.get(), cookie, nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) <= 0) return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

// The window manager's windows, bottom to top (_NET_CLIENT_LIST_STACKING).
inline std::vector<xcb_window_t> stackingOrder(x11::XConnection& x) {
    auto cookie =
        xcb_get_property(x.get(), 0, x.root(), x.atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 1024);
    x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.get(), cookie, nullptr));
    if (!reply) return {};
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return {ids, ids + xcb_get_property_value_length(reply.get()) / 4};
}

// Every mapped window of the app's class, anywhere in the tree (the tray icon sits inside the tray
// host), but none inside another: a window's native parts and the page's view in a browser window
// (of the app's class too) are that window's.
inline std::vector<FoundWindow> appWindows(x11::XConnection& x, xcb_window_t parent) {
    std::vector<FoundWindow> found;
    x11::XcbPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), parent), nullptr));
    if (!tree) return found;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t child = children[i];
        x11::XcbPtr<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), child), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        if (wmClassInstance(x, child) == "vantaloop") {
            x11::XcbPtr<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), child), nullptr));
            x11::XcbPtr<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
                x.get(), xcb_translate_coordinates(x.get(), child, x.root(), 0, 0), nullptr));
            if (geometry && origin)
                found.push_back(
                    {child, parent, QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height)});
            continue;
        }
        auto below = appWindows(x, child);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

// What a mapped window shows, read from the server by its own id (32-bit see-through windows
// included); before its first paint that is whatever lies beneath it.
inline QImage windowPixels(x11::XConnection& x, const FoundWindow& window) {
    auto cookie = xcb_get_image(x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, window.id, 0, 0,
                                uint16_t(window.rect.width()), uint16_t(window.rect.height()), ~0u);
    x11::XcbPtr<xcb_get_image_reply_t> reply(xcb_get_image_reply(x.get(), cookie, nullptr));
    if (!reply || reply->depth < 24) return {};
    const QImage image(xcb_get_image_data(reply.get()), window.rect.width(), window.rect.height(),
                       reply->depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image.copy();
}

// The executable started with its own per-user folders and settings; stopped with SIGTERM.
class RunningApp {
public:
    explicit RunningApp(const QJsonObject& extraSettings = {}, QByteArray display = {})
        : display_(std::move(display)) {
        const QString configDir = home_.path() + "/config/" + VL_TEST_BUNDLE_ID;
        QDir().mkpath(configDir);
        settingsPath_ = configDir + "/defaults.json";
        // Onboarding done, no update check.
        QJsonObject settings{
            {"appFirstRun", QJsonObject{{"type", "bool"}, {"value", false}}},
            {"appAutoCheckUpdate", QJsonObject{{"type", "bool"}, {"value", false}}},
        };
        for (auto it = extraSettings.begin(); it != extraSettings.end(); ++it)
            settings.insert(it.key(), it.value());
        QFile file(settingsPath_);
        if (file.open(QIODevice::WriteOnly)) file.write(QJsonDocument(settings).toJson());
        QObject::connect(&process_, &QProcess::readyRead,
                         [this] { output_ += QString::fromUtf8(process_.readAll()); });
    }
    ~RunningApp() {
        for (QProcess* process : {&process_, twin_.get()})
            if (process && process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        endProgramsStartedFrom(home_.path() + "/config");
    }

    // True once the app has written its start line (or, without waiting, once it runs). Again
    // after stop(): the same home, as a person's next session.
    bool start(bool waitForStartLine = true) {
        prepare(process_);
        runOutputFrom_ = output_.size();
        process_.start(program_, arguments_);
        if (!process_.waitForStarted(5000)) return false;
        return !waitForStartLine || hasStarted();
    }
    // Starts two copies at the same moment, as a double click on the app's icon may: true once
    // one of them has handed over to the other and ended with code 0. The copy that runs on is
    // this app's from then on.
    bool startTwoAtOnce() {
        auto second = std::make_unique<QProcess>();
        prepare(process_);
        prepare(*second);
        QObject::connect(second.get(), &QProcess::readyRead, [this, process = second.get()] {
            output_ += QString::fromUtf8(process->readAll());
        });
        runOutputFrom_ = output_.size();
        process_.start(program_, arguments_);
        second->start(program_, arguments_);
        if (!process_.waitForStarted(5000) || !second->waitForStarted(5000)) return false;
        const auto ended = [](const QProcess& p) { return p.state() == QProcess::NotRunning; };
        if (!spinUntil([&] { return ended(process_) || ended(*second); }, 10000)) return false;
        const QProcess& handedOver = ended(process_) ? process_ : *second;
        if (handedOver.exitStatus() != QProcess::NormalExit || handedOver.exitCode() != 0) return false;
        if (ended(process_)) twin_ = std::move(second);
        return running();
    }
    bool hasStarted() {
        return spinUntil(
            [&] { return output_.indexOf(QStringLiteral(VL_TEST_APP_NAME " "), runOutputFrom_) >= 0; },
            10000);
    }

    // Launches another copy for the same user and waits for it to end; its output.
    std::optional<QString> launchAgain() {
        QProcess again;
        prepare(again);
        again.start(program_, arguments_);
        if (!spinUntil([&] { return again.state() == QProcess::NotRunning; }, 10000)) return std::nullopt;
        if (again.exitStatus() != QProcess::NormalExit || again.exitCode() != 0) return std::nullopt;
        return QString::fromUtf8(again.readAll());
    }

    bool running() const { return live().state() == QProcess::Running; }
    qint64 processId() const { return live().processId(); }
    // Once it ended: whether a signal ended it, and the code it returned otherwise.
    bool crashed() const { return live().exitStatus() == QProcess::CrashExit; }
    int exitCode() const { return live().exitCode(); }

    // Leaves a variable out of the app's environment; before start().
    void removeEnvironment(const QString& name) { removedEnvironment_ << name; }
    // Starts the app as the last argument of this command (which must exec it, so the process is
    // the app's); before start(). Unlike VL_TEST_APP_WRAPPER it stretches no waits.
    void runUnder(QStringList command) { runUnder_ = std::move(command); }

    // SIGTERM; true when the app then ended normally with code 0 within `ms`.
    bool stop(int ms = 5000) {
        QProcess& process = live();
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!spinUntil([&] { return process.state() == QProcess::NotRunning; }, ms)) return false;
        output_ += QString::fromUtf8(process.readAll());
        const bool clean = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        twin_.reset();
        return clean;
    }

    // An environment variable for the app (before start()), as QT_SCALE_FACTOR for a scaled desktop.
    void setEnvironment(const QString& name, const QString& value) { extraEnvironment_.insert(name, value); }

    const QString& output() const { return output_; }
    const QString& settingsPath() const { return settingsPath_; }
    // The per-user folders live under it (config/, data/, cache/): seed them before start().
    QString home() const { return home_.path(); }
    // The app's store under that home; its folder may not exist before the first start.
    QString databasePath() const {
        return home_.path() + QStringLiteral("/data/" VL_TEST_BUNDLE_ID "/" VL_TEST_APP_NAME ".db");
    }
    // A value the app stored in its settings file (null when absent).
    QJsonValue setting(const QString& key) const {
        return readSettings(settingsPath_)[key].toObject()["value"];
    }
    QString logText() const {
        QFile file(home_.path() + "/data/" + VL_TEST_BUNDLE_ID + "/" + VL_TEST_APP_NAME + ".log");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    // The copy that runs: the second of two started at once when the first handed over to it.
    QProcess& live() { return twin_ ? *twin_ : process_; }
    const QProcess& live() const { return twin_ ? *twin_ : process_; }

    void prepare(QProcess& process) {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home_.path() + "/config");
        env.insert("XDG_DATA_HOME", home_.path() + "/data");
        env.insert("XDG_CACHE_HOME", home_.path() + "/cache");
        env.insert("XDG_RUNTIME_DIR", home_.path());
        env.insert("QT_QPA_PLATFORM", "xcb");
        if (!display_.isEmpty()) env.insert("DISPLAY", QString::fromLatin1(display_));
        for (const QString& name : extraEnvironment_.keys())
            env.insert(name, extraEnvironment_.value(name));
        for (const QString& name : removedEnvironment_)
            env.remove(name);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QStringList command = runUnder_ + QProcess::splitCommand(appWrapper());
        command << QStringLiteral(VL_TEST_APP_EXE);
        program_ = command.takeFirst();
        arguments_ = command;
    }

    QByteArray display_;
    QProcessEnvironment extraEnvironment_;
    QStringList removedEnvironment_;
    QStringList runUnder_;
    QTemporaryDir home_;
    QString settingsPath_;
    QProcess process_;
    std::unique_ptr<QProcess> twin_;
    QString output_;
    qsizetype runOutputFrom_ = 0; // where the output of the latest start() begins
    QString program_;
    QStringList arguments_;
};

} // namespace vl::test
