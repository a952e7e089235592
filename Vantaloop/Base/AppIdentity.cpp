#include "Base/AppIdentity.h"

#include "BuildInfo.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace vl {

namespace {
QString orFallback(const char* embedded, const QString& fallback) {
    const QString value = QString::fromUtf8(embedded);
    return value.isEmpty() ? fallback : value;
}
} // namespace

QString AppIdentity::appName() {
    static const QString name = orFallback(VL_BUILD_APP_NAME, QStringLiteral("App"));
    return name;
}

QString AppIdentity::appVersion() {
    static const QString version = QString::fromUtf8(VL_BUILD_APP_VERSION);
    return version;
}

QString AppIdentity::bundleId() {
    static const QString id = QString::fromUtf8(VL_BUILD_BUNDLE_ID);
    return id;
}

QString AppIdentity::bundleIdLowercased() {
    static const QString id = bundleId().toLower();
    return id;
}

QString AppIdentity::databaseFileName() {
    return appName() + QStringLiteral(".db");
}

QString AppIdentity::logFileName() {
    return appName() + QStringLiteral(".log");
}

QString AppIdentity::copyright() {
    return QStringLiteral("Copyright © 2026 ") + appName() + QStringLiteral(". All rights reserved.");
}

QString AppIdentity::dataFolder() {
    // Not cached: tests point the per-user folders elsewhere before first use.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : base + "/" + bundleId();
}

QString AppIdentity::executablePath() {
    return QCoreApplication::applicationFilePath();
}

} // namespace vl
