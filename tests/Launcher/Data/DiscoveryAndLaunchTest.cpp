#include "Base/FileNameBytes.h"
#include "Base/Localization.h"
#include "Launcher/Data/CappedImage.h"
#include "Launcher/Data/IconImages.h"
#include "Launcher/Panels/IconFileReader.h"
#include "Launcher/Panels/LauncherDragPayload.h"
#include "Launcher/Panels/LauncherDropTargets.h"
#include "LauncherDataFixture.h"
#include "Platform/BusActivation.h"
#include "Services/ThemeIcons.h"

#include <QBuffer>
#include <QFile>
#include <QMimeData>

#include <future>
#include <optional>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <sys/stat.h>

using namespace vl;
using namespace vl::test;

namespace {

class DiscoveryAndLaunch : public LauncherDataFixture {
protected:
    // Opens the link and waits for its answer and what follows from it; none when none came.
    std::optional<bool> openAndSettle(const QString& path) {
        std::optional<bool> answer;
        model->openLink(path, [&](bool success) { answer = success; });
        const bool answered = waitUntil([&] {
            settleAll();
            return answer.has_value();
        });
        settleAll();
        return answered ? answer : std::nullopt;
    }
};

} // namespace

TEST_F(DiscoveryAndLaunch,
       ListsVisibleEntriesWithLocalizedNamesAndAppendsTheFolderApplicationUnlessNoDisplay) {
    const QString editor =
        writeEntry("editor", "[Desktop Entry]\nType=Application\nName=Editor\nName[de]=Bearbeiter\n"
                             "Exec=editor %F\nIcon=editor-icon\n");
    writeEntry("hidden", "[Desktop Entry]\nType=Application\nName=Hidden\nExec=h\nHidden=true\n");
    writeEntry("nodisplay", "[Desktop Entry]\nType=Application\nName=Quiet\nExec=q\nNoDisplay=true\n");
    writeEntry("tryexec",
               "[Desktop Entry]\nType=Application\nName=Gone\nExec=gone\nTryExec=/no/such/binary\n");
    writeEntry("broken", "this is no desktop entry\n");
    // The folder handler, meant for another desktop, is listed all the same; one that asks
    // not to be shown at all is not.
    const QString files = writeEntry("files", "[Desktop Entry]\nType=Application\nName=Files\nExec=files %U\n"
                                              "MimeType=inode/directory;\nOnlyShowIn=Elsewhere;\n");

    const QStringList paths = launch->applicationPaths();
    EXPECT_EQ(paths, (QStringList{editor, files}));
    writeEntry("files", "[Desktop Entry]\nType=Application\nName=Files\nExec=files %U\n"
                        "MimeType=inode/directory;\nNoDisplay=true\n");
    EXPECT_EQ(launch->applicationPaths(), QStringList{editor});
    EXPECT_EQ(launch->displayName(editor), "Bearbeiter");
    EXPECT_EQ(launch->displayName(dataDir() + "/applications/broken.desktop"), "broken");
}

// A 1-bit picture with a transparent colour (left half black, right half see-through), as
// icon makers save them: Qt's PNG reader loses such a picture when asked for another size.
static void writeOneBitPicture(const QString& path, int side) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage mono(side, side, QImage::Format_Mono);
    mono.setColorTable({qRgba(0, 0, 0, 255), qRgba(255, 255, 255, 0)});
    mono.fill(1);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side / 2; ++x)
            mono.setPixel(x, y, 0);
    ASSERT_TRUE(mono.save(path, "PNG"));
}

TEST_F(DiscoveryAndLaunch, OneBitPicturesShowAsDrawnInFileTilesAndAsIconPaths) {
    const QString picture = dir.filePath("files/mono.png");
    writeOneBitPicture(picture, 256);
    const QString entry = writeEntry(
        "mono", "[Desktop Entry]\nType=Application\nName=M\nExec=m\nIcon=" + picture.toUtf8() + "\n");
    const struct {
        const char* where;
        QImage image;
    } shown[] = {
        {"a file tile", launch->iconForFile(picture, LinkType::file)},
        {"an Icon= path", launch->iconForFile(entry, LinkType::application)},
        {"a background", cappedimage::decodeFile(picture, QSize(64, 64)).image},
    };
    for (const auto& [where, image] : shown) {
        SCOPED_TRACE(where);
        ASSERT_FALSE(image.isNull());
        ASSERT_LT(image.width(), 256) << "scaled";
        const int w = image.width(), h = image.height();
        EXPECT_EQ(QColor::fromRgba(image.pixel(w / 4, h / 2)), QColor(Qt::black));
        EXPECT_EQ(qAlpha(image.pixel(3 * w / 4, h / 2)), 0) << "the see-through half";
    }
}

// A FIFO named like a picture once held two icon workers in open() for good: no application
// icon loaded and the app took seconds to quit. Each reader of pictures on disk passes it by.
TEST_F(DiscoveryAndLaunch, AFifoNamedLikeAPictureIsNeverOpened) {
    const QString fifo = dir.filePath("files/fifo.png");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("files")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString entry =
        writeEntry("fifo", "[Desktop Entry]\nType=Application\nName=F\nExec=f\nIcon=" + fifo.toUtf8() + "\n");
    // Raw bytes in the name take the other way in.
    const QString rawNamed = filenames::fromBytes(QFile::encodeName(dir.filePath("files/")) + "fi\xff.png");
    ASSERT_EQ(::mkfifo(filenames::toBytes(rawNamed).constData(), 0600), 0);
    const struct {
        const char* where;
        std::function<bool()> read; // whether a picture came back
        bool picture;
    } readers[] = {
        {"an Icon= path", [&] { return !launch->iconForFile(entry, LinkType::application).isNull(); }, true},
        {"a file tile", [&] { return !launch->iconForFile(fifo, LinkType::file).isNull(); }, true},
        {"a raw-named file tile", [&] { return !launch->iconForFile(rawNamed, LinkType::file).isNull(); },
         true},
        {"a picture at that path", [&] { return !iconimages::loadScaled(fifo, 32).isNull(); }, false},
        {"a theme icon path", [&] { return !themeicons::load(fifo, 32, {}).isNull(); }, false},
        {"a background", [&] { return !cappedimage::decodeFile(fifo, QSize(64, 64)).image.isNull(); }, false},
        {"a web link's icon file", [&] { return iconfile::readIconFile(fifo).has_value(); }, false},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.where);
        auto done = std::async(std::launch::async, reader.read);
        const bool finished = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!finished)
            for (const QString& path : {fifo, rawNamed}) { // a writer lets a blocked open() go on
                const int fd = ::open(filenames::toBytes(path).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
            }
        ASSERT_TRUE(finished) << "the reader waited on the FIFO";
        // The generic or MIME icon stands in where a tile needs one.
        EXPECT_EQ(done.get(), reader.picture);
    }
}

TEST_F(DiscoveryAndLaunch, ApplicationIconComesFromTheThemeOrIsGeneric) {
    writeImage(dataDir() + "/icons/hicolor/48x48/apps/editor-icon.png", {48, 48}, Qt::blue);
    const QString withIcon =
        writeEntry("editor", "[Desktop Entry]\nType=Application\nName=E\nExec=e\nIcon=editor-icon\n");
    const QString withoutIcon =
        writeEntry("plain", "[Desktop Entry]\nType=Application\nName=P\nExec=p\nIcon=no-such-icon\n");

    const QImage themed = launch->iconForFile(withIcon, LinkType::application);
    ASSERT_FALSE(themed.isNull());
    EXPECT_EQ(themed.size(), QSize(100, 100)); // scaled to the icon size (0 means 100)
    EXPECT_EQ(QColor(themed.pixel(50, 50)), QColor(Qt::blue));
    const QImage generic = launch->iconForFile(withoutIcon, LinkType::application);
    EXPECT_FALSE(generic.isNull());
    EXPECT_TRUE(launch->iconForFile("https://x.test", LinkType::web).isNull());
    // Links that fall back to the drawn picture share it: ten thousand links hold one picture,
    // not ten thousand.
    const QString alsoWithoutIcon =
        writeEntry("other", "[Desktop Entry]\nType=Application\nName=O\nExec=o\nIcon=no-such-icon\n");
    EXPECT_EQ(launch->iconForFile(alsoWithoutIcon, LinkType::application).constBits(), generic.constBits());
}

TEST_F(DiscoveryAndLaunch, ImageFilesAreScaledToTheIconBoxOnlyWithThumbnailsOn) {
    const QString wide = dir.filePath("files/wide.png");
    writeImage(wide, {512, 256});
    const QString small = dir.filePath("files/small.png");
    writeImage(small, {50, 50});
    EXPECT_EQ(launch->resizeIcon(wide).size(), QSize(100, 50));
    EXPECT_EQ(launch->resizeIcon(small).size(), QSize(100, 100));
    EXPECT_TRUE(launch->resizeIcon(makeFile("notes.txt")).isNull());

    EXPECT_EQ(launch->iconForFile(wide, LinkType::file).size(), QSize(100, 50));
    SettingsStore::shared().setValue("launcherLinkThumbnails", false);
    EXPECT_NE(launch->iconForFile(wide, LinkType::file).size(), QSize(100, 50)); // the file-type picture
}

TEST_F(DiscoveryAndLaunch, ExecLinesBecomeArgumentListsWithoutAShell) {
    struct Case {
        const char* exec;
        const char* extra;
        QStringList expected;
    };
    const QList<Case> cases{
        {"editor %F", "", {"editor"}},
        {"\"/opt/My App/run\" --name \"two words\" %u", "", {"/opt/My App/run", "--name", "two words"}},
        {"sh -c \"echo \\\\$HOME; rm x\"", "", {"sh", "-c", "echo $HOME; rm x"}},
        {"tool --percent=100%% %c", "", {"tool", "--percent=100%", "Tool Name"}},
        {"vim %f", "Terminal=true\n", {"x-terminal-emulator", "-e", "vim"}},
    };
    for (const Case& c : cases) {
        const QString path =
            writeEntry("case", QByteArray("[Desktop Entry]\nType=Application\nName=Tool Name\nExec=") +
                                   c.exec + "\n" + c.extra);
        EXPECT_EQ(launch->launchArguments(path), c.expected) << c.exec;
    }
}

// A terminal program runs in the terminal the desktop offers; with none, it does not run.
TEST_F(DiscoveryAndLaunch, ATerminalProgramRunsInTheDesktopsTerminal) {
    const QString path =
        writeEntry("term", "[Desktop Entry]\nType=Application\nName=Top\nExec=top -d 1\nTerminal=true\n");
    LaunchManager::Environment env = launch->environment();
    env.terminal = [] { return QStringList{"xdg-terminal-exec"}; };
    EXPECT_EQ(LaunchManager(env).launchArguments(path), (QStringList{"xdg-terminal-exec", "top", "-d", "1"}));
    env.terminal = [] { return QStringList(); };
    EXPECT_EQ(LaunchManager(env).launchArguments(path), QStringList());
}

TEST_F(DiscoveryAndLaunch, LaunchingReportsTheThreeResults) {
    const QString entry =
        writeEntry("editor", "[Desktop Entry]\nType=Application\nName=E\nExec=editor --new\n");
    LaunchResult ok = launch->launchApplication(entry);
    EXPECT_TRUE(ok.success);
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0], (QStringList{"editor", "--new"}));

    startSucceeds = false;
    LaunchResult failed = launch->launchApplication(entry);
    EXPECT_FALSE(failed.success);
    EXPECT_TRUE(failed.message->startsWith("Failed to launch: ")) << failed.message->toStdString();

    LaunchResult missing = launch->launchApplication(dataDir() + "/applications/gone.desktop");
    EXPECT_FALSE(missing.success);
    EXPECT_EQ(missing.message, "Application file does not exist");
}

// A DBusActivatable entry is activated by its desktop-file id; its Exec runs when no bus takes
// the call, and later when the application could not be reached.
TEST_F(DiscoveryAndLaunch, ActivatableEntriesGoOverTheBusWithTheirExecAsTheFallback) {
    struct FakeBus final : BusActivation {
        bool sends = true;
        QStringList asked;
        std::function<void()> failed;
        bool activate(const QString& desktopId, const QStringList& uris,
                      std::function<void()> onFailure) override {
            asked << desktopId + (uris.isEmpty() ? "" : " " + uris.join(' '));
            failed = std::move(onFailure);
            return sends;
        }
    };
    auto bus = std::make_shared<FakeBus>();
    LaunchManager::Environment env = launch->environment();
    env.busActivation = bus;
    const LaunchManager activating(env);
    const QString entry = writeEntry("vendor/org.example.Tool", "[Desktop Entry]\nType=Application\nName=T\n"
                                                                "Exec=tool --new\nDBusActivatable=true\n");
    const QString plain = writeEntry("plain", "[Desktop Entry]\nType=Application\nName=P\nExec=plain\n");

    EXPECT_TRUE(activating.launchApplication(entry).success);
    EXPECT_EQ(bus->asked, QStringList{"vendor-org.example.Tool"});
    EXPECT_TRUE(started.isEmpty());
    bus->failed(); // the application could not be reached
    EXPECT_EQ(started, (QList<QStringList>{{"tool", "--new"}}));

    started.clear();
    bus->sends = false; // no bus
    EXPECT_TRUE(activating.launchApplication(entry).success);
    EXPECT_EQ(started, (QList<QStringList>{{"tool", "--new"}}));

    bus->asked.clear();
    EXPECT_TRUE(activating.launchApplication(plain).success);
    EXPECT_TRUE(bus->asked.isEmpty());
}

TEST_F(DiscoveryAndLaunch, EntriesOutsideTheApplicationFoldersNeedTheExecutableBit) {
    const QString outside =
        makeFile("Downloads/evil.desktop", "[Desktop Entry]\nType=Application\nName=Evil\nExec=evil\n");
    ::chmod(outside.toLocal8Bit().constData(), 0644);
    const LaunchResult refused = launch->launchApplication(outside);
    EXPECT_FALSE(refused.success);
    EXPECT_TRUE(started.isEmpty());

    ::chmod(outside.toLocal8Bit().constData(), 0755);
    EXPECT_TRUE(launch->launchApplication(outside).success);
    EXPECT_EQ(started.size(), 1);
}

TEST_F(DiscoveryAndLaunch, FilesAndFoldersOpenThroughTheOpenerWhoseExitCodeCounts) {
    auto open = [this](const QString& path, LinkType type) {
        std::optional<LaunchResult> result;
        launch->openPath(path, type, [&result](LaunchResult r) { result = r; });
        EXPECT_FALSE(result) << "never answered before returning";
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(LaunchResult{});
    };
    const QString folder = makeFolder("Projects");
    EXPECT_TRUE(open(folder, LinkType::folder).success);
    EXPECT_EQ(opened.last(), (QStringList{"xdg-open", folder}));
    openerExitCode = 4;
    const LaunchResult failed = open(folder, LinkType::folder);
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.message, "Unable to open folder");
    EXPECT_EQ(open(makeFile("a.txt"), LinkType::file).message, "Unable to open file");
}

// The real opener: started and left alone. One that runs its handler in the foreground keeps
// running after the open returned (nothing waits for it or kills it); its exit code, whenever
// it comes, still decides.
TEST_F(DiscoveryAndLaunch, AnOpenerThatKeepsRunningIsLeftRunningAndItsExitIsLearnt) {
    const QString pidFile = dir.filePath("opener.pid");
    const QString opener = makeFile("bin/opener", "#!/bin/sh\n"
                                                  "case \"$1\" in\n"
                                                  "  *Broken*) exit 3 ;;\n"
                                                  "  *Quick*) exit 0 ;;\n"
                                                  "esac\n"
                                                  "echo $$ > '" +
                                                      pidFile.toUtf8() + "'\nexec sleep 60\n");
    ::chmod(opener.toLocal8Bit().constData(), 0755);
    LaunchManager::Environment env = launch->environment();
    env.startWatched = {};
    env.opener = opener;
    const LaunchManager real(LaunchManager::withProcesses(env));
    auto start = [&real](const QString& path, std::optional<LaunchResult>& result) {
        real.openPath(path, LinkType::folder, [&result](LaunchResult r) { result = r; });
    };

    std::optional<LaunchResult> quick, broken, kept;
    start(makeFolder("Quick"), quick);
    start(makeFolder("Broken"), broken);
    ASSERT_TRUE(waitUntil([&] { return quick && broken; }));
    EXPECT_TRUE(quick->success);
    EXPECT_FALSE(broken->success);
    EXPECT_EQ(broken->message, "Unable to open folder");

    start(makeFolder("Kept"), kept);
    EXPECT_FALSE(kept) << "returned at once";
    ASSERT_TRUE(waitUntil([&] {
        QFile file(pidFile);
        return file.open(QIODevice::ReadOnly) && file.readAll().trimmed().toInt() > 0;
    }));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(file.readAll().trimmed().toInt());
    // Events go on being handled while the handler runs; it is neither reaped nor killed.
    EXPECT_FALSE(waitUntil([&] { return kept.has_value(); }, 300));
    EXPECT_EQ(::kill(pid, 0), 0) << "the handler still runs";
    // Its end is learnt when it comes: killed, it counts as a failure.
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return kept.has_value(); }));
    EXPECT_FALSE(kept->success);
}

// A link that does not open tells the user why; one whose target was moved or deleted is
// removed, and the user is told that too.
TEST_F(DiscoveryAndLaunch, ALinkThatDoesNotOpenSaysWhatHappened) {
    struct Case {
        const char* name;
        LinkType type;
        bool moveAway;  // the target is renamed before the click
        int openerCode; // files and folders
        bool starts;    // applications
        bool kept;
        const char* notice; // the key the notice is made from, empty for none
    };
    const Case cases[] = {
        {"a folder that opens", LinkType::folder, false, 0, true, true, ""},
        {"a folder no program opens", LinkType::folder, false, 4, true, true, "launcher.open.failed"},
        {"a moved folder", LinkType::folder, true, 4, true, false, "launcher.open.removed"},
        {"a file no program opens", LinkType::file, false, 3, true, true, "launcher.open.failed"},
        {"a moved file", LinkType::file, true, 2, true, false, "launcher.open.removed"},
        {"an application that does not start", LinkType::application, false, 0, false, true,
         "launcher.open.failed"},
        {"a deleted application", LinkType::application, true, 0, true, false, "launcher.open.removed"},
    };
    const qint64 panel = store->addPanel("Work");
    store->loadPanels();
    settle(*store);
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("Target %1").arg(++serial);
        QString path;
        switch (c.type) {
        case LinkType::folder:
            path = makeFolder(name);
            model->addFolderLink(path, panel);
            break;
        case LinkType::file:
            path = makeFile(name + ".txt");
            model->addFileLink(path, panel);
            break;
        default:
            path = writeEntry("app" + QString::number(serial),
                              "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=tool\n");
            model->insertApplicationLink(path, panel, serial);
            break;
        }
        ASSERT_TRUE(waitUntil([&] {
            settleAll();
            return model->link(path) && model->link(path)->id > 0;
        }));
        const QString shownName = model->link(path)->displayName();
        if (c.moveAway) {
            ASSERT_TRUE(QFile::rename(path, path + ".moved"));
        }
        openerExitCode = c.openerCode;
        startSucceeds = c.starts;
        notices.clear();

        const std::optional<bool> answer = openAndSettle(path);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, QString(c.notice).isEmpty());
        EXPECT_EQ(model->link(path).has_value(), c.kept);
        if (QString(c.notice).isEmpty()) {
            EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(notices.size(), 1);
        // The words between the name and the reason (or the place) tell which notice it is.
        const QString format = localized(c.notice);
        const int afterName = format.indexOf("%1") + 2;
        EXPECT_TRUE(notices.first().contains(format.mid(afterName, format.indexOf("%2") - afterName)))
            << notices.first().toStdString();
        EXPECT_TRUE(notices.first().contains(shownName)) << notices.first().toStdString();
        if (!c.kept) {
            EXPECT_TRUE(notices.first().contains(path)) << "where it was";
        }
    }
}

// A file keeps its name's bytes from the drop that adds it, through the store and a reload,
// to its picture and the opener, also when the name is not UTF-8. A failure to open it keeps
// the link and says so; only a file that is gone for real is removed, and the user is told.
TEST_F(DiscoveryAndLaunch, AFileNameKeepsItsBytesFromTheDropToTheOpener) {
    struct Case {
        const char* what;
        QByteArray name;
        const char* shownName;
        bool picture;
    };
    const Case cases[] = {
        {"UTF-8", "caf\xc3\xa9.txt", "caf\xc3\xa9", false},
        {"a Latin-1 byte", "caf\xe9.txt", "caf\xef\xbf\xbd", false},
        {"a lone continuation byte", "\x80note.txt", "\xef\xbf\xbdnote", false},
        {"spaces and percent signs", "\xe9 50% %41.txt", "\xef\xbf\xbd 50% %41", false},
        {"a picture with a Latin-1 byte", "ph\xe9to.png", "ph\xef\xbf\xbdto", true},
    };
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
    }
    const qint64 panel = addPanel("Work");
    const QByteArray folder = QFile::encodeName(makeFolder("named"));
    quint16 keyCode = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made by its bytes: Qt's file classes cannot spell every one of these names.
        const QByteArray bytes = folder + '/' + c.name;
        const QByteArray content = c.picture ? png : QByteArray("text");
        const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
        ::close(fd);

        // Dropped from a file manager: a file: URL with the name's bytes percent-encoded.
        QMimeData drop;
        drop.setData("text/uri-list", "file://" + bytes.toPercentEncoding("/") + "\r\n");
        const QList<DroppedPath> dropped =
            droptargets::lookAtDroppedPaths(dragpayload::offeredLocalPaths(&drop));
        ASSERT_EQ(dropped.size(), 1) << "the dropped file was not found";
        ASSERT_EQ(dropped.first().kind, LinkType::file);
        const QString path = dropped.first().path;
        EXPECT_EQ(filenames::toBytes(path), bytes);
        model->addFileLink(path, panel);
        ASSERT_TRUE(waitUntil([&] {
            settleAll();
            return model->link(path) && model->link(path)->id > 0;
        }));
        model->updateLinkShortcut(path, record(path).id, keyCode++, quint64(0x100000), LinkType::file);
        settleAll();

        // Read back from the store, where shortcuts of files that are gone are cleaned up.
        model->reset();
        loadModel();
        const LinkData link = record(path);
        EXPECT_EQ(link.name, QString::fromUtf8(c.shownName));
        EXPECT_TRUE(link.shortcut.has_value()) << "the shortcut of a file that is there was dropped";
        if (c.picture) {
            ASSERT_FALSE(link.icon.isNull());
            EXPECT_EQ(QColor(link.icon.pixel(link.icon.width() / 2, link.icon.height() / 2)), QColor(Qt::red))
                << "the tile shows the picture itself";
        }

        opened.clear();
        notices.clear();
        for (const int code : {0, 3}) {
            openerExitCode = code;
            EXPECT_EQ(openAndSettle(path), code == 0);
        }
        ASSERT_EQ(opened.size(), 2);
        EXPECT_EQ(filenames::toBytes(opened.first().last()), bytes) << "the opener was handed another name";
        EXPECT_TRUE(model->link(path).has_value()) << "a file that is there was removed";
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices.first().contains(localized("launcher.open.not_opened")));
        EXPECT_TRUE(notices.first().contains(link.name)) << notices.first().toStdString();

        ASSERT_EQ(::unlink(bytes.constData()), 0);
        notices.clear();
        EXPECT_EQ(openAndSettle(path), false);
        EXPECT_FALSE(model->link(path).has_value()) << "a file that is gone keeps its link";
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices.first().contains(filenames::shown(path))) << "where it was";
    }
}
