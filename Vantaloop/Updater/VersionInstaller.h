#pragma once

#include <QString>

#include <optional>

namespace vl::update {

// An install root holds "versions/<version>/" folders and a "current" link to the version that
// last started well; "previous" points at the version that ran before the last switch. A newly
// installed version is on trial, named by "trial", until it has started and reported back;
// only then does "current" switch to it, so whatever starts "current" starts a version that
// ran well.
//
//   <root>/versions/1.0/bin/<executable>
//   <root>/versions/1.1/bin/<executable>
//   <root>/current -> versions/1.0
//   <root>/trial -> versions/1.1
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
    // The version installed but not yet started well; empty when none waits.
    QString trialVersion() const;
    // The version whose bin/ folder holds the executable; empty when it is not in this root.
    QString versionHolding(const QString& executable) const;
};

// The root the running executable was installed into (".../versions/<v>/bin/<exe>"), writable
// or not; empty when it was not installed into such a root.
QString installRootFor(const QString& runningExecutable);

struct InstallFailure {
    QString key;    // localization key
    QString detail; // for the text's %1
    QString more{}; // for the text's %2, where it has one
};

// Why an update cannot be installed into the layout at all: no install root, or one this user
// cannot write (a system-wide install). Nothing is installed anywhere else instead.
std::optional<InstallFailure> checkInstallable(const InstallLayout& layout, const QString& runningExecutable);

// Unpacks a verified .tar.xz into a private temporary folder inside the root, refusing
// entries that would leave it (absolute paths, "..", links that lead outside, followed through earlier links,
// devices) and dropping owners and setuid/setgid bits. The archive must hold one folder with
// bin/<executable>; it becomes versions/<version>, and "trial" names it (into an empty root,
// "current" does). The version must be newer than the ones "current" and "trial" name. The new
// tree and link are flushed to disk before the link is written. On any failure the installed
// versions and links are as they were; a full disk is told as such, with the room still needed.
std::optional<InstallFailure> installArchive(const QString& archive, const QString& version,
                                             const InstallLayout& layout);

// The version on trial has started well: "previous" is pointed at the version "current"
// names, then "current" at the new one, then the trial ends; a kill between two steps leaves
// links that the next start completes. False when a link could not be written.
bool confirmTrial(const InstallLayout& layout, const QString& version);

// The version on trial did not start: it is set aside ("trial" goes; "current" and "previous"
// stay on the versions that ran well). True when nothing names it any more.
bool endTrial(const InstallLayout& layout, const QString& version);

// Removes the version folders other than current, previous, trial and `alsoKeep` (the running
// version). Only real folders with version names go; links and anything else stay, and no
// link is followed. Does nothing while "current" cannot be read.
void removeOldVersions(const InstallLayout& layout, const QString& alsoKeep);

// Removes the staging folders of installations that never finished (".unpack-*" in the
// root); run at start, when no installation is under way.
void removeLeftovers(const InstallLayout& layout);

} // namespace vl::update
