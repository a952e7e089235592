/*
 * Answers what the app is called, where its data lives and which path starts it. Name, version and
 * ids come from build-time constants and are cached on first use, and file names are derived from
 * them. Maker addresses and the data folder are worked out on each call, so a test can change them
 * between calls.
 */
#include "Base/AppIdentity.h"

#include "BuildInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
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

namespace {
struct MakerAddresses {
    QString site;
    QString feedback;
};
MakerAddresses& testAddresses() {
    static MakerAddresses addresses;
    return addresses;
}
} // namespace

QString AppIdentity::makerSite() {
    const QString& test = testAddresses().site;
    // A test address wins as given; the build's is trimmed, so one made of blanks counts as none.
    return test.isEmpty() ? QString::fromUtf8(VL_BUILD_MAKER_SITE).trimmed() : test;
}

QString AppIdentity::feedbackAddress() {
    const QString& test = testAddresses().feedback;
    return test.isEmpty() ? QString::fromUtf8(VL_BUILD_FEEDBACK_ADDRESS).trimmed() : test;
}

void AppIdentity::setMakerAddressesForTesting(const QString& site, const QString& feedback) {
    testAddresses() = {site, feedback};
}

QString AppIdentity::dataFolder() {
    // Not cached: tests point the per-user folders elsewhere before first use.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Without this check an empty base would give a path at the file system's root.
    return base.isEmpty() ? QString() : base + "/" + bundleId();
}

QString AppIdentity::executablePath() {
    return QCoreApplication::applicationFilePath();
}

QString AppIdentity::stableExecutablePath() {
    return stableExecutableFor(executablePath());
}

// Works on the path's shape: /opt/x/versions/1.4.2/bin/app gives /opt/x/current/bin/app. Any
// mismatch on the way up returns the argument unchanged. The version that current names is not
// compared, so the result may start another version than the one given.
QString AppIdentity::stableExecutableFor(const QString& executable) {
    const QFileInfo exe(executable);
    QDir folder = exe.absoluteDir();
    if (folder.dirName() != QLatin1String("bin") || !folder.cdUp()) return executable;
    // Accepts 7 or 1.4.2, but not 1.4-beta, because the whole name must match.
    static const QRegularExpression versionName(QRegularExpression::anchoredPattern("[0-9]+(\\.[0-9]+)*"));
    if (!versionName.match(folder.dirName()).hasMatch()) return executable;
    QDir versions = folder;
    if (!versions.cdUp() || versions.dirName() != QLatin1String("versions")) return executable;
    QDir root = versions;
    if (!root.cdUp()) return executable;
    const QString current = root.absolutePath() + QStringLiteral("/current");
    if (!QFileInfo(current).isSymLink()) return executable;
    const QString stable = current + QStringLiteral("/bin/") + exe.fileName();
    // current may name a tree without this executable; then the given path is kept.
    return QFileInfo(stable).isExecutable() ? stable : executable;
}

} // namespace vl
