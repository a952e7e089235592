// The environment of an app started in a home of its own: every per-user folder below `home`.
#pragma once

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

} // namespace bench
