#pragma once

#include <QDirIterator>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/mount.h>
#include <unistd.h>

namespace vl::test {

// A folder of the test's own made read-only, or replaced by a small memory disk, for as long as
// the object lives. Permission bits do not stop root (whom CI runs the tests as): for root the
// folder is bind-mounted read-only onto itself, so every write meets a read-only file system as
// on a read-only system install; for another user its folders lose their write bits. A memory
// disk needs root. problem() says why it could not be done (the test then skips).
class FolderMount {
public:
    static std::unique_ptr<FolderMount> readOnly(const QString& folder) {
        auto mount = std::unique_ptr<FolderMount>(new FolderMount(folder));
        if (::geteuid() != 0) {
            QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                            QDirIterator::Subdirectories);
            QStringList folders{folder};
            while (it.hasNext())
                folders << it.next();
            for (const QString& f : folders) {
                mount->unwritable_ << qMakePair(f, QFile::permissions(f));
                QFile::setPermissions(f, QFile::permissions(f) & ~(QFile::WriteOwner | QFile::WriteUser |
                                                                   QFile::WriteGroup | QFile::WriteOther));
            }
            return mount;
        }
        const QByteArray path = QFile::encodeName(folder);
        if (::mount(path.constData(), path.constData(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
            mount->problem_ = QStringLiteral("bind mount: ") + QString::fromLocal8Bit(std::strerror(errno));
            return mount;
        }
        mount->mounted_ = true;
        if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            mount->problem_ =
                QStringLiteral("read-only remount: ") + QString::fromLocal8Bit(std::strerror(errno));
        return mount;
    }

    // An empty memory disk of `bytes` mounted over the (empty) folder.
    static std::unique_ptr<FolderMount> smallDisk(const QString& folder, qint64 bytes) {
        auto mount = std::unique_ptr<FolderMount>(new FolderMount(folder));
        if (::geteuid() != 0) {
            mount->problem_ = QStringLiteral("a memory disk needs root");
            return mount;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0) {
            mount->problem_ = QStringLiteral("tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
            return mount;
        }
        mount->mounted_ = true;
        return mount;
    }

    ~FolderMount() {
        if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
        for (auto it = unwritable_.crbegin(); it != unwritable_.crend(); ++it)
            QFile::setPermissions(it->first, it->second);
    }
    FolderMount(const FolderMount&) = delete;
    FolderMount& operator=(const FolderMount&) = delete;

    const QString& problem() const { return problem_; }

private:
    explicit FolderMount(QString folder) : folder_(std::move(folder)) {}

    QString folder_;
    bool mounted_ = false;
    QString problem_;
    QList<QPair<QString, QFile::Permissions>> unwritable_;
};

} // namespace vl::test
