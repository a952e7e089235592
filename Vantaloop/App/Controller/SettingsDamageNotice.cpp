/*
 * Turns a settings file found damaged at start into one log line and one localized text, or
 * nothing when the file was fine.
 */
#include "App/Controller/SettingsDamageNotice.h"

#include "Base/Localization.h"
#include "Base/SettingsStore.h"

namespace vl {

std::optional<QString> settingsDamageNotice(const SettingsStore& settings,
                                            const std::function<void(const QString&)>& log) {
    if (!settings.foundDamagedFile()) return std::nullopt;
    const QString keptAt = settings.damagedFileKeptAt();
    // An empty path means the damaged file is still in place, so the log names the original path
    // instead.
    if (keptAt.isEmpty()) {
        log(QStringLiteral("Settings file %1 could not be read nor moved aside; started with defaults")
                .arg(settings.filePath()));
        return localized(QStringLiteral("vantaloop.settings.unreadable"));
    }
    log(QStringLiteral("Settings file could not be read; kept it aside as %1 and started with defaults")
            .arg(keptAt));
    return localized(QStringLiteral("vantaloop.settings.damaged"));
}

} // namespace vl
