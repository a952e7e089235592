/*
 * Looks up the id set for the MIME type, then the listed application holding it; either missing
 * gives nothing.
 */
#include "Platform/Sim/SimInstalledApps.h"

namespace vl {

std::optional<InstalledApp> SimInstalledApps::defaultApplication(const QString& mimeType) const {
    const QString id = defaults_.value(mimeType);
    for (const InstalledApp& app : apps_)
        if (!id.isEmpty() && app.id == id) return app;
    return std::nullopt;
}

} // namespace vl
