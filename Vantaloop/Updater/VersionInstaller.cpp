#include "Updater/VersionInstaller.h"

#include "Base/LoadedLibrary.h"
#include "Updater/VersionRules.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace vl::update {

namespace {

const char* unsafeKey = "vantaloop.update.error.install_app_failed";
const char* readOnlyKey = "vantaloop.update.error.install_dir_read_only";
const char* diskFullKey = "vantaloop.update.error.disk_full";

QString versionOfLink(const InstallLayout& layout, const QString& name) {
    const QString target = QFileInfo(layout.root + '/' + name).symLinkTarget();
    if (target.isEmpty()) return {};
    const QString version = QFileInfo(target).fileName();
    return isStrictVersion(version) ? version : QString();
}

// The links of one archive, by their path inside it. A link is judged by where it really
// leads: each step through an earlier link of the archive is followed, so a chain such as
// "l -> ." then "esc -> l/l/../.." is seen to climb out of the tree.
class ArchiveLinks {
public:
    // False when some link, the new one or an earlier one it changes, leads outside the tree.
    bool add(const QString& entryPath, const QString& target) {
        if (target.isEmpty() || target.startsWith('/')) return false;
        links_.insert(normalized(entryPath), target);
        for (auto it = links_.cbegin(); it != links_.cend(); ++it)
            if (int budget = maxSteps; !resolve(parentOf(it.key()), it.value(), 0, budget)) return false;
        return true;
    }
    // True when an entry path (e.g. a hard link's target) stays inside after following links.
    bool staysInside(const QString& path) const {
        int budget = maxSteps;
        return resolve({}, path, 0, budget).has_value();
    }

private:
    static QStringList normalized(const QString& path) { return path.split('/', Qt::SkipEmptyParts); }
    static QStringList parentOf(QStringList parts) {
        if (!parts.isEmpty()) parts.removeLast();
        return parts;
    }

    // Links that fan out into each other could take ages to follow: past a fixed number of
    // steps the link counts as leading outside.
    static constexpr int maxSteps = 4096;

    // The folder a target leads to from the folder `parts`, or none when it leaves the tree.
    std::optional<QStringList> resolve(QStringList parts, const QString& target, int depth,
                                       int& budget) const {
        if (depth > 40 || target.startsWith('/')) return std::nullopt;
        for (const QString& piece : normalized(target)) {
            if (--budget < 0) return std::nullopt;
            if (piece == QLatin1String(".")) continue;
            if (piece == QLatin1String("..")) {
                if (parts.isEmpty()) return std::nullopt;
                parts.removeLast();
                continue;
            }
            parts.append(piece);
            const auto link = links_.constFind(parts);
            if (link == links_.cend()) continue;
            const auto resolved = resolve(parentOf(parts), link.value(), depth + 1, budget);
            if (!resolved) return std::nullopt;
            parts = *resolved;
        }
        return parts;
    }

    QHash<QStringList, QString> links_;
};

// Flushes one file or folder to disk; a folder's flush makes its entries (names, links) last.
bool syncPath(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Flushes every file and folder of a freshly unpacked tree, deepest first; links are not
// followed (their own entries are flushed with their folder).
bool syncTree(const QString& folder) {
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    bool synced = true;
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (!info.isSymLink()) synced = syncPath(info.filePath()) && synced;
    }
    return syncPath(folder) && synced;
}

// Switches "name" to target with one rename, so readers see the old or the new link only.
bool pointLink(const InstallLayout& layout, const QString& name, const QString& target) {
    const QString temporary = layout.root + '/' + name + ".new";
    QFile::remove(temporary);
    if (!QFile::link(target, temporary)) return false;
    syncPath(layout.root); // the new link is on disk before it takes the old one's place
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(layout.root + '/' + name).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    syncPath(layout.root);
    return true;
}

// The archive library's functions that unpack an update, loaded at the first install.
struct Archive {
    decltype(&::archive_read_new) archive_read_new = nullptr;
    decltype(&::archive_read_free) archive_read_free = nullptr;
    decltype(&::archive_write_disk_new) archive_write_disk_new = nullptr;
    decltype(&::archive_write_free) archive_write_free = nullptr;
    decltype(&::archive_read_support_filter_xz) archive_read_support_filter_xz = nullptr;
    decltype(&::archive_read_support_format_tar) archive_read_support_format_tar = nullptr;
    decltype(&::archive_write_disk_set_options) archive_write_disk_set_options = nullptr;
    decltype(&::archive_read_open_filename) archive_read_open_filename = nullptr;
    decltype(&::archive_read_next_header) archive_read_next_header = nullptr;
    decltype(&::archive_read_data_block) archive_read_data_block = nullptr;
    decltype(&::archive_write_header) archive_write_header = nullptr;
    decltype(&::archive_write_data_block) archive_write_data_block = nullptr;
    decltype(&::archive_write_finish_entry) archive_write_finish_entry = nullptr;
    decltype(&::archive_error_string) archive_error_string = nullptr;
    decltype(&::archive_errno) archive_errno = nullptr;
    decltype(&::archive_entry_pathname) archive_entry_pathname = nullptr;
    decltype(&::archive_entry_pathname_utf8) archive_entry_pathname_utf8 = nullptr;
    decltype(&::archive_entry_filetype) archive_entry_filetype = nullptr;
    decltype(&::archive_entry_symlink) archive_entry_symlink = nullptr;
    decltype(&::archive_entry_hardlink) archive_entry_hardlink = nullptr;
    decltype(&::archive_entry_set_hardlink) archive_entry_set_hardlink = nullptr;
    decltype(&::archive_entry_set_pathname) archive_entry_set_pathname = nullptr;
    decltype(&::archive_entry_perm) archive_entry_perm = nullptr;
    decltype(&::archive_entry_set_perm) archive_entry_set_perm = nullptr;
    decltype(&::archive_entry_set_uid) archive_entry_set_uid = nullptr;
    decltype(&::archive_entry_set_gid) archive_entry_set_gid = nullptr;
    decltype(&::archive_entry_size) archive_entry_size = nullptr;
};

// nullptr when the library cannot be loaded; `error` then says why.
const Archive* archiveLibrary(QString& error) {
    static QString loadError;
    static const std::optional<Archive> loaded = []() -> std::optional<Archive> {
        LoadedLibrary library(QStringLiteral(VL_LIBARCHIVE_SONAME));
        Archive a;
        VL_BIND(library, a, archive_read_new);
        VL_BIND(library, a, archive_read_free);
        VL_BIND(library, a, archive_write_disk_new);
        VL_BIND(library, a, archive_write_free);
        VL_BIND(library, a, archive_read_support_filter_xz);
        VL_BIND(library, a, archive_read_support_format_tar);
        VL_BIND(library, a, archive_write_disk_set_options);
        VL_BIND(library, a, archive_read_open_filename);
        VL_BIND(library, a, archive_read_next_header);
        VL_BIND(library, a, archive_read_data_block);
        VL_BIND(library, a, archive_write_header);
        VL_BIND(library, a, archive_write_data_block);
        VL_BIND(library, a, archive_write_finish_entry);
        VL_BIND(library, a, archive_error_string);
        VL_BIND(library, a, archive_errno);
        VL_BIND(library, a, archive_entry_pathname);
        VL_BIND(library, a, archive_entry_pathname_utf8);
        VL_BIND(library, a, archive_entry_filetype);
        VL_BIND(library, a, archive_entry_symlink);
        VL_BIND(library, a, archive_entry_hardlink);
        VL_BIND(library, a, archive_entry_set_hardlink);
        VL_BIND(library, a, archive_entry_set_pathname);
        VL_BIND(library, a, archive_entry_perm);
        VL_BIND(library, a, archive_entry_set_perm);
        VL_BIND(library, a, archive_entry_set_uid);
        VL_BIND(library, a, archive_entry_set_gid);
        VL_BIND(library, a, archive_entry_size);
        if (library.error().isEmpty()) return a;
        loadError = library.error();
        return std::nullopt;
    }();
    error = loadError;
    return loaded ? &*loaded : nullptr;
}

struct ArchiveReader {
    explicit ArchiveReader(const Archive& lib)
        : in(lib.archive_read_new(), lib.archive_read_free),
          out(lib.archive_write_disk_new(), lib.archive_write_free) {}
    std::unique_ptr<archive, decltype(&archive_read_free)> in;
    std::unique_ptr<archive, decltype(&archive_write_free)> out;
};

bool diskFull(int error) {
    return error == ENOSPC || error == EDQUOT;
}

// A write that found the disk full: says how much the rest of the archive still needs, read
// from the sizes of the entries not yet written (`unwritten` of the current one).
InstallFailure diskFullFailure(const Archive& lib, archive* in, la_int64_t unwritten, const QString& folder) {
    la_int64_t needed = unwritten;
    archive_entry* entry = nullptr;
    while (lib.archive_read_next_header(in, &entry) == ARCHIVE_OK)
        needed += lib.archive_entry_size(entry);
    return InstallFailure{diskFullKey, QLocale().formattedDataSize(std::max<la_int64_t>(needed, 1)), folder};
}

std::optional<InstallFailure> unpack(const QString& archivePath, const QString& into) {
    QString missing;
    const Archive* loaded = archiveLibrary(missing);
    if (!loaded) return InstallFailure{unsafeKey, missing};
    const Archive& lib = *loaded;
    ArchiveReader reader(lib);
    lib.archive_read_support_filter_xz(reader.in.get());
    lib.archive_read_support_format_tar(reader.in.get());
    // No owners, no ACLs or extended attributes, no setuid bits (ARCHIVE_EXTRACT_PERM is off).
    // Entry names are checked for "/" and ".." below and then placed under the staging
    // folder, so the written paths are absolute on purpose; no path may pass through a link.
    lib.archive_write_disk_set_options(reader.out.get(), ARCHIVE_EXTRACT_TIME |
                                                             ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                             ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    if (lib.archive_read_open_filename(reader.in.get(), QFile::encodeName(archivePath).constData(),
                                       64 * 1024) != ARCHIVE_OK)
        return InstallFailure{unsafeKey, QString::fromUtf8(lib.archive_error_string(reader.in.get()))};

    ArchiveLinks links;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = lib.archive_read_next_header(reader.in.get(), &entry)) == ARCHIVE_OK) {
        const QString name =
            QString::fromUtf8(lib.archive_entry_pathname_utf8(entry) ? lib.archive_entry_pathname_utf8(entry)
                                                                     : lib.archive_entry_pathname(entry));
        const mode_t type = lib.archive_entry_filetype(entry);
        if (name.startsWith('/') || name.split('/').contains(QLatin1String("..")))
            return InstallFailure{unsafeKey, name};
        if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) return InstallFailure{unsafeKey, name};
        if (type == AE_IFLNK) {
            const char* target = lib.archive_entry_symlink(entry);
            if (!target || !links.add(name, QString::fromUtf8(target)))
                return InstallFailure{unsafeKey, name};
        }
        if (const char* hardlink = lib.archive_entry_hardlink(entry)) {
            const QString target = QString::fromUtf8(hardlink);
            if (target.startsWith('/') || target.split('/').contains(QLatin1String("..")) ||
                !links.staysInside(target))
                return InstallFailure{unsafeKey, name};
            lib.archive_entry_set_hardlink(entry, QFile::encodeName(into + '/' + target).constData());
        }
        lib.archive_entry_set_pathname(entry, QFile::encodeName(into + '/' + name).constData());
        lib.archive_entry_set_perm(entry, lib.archive_entry_perm(entry) & 0755);
        lib.archive_entry_set_uid(entry, 0);
        lib.archive_entry_set_gid(entry, 0);
        const la_int64_t entrySize = lib.archive_entry_size(entry);
        la_int64_t written = 0;
        const auto writeFailure = [&] {
            if (diskFull(lib.archive_errno(reader.out.get())))
                return diskFullFailure(lib, reader.in.get(), entrySize - written, QFileInfo(into).path());
            return InstallFailure{unsafeKey, QString::fromUtf8(lib.archive_error_string(reader.out.get()))};
        };
        if (lib.archive_write_header(reader.out.get(), entry) != ARCHIVE_OK) return writeFailure();
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int r = ARCHIVE_OK;
        while ((r = lib.archive_read_data_block(reader.in.get(), &block, &size, &offset)) == ARCHIVE_OK) {
            if (lib.archive_write_data_block(reader.out.get(), block, size, offset) != ARCHIVE_OK)
                return writeFailure();
            written = offset + la_int64_t(size);
        }
        if (r != ARCHIVE_EOF)
            return InstallFailure{unsafeKey, QString::fromUtf8(lib.archive_error_string(reader.in.get()))};
        if (lib.archive_write_finish_entry(reader.out.get()) != ARCHIVE_OK) return writeFailure();
    }
    if (status != ARCHIVE_EOF)
        return InstallFailure{unsafeKey, QString::fromUtf8(lib.archive_error_string(reader.in.get()))};
    return std::nullopt;
}

} // namespace

QString InstallLayout::currentVersion() const {
    return versionOfLink(*this, "current");
}

QString InstallLayout::previousVersion() const {
    return versionOfLink(*this, "previous");
}

QString InstallLayout::trialVersion() const {
    return versionOfLink(*this, "trial");
}

QString InstallLayout::versionHolding(const QString& executable) const {
    const QString bin = QFileInfo(QFileInfo(executable).canonicalFilePath()).path();
    const QString versions = QFileInfo(root + "/versions").canonicalFilePath();
    if (bin.isEmpty() || versions.isEmpty() || !bin.endsWith(QLatin1String("/bin"))) return {};
    const QString folder = bin.chopped(4);
    const QString version = QFileInfo(folder).fileName();
    return folder == versions + '/' + version && isStrictVersion(version) ? version : QString();
}

QString installRootFor(const QString& runningExecutable) {
    const QFileInfo exe(runningExecutable);
    QDir bin = exe.absoluteDir();
    if (bin.dirName() == QLatin1String("bin")) {
        QDir version = bin;
        QDir versions = bin;
        if (version.cdUp() && isStrictVersion(version.dirName()) && versions.cd("../..") &&
            versions.dirName() == QLatin1String("versions")) {
            QDir root = versions;
            if (root.cdUp()) return root.absolutePath();
        }
    }
    return {};
}

std::optional<InstallFailure> checkInstallable(const InstallLayout& layout,
                                               const QString& runningExecutable) {
    if (layout.root.isEmpty() || layout.executableName.isEmpty())
        return InstallFailure{"vantaloop.update.error.cannot_determine_install_dir",
                              QFileInfo(runningExecutable).absolutePath()};
    // access() also answers for root, whom permission bits do not stop: a read-only mount does.
    const auto writable = [](const QString& path) {
        return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
    };
    const QString versions = layout.root + "/versions";
    if (!writable(layout.root) || (QFileInfo::exists(versions) && !writable(versions)))
        return InstallFailure{readOnlyKey, layout.root};
    return std::nullopt;
}

std::optional<InstallFailure> installArchive(const QString& archive, const QString& version,
                                             const InstallLayout& given) {
    if (!isStrictVersion(version)) return InstallFailure{unsafeKey, version};
    if (!QDir().mkpath(given.root + "/versions")) return InstallFailure{readOnlyKey, given.root};
    // The unpacker refuses to write through a linked folder anywhere on its path, so every
    // path it is given starts from the root's real place (a home reached through a link).
    InstallLayout layout = given;
    layout.root = QFileInfo(given.root).canonicalFilePath();
    if (layout.root.isEmpty()) return InstallFailure{readOnlyKey, given.root};

    // Private to this user, inside the root so the final move is a rename on one volume.
    QTemporaryDir staging(layout.root + "/.unpack-XXXXXX");
    if (!staging.isValid()) return InstallFailure{readOnlyKey, layout.root};
    QFile::setPermissions(staging.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (auto failure = unpack(archive, staging.path())) return failure;

    const QStringList top =
        QDir(staging.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QString folder = top.size() == 1 ? staging.path() + '/' + top.first() : QString();
    const QFileInfo folderInfo(folder);
    if (folder.isEmpty() || folderInfo.isSymLink() || !folderInfo.isDir())
        return InstallFailure{unsafeKey, QStringLiteral("one folder expected")};
    const QFileInfo exe(folder + "/bin/" + layout.executableName);
    if (exe.isSymLink() || !exe.isFile() || !exe.isExecutable())
        return InstallFailure{unsafeKey, "bin/" + layout.executableName};

    // Never the installed version again, and never back to an older one.
    const QString current = layout.currentVersion();
    const QString trial = layout.trialVersion();
    for (const QString& installed : {current, trial})
        if (!installed.isEmpty() && !isNewerVersion(version, installed))
            return InstallFailure{unsafeKey, version};
    const QString destination = layout.versionFolder(version);
    // A folder of this version that is not running is an earlier, unfinished install of ours;
    // a link in its place goes as a link, never with what it points at.
    const QFileInfo existing(destination);
    const bool cleared = existing.isSymLink() ? QFile::remove(destination)
                                              : !existing.exists() || QDir(destination).removeRecursively();
    if (!cleared) return InstallFailure{unsafeKey, destination};
    if (!QDir().rename(folder, destination)) return InstallFailure{unsafeKey, destination};
    // The new tree is on disk before "current" names it, so a crash never leaves a link to
    // a half-written version.
    if (!syncTree(destination) || !syncPath(layout.root + "/versions")) {
        QDir(destination).removeRecursively();
        return InstallFailure{unsafeKey, destination};
    }

    // Into an empty root the version is the only one there is; beside a version that ran
    // well it waits on trial, and "current" keeps starting the one that ran well.
    const QString link = current.isEmpty() ? QStringLiteral("current") : QStringLiteral("trial");
    if (!pointLink(layout, link, "versions/" + version)) {
        QDir(destination).removeRecursively();
        return InstallFailure{unsafeKey, layout.root + '/' + link};
    }
    return std::nullopt;
}

bool confirmTrial(const InstallLayout& layout, const QString& version) {
    if (!isStrictVersion(version) || layout.trialVersion() != version) return false;
    const QString current = layout.currentVersion();
    if (current != version) {
        if (!current.isEmpty() && !pointLink(layout, "previous", "versions/" + current)) return false;
        if (!pointLink(layout, "current", "versions/" + version)) return false;
    }
    return endTrial(layout, version);
}

bool endTrial(const InstallLayout& layout, const QString& version) {
    if (layout.trialVersion() != version) return true;
    if (!QFile::remove(layout.root + "/trial")) return false;
    syncPath(layout.root);
    return true;
}

void removeOldVersions(const InstallLayout& layout, const QString& alsoKeep) {
    const QString current = layout.currentVersion();
    const QString versions = layout.root + "/versions";
    if (current.isEmpty() || QFileInfo(versions).isSymLink()) return;
    const QStringList keep{current, layout.previousVersion(), layout.trialVersion(), alsoKeep};
    const QFileInfoList entries =
        QDir(versions).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        // removeRecursively() deletes links inside the folder, never what they point at.
        if (entry.isSymLink() || !entry.isDir() || !isStrictVersion(entry.fileName()) ||
            keep.contains(entry.fileName()))
            continue;
        QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

void removeLeftovers(const InstallLayout& layout) {
    if (layout.root.isEmpty()) return;
    const QFileInfoList entries =
        QDir(layout.root)
            .entryInfoList({QStringLiteral(".unpack-*")},
                           QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo& entry : entries)
        if (!entry.isSymLink()) QDir(entry.absoluteFilePath()).removeRecursively();
}

} // namespace vl::update
