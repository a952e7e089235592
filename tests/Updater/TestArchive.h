#pragma once

#include "Updater/VersionInstaller.h"

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

namespace vl::test {

// One entry of a test archive, written as given (hostile names and modes included).
struct Entry {
    QString path;
    mode_t type = AE_IFREG;
    int mode = 0644;
    QByteArray content{};
    QString link{}; // symlink target
};

// Writes the entries as an xz-compressed tar; `fast` packs large files quickly and loosely.
inline void writeArchive(const QString& file, const QList<Entry>& entries, bool fast = false) {
    archive* out = archive_write_new();
    archive_write_add_filter_xz(out);
    if (fast) archive_write_set_filter_option(out, "xz", "compression-level", "0");
    archive_write_set_format_pax_restricted(out);
    archive_write_open_filename(out, QFile::encodeName(file).constData());
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.toUtf8().constData());
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, e.mode);
        if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.link.toUtf8().constData());
        archive_entry_set_size(entry, e.type == AE_IFREG ? e.content.size() : 0);
        archive_write_header(out, entry);
        if (e.type == AE_IFREG) archive_write_data(out, e.content.constData(), size_t(e.content.size()));
        archive_entry_free(entry);
    }
    archive_write_close(out);
    archive_write_free(out);
}

// The bytes of an archive of the entries, as a server serves it.
inline QByteArray archiveBytes(const QList<Entry>& entries) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/a.tar.xz";
    writeArchive(path, entries);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A release of the app: one top folder app-<version> whose bin/vantaloop runs `script`.
inline QList<Entry> releaseEntries(const QString& version, const QByteArray& script = "#!/bin/sh\n") {
    return {{"app-" + version, AE_IFDIR, 0755},
            {"app-" + version + "/bin", AE_IFDIR, 0755},
            {"app-" + version + "/bin/vantaloop", AE_IFREG, 0755, script}};
}

// The files and folders under `folder` (an installed tree holds no links), named as under one top folder
// `top`.
inline QList<Entry> entriesOf(const QString& folder, const QString& top) {
    QList<Entry> entries{{top, AE_IFDIR, 0755}};
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString path = top + info.absoluteFilePath().mid(folder.size());
        const int mode = int(QFile::permissions(info.absoluteFilePath()) & QFile::ExeOwner) ? 0755 : 0644;
        if (info.isDir()) {
            entries.append({path, AE_IFDIR, 0755});
        } else {
            QFile file(info.absoluteFilePath());
            file.open(QIODevice::ReadOnly);
            entries.append({path, AE_IFREG, mode, file.readAll()});
        }
    }
    return entries;
}

// Installs the versions in order into the layout, each started well in turn, as a history of
// updates leaves them: the last is "current", the one before it "previous". `scratch` holds
// the archives meanwhile. False at the first step that fails.
inline bool installStartedVersions(const update::InstallLayout& layout, const QStringList& versions,
                                   const QString& scratch) {
    const QString archive = scratch + "/seed.tar.xz";
    for (const QString& version : versions) {
        writeArchive(archive, releaseEntries(version));
        if (update::installArchive(archive, version, layout)) return false;
        if (!layout.trialVersion().isEmpty() && !update::confirmTrial(layout, version)) return false;
    }
    return QFile::remove(archive);
}

} // namespace vl::test
