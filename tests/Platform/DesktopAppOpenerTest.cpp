// Starting installed entries: documents through the Exec field codes, as separate arguments of
// a program started without a shell; DBusActivatable entries over the session bus, with their
// Exec as the fallback.
#include "Platform/Linux/DesktopAppOpener.h"
#include "Platform/AppServices.h"
#include "Platform/Linux/InstalledApps.h"
#include "Platform/Linux/SessionBusActivation.h"
#include "Platform/Linux/TerminalCommand.h"
#include "PrivateBus.h"
#include "StubApplication.h"
#include "support/AppTestSupport.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

using namespace vl;
using vl::test::PrivateBus;
using vl::test::StubApplication;
using vl::test::StubFileManager;
using vl::test::waitUntil;

namespace {

class RecordingLauncher final : public ProcessLauncher {
public:
    QList<QStringList> started;
    bool startDetached(const QString& program, const QStringList& arguments) override {
        started << (QStringList{program} + arguments);
        return true;
    }
};

struct OpenerFixture : ::testing::Test {
    QTemporaryDir dir;

    QString dataDir() const { return dir.filePath("data"); }

    void writeEntry(const QString& id, const QByteArray& lines) {
        const QString path = dataDir() + "/applications/" + id + ".desktop";
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=Tool\n" + lines + "\n");
    }

    std::shared_ptr<const InstalledApps> apps() const {
        return std::make_shared<LinuxInstalledApps>(LinuxInstalledApps::Locations{{dataDir()}, {}, {}, "en"});
    }
};

// A program that writes the arguments it was given, NUL-separated, to a file of its own run.
struct RecordingProgram {
    QString path;
    QString runs;

    explicit RecordingProgram(const QTemporaryDir& dir)
        : path(dir.filePath("record")), runs(dir.filePath("runs")) {
        QDir().mkpath(runs);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n"
                   "runs=\"$(dirname \"$0\")/runs\"\n"
                   "printf '%s\\0' \"$@\" > \"$runs/$$.part\" && mv \"$runs/$$.part\" \"$runs/$$.args\"\n");
        file.close();
        ::chmod(path.toLocal8Bit().constData(), 0755);
    }

    // Each run's arguments, in a stable order.
    QList<QStringList> read() const {
        QList<QStringList> result;
        for (const QString& name : QDir(runs).entryList({"*.args"}, QDir::Files)) {
            QFile file(runs + "/" + name);
            if (!file.open(QIODevice::ReadOnly)) continue;
            QStringList arguments;
            for (const QByteArray& argument : file.readAll().split('\0'))
                arguments << QString::fromUtf8(argument);
            arguments.removeLast(); // after the last terminator
            result << arguments;
        }
        std::sort(result.begin(), result.end());
        return result;
    }
};

} // namespace

// The real program is started: every document arrives as one argument, whatever it holds.
TEST_F(OpenerFixture, DocumentsArriveAsOneArgumentEachOncePerDocumentForSingleFileCodes) {
    struct Case {
        const char* codes;
        QStringList documents;
        QList<QStringList> runs; // the arguments of each start, in sorted order
    };
    const QStringList odd{"/tmp/with space.txt", "/tmp/it's \"quoted\".txt",
                          "/tmp/$HOME $(id) `id`;x|y&z.txt", "/tmp/100%f.txt"};
    const Case cases[] = {
        {"%F", odd, {odd}},
        {"--one %f", {odd[0], odd[2]}, {{"--one", odd[2]}, {"--one", odd[0]}}},
        {"--open=%u", {odd[0]}, {{"--open=file:///tmp/with%20space.txt"}}},
        {"%U", {odd[3]}, {{"file:///tmp/100%25f.txt"}}},
    };
    for (const Case& c : cases) {
        QTemporaryDir runDir;
        const RecordingProgram program(runDir);
        writeEntry("org.example.Tool", QByteArray("Exec=\"") + program.path.toUtf8() + "\" " + c.codes);
        DesktopAppOpener opener(apps());
        ASSERT_TRUE(opener.launch("org.example.Tool", c.documents)) << c.codes;
        ASSERT_TRUE(waitUntil([&] { return program.read().size() == c.runs.size(); }, 10000)) << c.codes;
        EXPECT_EQ(program.read(), c.runs) << c.codes;
    }
}

// A program for the terminal runs inside the terminal emulator, once per document as its code asks.
TEST_F(OpenerFixture, ATerminalProgramRunsInsideTheTerminalEmulator) {
    auto launcher = std::make_shared<RecordingLauncher>();
    ProcessLauncher::setShared(launcher);
    writeEntry("org.example.Vim", "Exec=vim %f\nTerminal=true");
    const auto installed = [](QStringList programs) {
        return TerminalChoice{[programs](const QString& p) { return programs.contains(p); }, {}};
    };
    DesktopAppOpener opener(apps(), nullptr, std::nullopt, installed({"x-terminal-emulator", "xterm"}));
    EXPECT_TRUE(opener.launch("org.example.Vim", {"/tmp/a.txt", "/tmp/b c.txt"}));
    EXPECT_EQ(launcher->started, (QList<QStringList>{{"x-terminal-emulator", "-e", "vim", "/tmp/a.txt"},
                                                     {"x-terminal-emulator", "-e", "vim", "/tmp/b c.txt"}}));

    // Without Debian's alternatives: the desktop's terminal; without any terminal, nothing runs.
    launcher->started.clear();
    DesktopAppOpener elsewhere(apps(), nullptr, std::nullopt, installed({"gnome-terminal", "xterm"}));
    EXPECT_TRUE(elsewhere.launch("org.example.Vim", {"/tmp/a.txt"}));
    DesktopAppOpener none(apps(), nullptr, std::nullopt, installed({}));
    EXPECT_FALSE(none.launch("org.example.Vim", {"/tmp/a.txt"}));
    EXPECT_EQ(launcher->started, (QList<QStringList>{{"gnome-terminal", "--", "vim", "/tmp/a.txt"}}));
    ProcessLauncher::setShared(nullptr);
}

// Debian's alternative first, then the freedesktop launcher, then $TERMINAL, then the common
// terminals, each with the option that runs the rest of the arguments as the command.
TEST(TerminalCommand, TheDesktopsPreferredTerminalComesBeforeTheCommonOnes) {
    struct Case {
        QStringList installed;
        QString variable;
        QStringList expected;
    };
    const Case cases[] = {
        {{"x-terminal-emulator", "xdg-terminal-exec", "kitty"}, "kitty", {"x-terminal-emulator", "-e"}},
        {{"xdg-terminal-exec", "kitty", "xterm"}, "kitty", {"xdg-terminal-exec"}},
        {{"kitty", "xterm"}, "kitty", {"kitty"}},
        {{"/opt/bin/myterm", "xterm"}, "/opt/bin/myterm", {"/opt/bin/myterm", "-e"}},
        {{"/usr/local/bin/gnome-terminal"},
         "/usr/local/bin/gnome-terminal",
         {"/usr/local/bin/gnome-terminal", "--"}},
        {{"xterm"}, "not-installed", {"xterm", "-e"}},
        {{"xterm", "xfce4-terminal"}, "", {"xfce4-terminal", "-x"}},
        {{"wezterm"}, "", {"wezterm", "start", "--"}},
        {{}, "", {}},
    };
    for (const Case& c : cases) {
        const TerminalChoice choice{[&](const QString& p) { return c.installed.contains(p); }, c.variable};
        EXPECT_EQ(terminalPrefix(choice), c.expected)
            << c.installed.join(' ').toStdString() << " / " << c.variable.toStdString();
    }
}

TEST(SessionBusActivationPath, TheObjectPathComesFromTheDesktopFileId) {
    using linuxdesktop::SessionBusActivation;
    EXPECT_EQ(SessionBusActivation::objectPathFor("org.example.App"), "/org/example/App");
    EXPECT_EQ(SessionBusActivation::objectPathFor("org.example.my-app"), "/org/example/my_app");
    for (const char* invalid :
         {"app", "org.1example.App", "org..App", "org.example.App.", "org example.App", ""})
        EXPECT_EQ(SessionBusActivation::objectPathFor(invalid), "") << invalid;
}

namespace {

struct BusActivationFixture : OpenerFixture {
    PrivateBus bus;
    QDBusConnection service{QString()};
    StubApplication application;
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();

    void SetUp() override {
        if (!bus.isUp()) GTEST_SKIP() << "dbus-daemon could not be started";
        service = bus.connect("application-stub");
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(
            service.registerObject("/org/example/My_Tool", &application, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService("org.example.My-Tool"));
        ProcessLauncher::setShared(launcher);
    }
    void TearDown() override { ProcessLauncher::setShared(nullptr); }
};

} // namespace

TEST_F(BusActivationFixture, AnActivatableEntryIsActivatedOrAskedToOpenItsDocumentsOverTheBus) {
    writeEntry("org.example.My-Tool", "Exec=tool %U\nDBusActivatable=true");
    QDBusConnection appBus = bus.connect("app");
    DesktopAppOpener opener(apps(), std::make_shared<linuxdesktop::SessionBusActivation>(appBus));

    ASSERT_TRUE(opener.launch("org.example.My-Tool", {}));
    ASSERT_TRUE(opener.launch("org.example.My-Tool", {"/tmp/a b.txt", "/tmp/c.txt"}));
    ASSERT_TRUE(waitUntil([&] { return application.calls.size() == 2; }));
    EXPECT_EQ(application.calls, (QStringList{"Activate", "Open file:///tmp/a%20b.txt file:///tmp/c.txt"}));
    EXPECT_EQ(application.platformData, (QList<QVariantMap>{{}, {}}));

    // The application answered: a call on the same connection is answered after those, and the
    // answers are handled in order, so no fallback can follow.
    appBus.call(QDBusMessage::createMethodCall("org.example.My-Tool", "/org/example/My_Tool",
                                               "org.freedesktop.DBus.Peer", "Ping"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(launcher->started.isEmpty());
}

TEST_F(BusActivationFixture, TheExecStartsWhenTheBusCallFailsOrNoBusRuns) {
    writeEntry("org.example.Absent", "Exec=tool --one %f\nDBusActivatable=true");
    DesktopAppOpener opener(apps(), std::make_shared<linuxdesktop::SessionBusActivation>(bus.connect("app")));

    // Nobody owns the name and nothing can start it: the bus refuses, the Exec runs.
    ASSERT_TRUE(opener.launch("org.example.Absent", {"/tmp/a.txt", "/tmp/b.txt"}));
    ASSERT_TRUE(waitUntil([&] { return launcher->started.size() == 2; }));
    EXPECT_EQ(launcher->started,
              (QList<QStringList>{{"tool", "--one", "/tmp/a.txt"}, {"tool", "--one", "/tmp/b.txt"}}));

    // Without a bus the Exec runs at once.
    launcher->started.clear();
    DesktopAppOpener busless(apps(),
                             std::make_shared<linuxdesktop::SessionBusActivation>(QDBusConnection("no-bus")));
    ASSERT_TRUE(busless.launch("org.example.Absent", {}));
    EXPECT_EQ(launcher->started, (QList<QStringList>{{"tool", "--one"}}));
    EXPECT_TRUE(application.calls.isEmpty());
}

// Folders go to the file manager on the bus; when the bus answers that nobody owns its name,
// to the default application for folders. The bus is never asked and waited for.
TEST_F(BusActivationFixture, FoldersGoToTheFileManagerOnTheBusElseToTheFolderApplication) {
    writeEntry("org.example.Files", "Exec=files %U\nMimeType=inode/directory;");
    QTemporaryDir folder;
    DesktopAppOpener opener(apps(), nullptr, bus.connect("opener"));

    ASSERT_TRUE(opener.showFolders({folder.path()}));
    ASSERT_TRUE(waitUntil([&] { return !launcher->started.isEmpty(); }));
    EXPECT_EQ(
        launcher->started,
        (QList<QStringList>{{"files", QUrl::fromLocalFile(folder.path()).toString(QUrl::FullyEncoded)}}));

    launcher->started.clear();
    StubFileManager manager;
    ASSERT_TRUE(
        service.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));
    ASSERT_TRUE(opener.showFolders({folder.path()}));
    ASSERT_TRUE(waitUntil([&] { return !manager.shown.isEmpty(); }));
    EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile(folder.path()).toString(QUrl::FullyEncoded)});
    // The file manager answered: the answer is handled before this call's, so no fallback follows.
    bus.connect("opener").call(QDBusMessage::createMethodCall("org.freedesktop.FileManager1",
                                                              "/org/freedesktop/FileManager1",
                                                              "org.freedesktop.DBus.Peer", "Ping"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(launcher->started.isEmpty());
}
