#include "Browser/ProfileFolderCheck.h"

#include "Base/AppIdentity.h"
#include "Base/Debug.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Components/OkAlert.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace vl {

namespace {
// Enough that a full disk refuses it (an empty file takes no block).
constexpr qsizetype kProbeBytes = 64 * 1024;
} // namespace

std::optional<QString> profileFolderProblem(const QString& folder) {
    if (!QDir().mkpath(folder)) return QStringLiteral("the folder cannot be made");
    QFile probe(QDir(folder).filePath(QStringLiteral(".write-check-") +
                                      QUuid::createUuid().toString(QUuid::WithoutBraces)));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return probe.errorString();
    const QByteArray bytes(kProbeBytes, '\0');
    const bool written = probe.write(bytes) == bytes.size() && probe.flush();
    const QString reason = probe.errorString();
    probe.close();
    probe.remove();
    if (!written) return reason;
    return std::nullopt;
}

void checkProfileFolderOnce(const QString& folder) {
    static bool checked = false;
    if (std::exchange(checked, true)) return;
    const auto problem = profileFolderProblem(folder);
    if (!problem) return;
    Debug::log(QStringLiteral("Browser: site data cannot be kept in %1 (%2); pages forget sign-ins when "
                              "their window closes")
                   .arg(folder, *problem));
    // Told once the window that started the engine is up, so the alert never holds it back.
    MainQueue::async([] {
        OkAlert::show(AppIdentity::appName(), localized(QStringLiteral("browser.storage.unwritable")));
    });
}

} // namespace vl
