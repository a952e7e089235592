#include "Base/FileNameBytes.h"
#include "Platform/AppServices.h"
#include "Platform/SessionBus.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

using namespace vl;

namespace {

// The program gets its arguments as given (no shell reads them), leads a process group of its
// own (a Ctrl+C meant for us does not reach it), reads /dev/null rather than our terminal, and
// leaves no zombie once it has ended.
TEST(ProcessLauncher, StartsTheProgramDetachedWithItsArgumentsAsGiven) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString written = dir.filePath("a b'c $(x).txt");
    // Our own standard input is a pipe while the program starts (under ctest it is /dev/null
    // already).
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    const int ownInput = ::dup(STDIN_FILENO);
    ::dup2(pipeEnds[0], STDIN_FILENO);
    const bool started = ProcessLauncher::shared().startDetached(
        "sh",
        {"-c",
         "echo $$ $(cut -d' ' -f5 /proc/$$/stat) $(readlink /proc/self/fd/0) > \"$1.part\" && mv \"$1.part\" "
         "\"$1\"",
         "sh", written});
    ::dup2(ownInput, STDIN_FILENO);
    for (const int fd : {ownInput, pipeEnds[0], pipeEnds[1]})
        ::close(fd);
    ASSERT_TRUE(started);
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(written); }, 10000));
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> ids = file.readAll().trimmed().split(' ');
    ASSERT_EQ(ids.size(), 3);
    const pid_t pid = pid_t(ids[0].toLongLong());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(ids[1].toLongLong(), qint64(pid)) << "not in a process group of its own";
    EXPECT_NE(::getpgrp(), pid);
    EXPECT_EQ(QString::fromUtf8(ids[2]), "/dev/null");
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); }, 10000))
        << "the ended program was not reaped";
}

// An argument holding a file name that is not UTF-8 reaches the program as the name's bytes.
TEST(ProcessLauncher, AFileNameArrivesAsItsBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray name = QFile::encodeName(dir.path()) + "/caf\xe9 50%41.txt";
    ASSERT_TRUE(ProcessLauncher::shared().startDetached(
        "sh", {"-c", "echo made > \"$1\"", "sh", filenames::fromBytes(name)}));
    EXPECT_TRUE(test::waitUntil([&] { return ::access(name.constData(), F_OK) == 0; }, 10000));
    ::unlink(name.constData()); // the temporary folder's clean-up cannot spell the name
}

// A start that cannot run the program says so; a script without a #! line runs under sh.
TEST(ProcessLauncher, ReportsAProgramThatCannotRun) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.filePath("ran");
    const auto script = [&](const QString& name, const QByteArray& text) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return file.fileName();
    };
    const struct {
        const char* what;
        QString program;
        bool starts;
    } cases[] = {
        {"not on the path", QStringLiteral("no-such-program-vl"), false},
        {"its interpreter missing", script("bad", "#!/no/such/interpreter-vl\n"), false},
        {"a script without #!", script("plain", "touch \"$(dirname \"$0\")/ran\"\n"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ProcessLauncher::shared().startDetached(c.program, {}), c.starts);
    }
    EXPECT_TRUE(test::waitUntil([&] { return QFile::exists(marker); }, 10000));
}

} // namespace

// Without a session bus the app names a bus of no transport for its own clients (they would start
// a bus that outlives it); a program it starts gets the session's environment, without it.
TEST(ProcessLauncher, AProgramGetsNoneOfTheAddressThatKeepsTheAppOffABus) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const auto restore = qScopeGuard([&] {
        for (const auto& [name, value] : {std::pair{"DBUS_SESSION_BUS_ADDRESS", savedAddress},
                                          std::pair{"XDG_RUNTIME_DIR", savedRuntime}})
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    });
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path())); // no bus there
    EXPECT_FALSE(sessionbus::available());
    sessionbus::keepFromStartingOne();
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), "disabled:");
    EXPECT_FALSE(sessionbus::addressGiven());
    EXPECT_FALSE(sessionbus::available());

    const QString written = dir.filePath("env.txt");
    ASSERT_TRUE(ProcessLauncher::shared().startDetached(
        "sh", {"-c", "env > \"$1.part\" && mv \"$1.part\" \"$1\"", "sh", written}));
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(written); }, 10000));
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray environment = file.readAll();
    EXPECT_TRUE(environment.contains("XDG_RUNTIME_DIR=")) << environment.toStdString();
    EXPECT_FALSE(environment.contains("DBUS_SESSION_BUS_ADDRESS")) << environment.toStdString();
}
