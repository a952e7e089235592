#pragma once

#include <QProcess>
#include <QString>

namespace vl::test {

// Starts the real executable on the test desktop with its per-user folders under `home`
// (config/, data/, cache/); everything it prints is appended to `output`. `output` must outlive
// `app`: a process still running when `app` is destroyed (a test that stopped early) is ended
// there, and its last output is appended then.
inline void startApp(QProcess& app, const QString& executable, const QString& home, QString& output) {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    env.insert("XDG_RUNTIME_DIR", home);
    env.insert("QT_QPA_PLATFORM", "xcb");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&app, &QProcess::readyRead,
                     [&app, &output] { output += QString::fromUtf8(app.readAll()); });
    app.start(executable, {});
}

} // namespace vl::test
