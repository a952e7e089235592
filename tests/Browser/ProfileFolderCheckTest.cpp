#include "Browser/ProfileFolderCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

using namespace vl;

// The page engine keeps no site data in a folder it cannot write, and says nothing: the check
// finds out before the first page. A file standing where the folder should be stands in for a
// read-only folder (the tests may run as root, which writes anywhere) and for a full disk.
TEST(ProfileFolderCheck, AWritableFolderPassesAndOneThatCannotBeWrittenIsNamed) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const struct {
        const char* what;
        QString folder;
        bool writable;
    } cases[] = {
        {"an existing folder", dir.path(), true},
        {"a folder yet to be made", dir.filePath("Browser/direct"), true},
        {"a file in the folder's place", dir.filePath("file"), false},
        {"a folder below a file", dir.filePath("file/Browser"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto problem = profileFolderProblem(c.folder);
        EXPECT_EQ(!problem.has_value(), c.writable) << problem.value_or(QString()).toStdString();
        if (problem) {
            EXPECT_FALSE(problem->isEmpty());
        }
        if (c.writable) { // the probe leaves nothing behind
            EXPECT_EQ(QDir(c.folder).entryList(QDir::Files | QDir::Hidden).filter(".write-check").size(), 0);
        }
    }
}

// A full disk, where the system offers one: a small memory file system filled up.
TEST(ProfileFolderCheck, AFullDiskIsNamed) {
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath("full");
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    const QByteArray point = QFile::encodeName(mountPoint);
    if (std::system(("mount -t tmpfs -o size=16k tmpfs '" + point + "' 2>/dev/null").constData()) != 0)
        GTEST_SKIP() << "no small file system can be mounted here";
    struct Unmount {
        QByteArray point;
        ~Unmount() { EXPECT_EQ(std::system(("umount '" + point + "'").constData()), 0); }
    } unmount{point};
    {
        QFile filler(mountPoint + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    const auto problem = profileFolderProblem(mountPoint);
    EXPECT_TRUE(problem.has_value());
}
