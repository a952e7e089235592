#include "Platform/AppServices.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace vl;

namespace {

// The program gets its arguments as given (no shell reads them) and is not our child.
TEST(ProcessLauncher, StartsTheProgramDetachedWithItsArgumentsAsGiven) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString written = dir.filePath("a b'c $(x).txt");
    ASSERT_TRUE(ProcessLauncher::shared().startDetached(
        "sh", {"-c", "echo $PPID > \"$1.part\" && mv \"$1.part\" \"$1\"", "sh", written}));
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(written); }, 10000));
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 parent = file.readAll().trimmed().toLongLong();
    EXPECT_GT(parent, 0);
    EXPECT_NE(parent, qint64(::getpid()));

    EXPECT_FALSE(ProcessLauncher::shared().startDetached("no-such-program-vl", {}));
}

} // namespace
