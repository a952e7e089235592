#include "Platform/Linux/SessionBusActivation.h"

#include "Base/MainQueue.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QRegularExpression>
#include <QVariantMap>

namespace vl::linuxdesktop {

namespace {
const QString applicationInterface = QStringLiteral("org.freedesktop.Application");
// An application started by the bus may take a while to answer its first call.
constexpr int kActivationTimeoutMs = 25000;
} // namespace

SessionBusActivation::SessionBusActivation(QDBusConnection bus) : bus_(std::move(bus)) {}

QString SessionBusActivation::objectPathFor(const QString& desktopId) {
    // A well-known bus name: two or more dot-separated elements, none starting with a digit.
    static const QRegularExpression busName(
        QStringLiteral("^[A-Za-z_-][A-Za-z0-9_-]*(\\.[A-Za-z_-][A-Za-z0-9_-]*)+$"));
    if (desktopId.size() > 255 || !busName.match(desktopId).hasMatch()) return {};
    QString path = desktopId;
    path.replace(QLatin1Char('.'), QLatin1Char('/')).replace(QLatin1Char('-'), QLatin1Char('_'));
    return QLatin1Char('/') + path;
}

bool SessionBusActivation::activate(const QString& desktopId, const QStringList& uris,
                                    std::function<void()> failed) {
    const QString path = objectPathFor(desktopId);
    if (path.isEmpty() || !bus_.isConnected()) return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(desktopId, path, applicationInterface,
                                       uris.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("Open"));
    if (!uris.isEmpty()) call << uris;
    call << QVariantMap(); // platform data
    // The answer is watched on the main thread, whose event loop delivers it.
    MainQueue::runOnMain([bus = bus_, call, failed = std::move(failed)]() mutable {
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kActivationTimeoutMs));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [failed = std::move(failed)](QDBusPendingCallWatcher* finished) {
                             if (finished->isError() && failed) failed();
                             finished->deleteLater();
                         });
    });
    return true;
}

} // namespace vl::linuxdesktop
