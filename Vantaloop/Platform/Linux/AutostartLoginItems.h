#pragma once

#include "Platform/AppServices.h"

namespace vl::linuxdesktop {

// Launch at login as an XDG autostart entry: <config>/autostart/<bundle id>.desktop.
// An earlier version's entry is <config>/autostart/<app name>.desktop.
class AutostartLoginItems final : public LoginItemService {
public:
    // Empty arguments take the per-user autostart folder and the path that starts this app
    // (current/bin/... for an installed tree, so an update never leaves the entry behind).
    explicit AutostartLoginItems(QString autostartFolder = {}, QString executable = {});

    // On only when the entry is there, switched on, and starts this app.
    bool isEnabled() const override;
    bool isStale() const override;
    std::optional<QString> enable() override;
    std::optional<QString> disable() override;
    std::optional<QString> follow(const QString& executable) override;
    QString legacyItemPath() const override;
    bool removeLegacyItem() override;

    QString entryPath() const;
    // The whole file that enable() writes.
    QString entryText() const;

    static QString defaultAutostartFolder();

private:
    struct EntryState {
        bool exists = false;
        bool switchedOff = false;
        QString program; // the first Exec argument
    };
    EntryState readEntry() const;
    bool startsThisApp(const QString& program) const;

    QString folder_;
    QString executable_;
};

} // namespace vl::linuxdesktop
