#include "Platform/Linux/AutostartLoginItems.h"

#include "Base/AppIdentity.h"
#include "Platform/Linux/ExecQuoting.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace vl::linuxdesktop {

AutostartLoginItems::AutostartLoginItems(QString autostartFolder, QString executable)
    : folder_(autostartFolder.isEmpty() ? defaultAutostartFolder() : std::move(autostartFolder)),
      executable_(executable.isEmpty() ? AppIdentity::executablePath() : std::move(executable)) {}

QString AutostartLoginItems::defaultAutostartFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

QString AutostartLoginItems::entryPath() const {
    return folder_ + "/" + AppIdentity::bundleId() + ".desktop";
}

QString AutostartLoginItems::legacyItemPath() const {
    return folder_ + "/" + AppIdentity::appName() + ".desktop";
}

QString AutostartLoginItems::entryText() const {
    using desktopentry::escapeStringValue;
    QStringList lines{
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=") + escapeStringValue(AppIdentity::appName()),
        desktopentry::execLine({executable_}),
        QStringLiteral("Terminal=false"),
        QStringLiteral("NoDisplay=true"),
        QStringLiteral("X-GNOME-Autostart-enabled=true"),
    };
    return lines.join('\n') + '\n';
}

bool AutostartLoginItems::isEnabled() const {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    // The desktop may switch an entry off without deleting it.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
    }
    return true;
}

std::optional<QString> AutostartLoginItems::enable() {
    if (!QDir().mkpath(folder_)) return QStringLiteral("cannot create ") + folder_;
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    file.write(entryText().toUtf8());
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}

std::optional<QString> AutostartLoginItems::disable() {
    QFile file(entryPath());
    if (!file.exists() || file.remove()) return std::nullopt;
    return file.errorString();
}

bool AutostartLoginItems::removeLegacyItem() {
    QFile file(legacyItemPath());
    return !file.exists() || file.remove();
}

} // namespace vl::linuxdesktop
