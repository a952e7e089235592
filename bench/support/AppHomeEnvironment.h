// The environment of an app started in a home of its own: every per-user folder below `home`.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace bench {

inline QProcessEnvironment appHomeEnvironment(const QString& home) {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    env.insert("XDG_RUNTIME_DIR", home);
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
}

// Writes the settings of a home where onboarding is done and no update check runs, so the app
// starts straight away; `moreEntries` are further stored entries (`"key":{...},...`), or none.
inline void writeStartedHomeSettings(const QString& home, const QString& moreEntries = {}) {
    const QString config = home + "/config/" + VL_BENCH_BUNDLE_ID;
    QDir().mkpath(config);
    QFile file(config + "/defaults.json");
    if (!file.open(QIODevice::WriteOnly)) return;
    QString json =
        R"({"appFirstRun":{"type":"bool","value":false},"appAutoCheckUpdate":{"type":"bool","value":false})";
    if (!moreEntries.isEmpty()) json += "," + moreEntries;
    file.write((json + "}").toUtf8());
}

} // namespace bench
