#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vl {

// Starts other programs from an argument list; nothing ever goes through a shell.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    // Starts the program detached from us; false when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;

    // The process-wide launcher (spawning the program unless replaced).
    static ProcessLauncher& shared();
    // Replaces it (tests); nullptr restores the default.
    static void setShared(std::shared_ptr<ProcessLauncher> launcher);
};

// Starting the app when the user logs in.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;

    virtual bool isEnabled() const = 0;
    // Each returns the reason on failure, nothing on success.
    virtual std::optional<QString> enable() = 0;
    virtual std::optional<QString> disable() = 0;

    // True when an entry is switched on but would not start this app: its program is gone,
    // or it names one version folder of this app's install tree instead of the stable path.
    virtual bool isStale() const { return false; }

    // Points an entry that is on and starts this app at another copy of it: an update installed
    // into another folder (a read-only system install updates into the user's). An entry that
    // is off or names another program stays as it is; from then on the other copy counts as
    // this app. Returns the reason on failure.
    virtual std::optional<QString> follow(const QString& executable) {
        (void)executable;
        return std::nullopt;
    }

    // Where an earlier version kept its own login entry.
    virtual QString legacyItemPath() const = 0;
    // Deletes the earlier entry; false when it exists and could not be removed.
    virtual bool removeLegacyItem() = 0;

    // The installed service, or nullptr when this desktop has none.
    static LoginItemService* shared();
    static void setShared(std::shared_ptr<LoginItemService> service);
};

} // namespace vl
