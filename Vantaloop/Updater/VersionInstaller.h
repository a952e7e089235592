#pragma once

#include <QString>

#include <optional>

namespace vl::update {

// An install root holds "versions/<version>/" folders and a "current" link to one of them;
// "previous" points at the version that ran before the last switch.
//
//   <root>/versions/1.0/bin/<executable>
//   <root>/current -> versions/1.0
struct InstallLayout {
    QString root;
    QString executableName; // the app's file under bin/

    QString versionFolder(const QString& version) const { return root + "/versions/" + version; }
    QString executable(const QString& version) const {
        return versionFolder(version) + "/bin/" + executableName;
    }
    // The version "current" points at; empty when there is none.
    QString currentVersion() const;
    QString previousVersion() const;
    // The version whose bin/ folder holds the executable; empty when it is not in this root.
    QString versionHolding(const QString& executable) const;
};

// The root the running executable was installed into (".../versions/<v>/bin/<exe>") when
// it is writable, else ~/.local/opt/<bundleId>.
QString installRootFor(const QString& runningExecutable, const QString& bundleId);

struct InstallFailure {
    QString key;    // localization key
    QString detail; // for the text's %1
};

// Unpacks a verified .tar.xz into a private temporary folder inside the root, refusing
// entries that would leave it (absolute paths, "..", links that lead outside, followed through earlier links,
// devices) and dropping owners and setuid/setgid bits. The archive must hold one folder with
// bin/<executable>; it becomes versions/<version>, and "current" switches to it in one
// rename. The version must be newer than the one "current" names. The new tree and link are
// flushed to disk before the switch. On any failure the installed versions and "current"
// are as they were.
std::optional<InstallFailure> installArchive(const QString& archive, const QString& version,
                                             const InstallLayout& layout);

// Points "current" back at `lastRan` (the version that ran before the failed one, which after
// two installs without a restart is not "previous"), or at "previous" when none is given;
// "previous" then names the failed version. False when the target is missing.
bool rollBack(const InstallLayout& layout, const QString& lastRan = {});

// Removes the version folders other than current, previous and `alsoKeep` (the running
// version). Only real folders with version names go; links and anything else stay, and no
// link is followed. Does nothing while "current" cannot be read.
void removeOldVersions(const InstallLayout& layout, const QString& alsoKeep);

// Removes the staging folders of installations that never finished (".unpack-*" in the
// root); run at start, when no installation is under way.
void removeLeftovers(const InstallLayout& layout);

} // namespace vl::update
