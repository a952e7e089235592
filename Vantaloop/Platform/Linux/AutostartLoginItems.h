#pragma once

#include "Platform/AppServices.h"

namespace vl::linuxdesktop {

// Launch at login as an XDG autostart entry: <config>/autostart/<bundle id>.desktop.
// An earlier version's entry is <config>/autostart/<app name>.desktop.
class AutostartLoginItems final : public LoginItemService {
public:
    // Empty arguments take the per-user autostart folder, the bundle id, the app name and
    // the running executable.
    explicit AutostartLoginItems(QString autostartFolder = {}, QString executable = {});

    bool isEnabled() const override;
    std::optional<QString> enable() override;
    std::optional<QString> disable() override;
    QString legacyItemPath() const override;
    bool removeLegacyItem() override;

    QString entryPath() const;
    // The whole file that enable() writes.
    QString entryText() const;

    static QString defaultAutostartFolder();

private:
    QString folder_;
    QString executable_;
};

} // namespace vl::linuxdesktop
