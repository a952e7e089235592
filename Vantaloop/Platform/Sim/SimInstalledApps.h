#pragma once

#include "Platform/InstalledApps.h"

#include <QHash>

namespace vl {

// An in-memory list of installed applications for tests.
class SimInstalledApps : public InstalledApps {
public:
    void setApplications(QList<InstalledApp> apps) { apps_ = std::move(apps); }
    void addApplication(InstalledApp app) { apps_.append(std::move(app)); }
    // Makes the application with this id the default for the MIME type (empty id: none).
    void setDefaultApplication(const QString& mimeType, const QString& appId) {
        defaults_.insert(mimeType, appId);
    }

    QList<InstalledApp> applications() const override { return apps_; }
    std::optional<InstalledApp> defaultApplication(const QString& mimeType) const override;

private:
    QList<InstalledApp> apps_;
    QHash<QString, QString> defaults_;
};

} // namespace vl
