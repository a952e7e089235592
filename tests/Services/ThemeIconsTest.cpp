// Theme icons found through the theme's Inherits chain, hicolor and the pixmaps folders, by
// Qt's lookup on the icon worker.
#include "Services/ThemeIcons.h"
#include "Platform/Linux/InstalledApps.h"
#include "support/AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

using namespace vl;
using vl::test::waitUntil;

namespace {

// A data folder with four themes: "child" inherits "middle", which inherits "base" (laid out
// context first, apps/48); hicolor; and "unrelated", which nothing inherits.
struct ThemeFixture : ::testing::Test {
    QTemporaryDir dir;

    QString data() const { return dir.filePath("data"); }

    // Creates the parent folders first, as QFile does not. A failed ASSERT here leaves only this
    // helper, not the test that called it.
    void write(const QString& relative, const QByteArray& bytes) {
        const QString path = data() + "/" + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Fills the picture with one flat colour, so the colour of a loaded icon tells which file it
    // came from. The format follows from the .png ending.
    void picture(const QString& relative, QColor color, int side = 48) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(color);
        QDir().mkpath(QFileInfo(data() + "/" + relative).absolutePath());
        ASSERT_TRUE(image.save(data() + "/" + relative));
    }

    void SetUp() override {
        write("icons/child/index.theme",
              "[Icon Theme]\nName=Child\nInherits=middle\nDirectories=48x48/apps\n\n"
              "[48x48/apps]\nSize=48\nType=Fixed\n");
        // The middle theme has no pictures of its own. An icon found in "base" therefore proves
        // that the lookup went through both Inherits steps and did not stop at the child's direct
        // parent.
        write("icons/middle/index.theme",
              "[Icon Theme]\nName=Middle\nInherits=base\nDirectories=48x48/apps\n\n"
              "[48x48/apps]\nSize=48\nType=Fixed\n");
        write("icons/base/index.theme", "[Icon Theme]\nName=Base\nDirectories=apps/48,apps/scalable\n\n"
                                        "[apps/48]\nSize=48\nContext=Applications\nType=Fixed\n\n"
                                        "[apps/scalable]\nSize=48\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        write("icons/hicolor/index.theme", "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
                                           "[48x48/apps]\nSize=48\nType=Fixed\n");
        write("icons/unrelated/index.theme", "[Icon Theme]\nName=Unrelated\nDirectories=48x48/apps\n\n"
                                             "[48x48/apps]\nSize=48\nType=Fixed\n");
        picture("icons/child/48x48/apps/own.png", Qt::yellow);
        picture("icons/base/48x48/apps/own.png", Qt::black); // the child's own comes first
        picture("icons/base/apps/48/inherited.png", Qt::green);
        picture("icons/hicolor/48x48/apps/everyone.png", Qt::blue);
        picture("icons/unrelated/48x48/apps/elsewhere.png", Qt::magenta);
        // Smaller than the 64 pixels asked for below, so this icon also shows that a picture is
        // scaled up to the requested size.
        picture("pixmaps/legacy.png", Qt::red, 32);
        // The drawing is 16 pixels wide by itself; the scalable folder covers sizes from 8 to 512,
        // so a request for 64 falls inside it.
        write("icons/base/apps/scalable/drawn.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
              "<rect width='16' height='16' fill='#00ffff'/></svg>");
        // The theme name outlives the fixture, so TearDown() has to take it back or later tests
        // would look icons up in a deleted folder.
        themeicons::setThemeName("child");
    }
    void TearDown() override { themeicons::setThemeName({}); }

    // Loads on a pool worker, as the launcher does.
    QImage loadOnAWorker(const QString& name, int size) {
        QImage image;
        // The worker writes the picture first and sets this flag last. The test thread reads the
        // picture once the flag is seen, so the two never touch it at the same moment.
        std::atomic_bool done = false;
        QThreadPool::globalInstance()->start([&] {
            image = themeicons::load(name, size, {data()});
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done.load(); }, 10000));
        return image;
    }
};

// Samples the middle, away from edges that scaling may blend: a 20 by 20 icon is read at (10, 10).
QColor centre(const QImage& image) {
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

TEST_F(ThemeFixture, IconsComeFromTheThemeItsInheritedThemesHicolorAndThePixmapsFolder) {
    struct Row {
        const char* name;
        QColor colour; // invalid: no icon
    };
    const Row rows[] = {
        {"own", Qt::yellow},
        {"inherited", Qt::green}, // two themes up, in a context-first folder
        {"drawn", QColor(0, 255, 255)},
        {"everyone", Qt::blue},
        {"legacy", Qt::red},
        {"elsewhere", QColor()}, // in a theme outside the chain
        {"missing", QColor()},
    };
    for (const Row& row : rows) {
        const QImage image = loadOnAWorker(row.name, 64);
        // An invalid colour in the table means that the answer has to be a null image, so there is
        // no size or colour left to compare.
        if (!row.colour.isValid()) {
            EXPECT_TRUE(image.isNull()) << row.name;
            continue;
        }
        ASSERT_FALSE(image.isNull()) << row.name;
        // The longer side must match the request exactly, even though the pictures on disk are 48
        // or 32 pixels wide.
        EXPECT_EQ(std::max(image.width(), image.height()), 64) << row.name;
        EXPECT_EQ(centre(image), row.colour) << row.name;
    }
    // A full path given as the name is loaded from that place, here shrunk from 32 pixels to 20.
    const QString absolute = data() + "/pixmaps/legacy.png";
    EXPECT_EQ(centre(loadOnAWorker(absolute, 20)), QColor(Qt::red));
}

namespace {
// Atomic because the watcher runs on the thread that takes the lock, while the test resets and
// reads the count from its own.
std::atomic_int workerTakes = 0;
void countWorkerTakes() {
    // Takes of the lock on the interface thread are left out, so its own lookups cannot make the
    // test pass.
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++workerTakes;
}
} // namespace

// Qt's loader is shared with the interface thread, which looks icons up under the same lock.
TEST_F(ThemeFixture, TheWorkerLooksIconsUpUnderQtsIconLock) {
    ASSERT_FALSE(loadOnAWorker("own", 48).isNull()); // points Qt at the fixture first
    // Starts from zero, so a count left by an earlier run in the same process cannot satisfy the
    // check below.
    workerTakes = 0;
    themeicons::setQtIconLockWatcher(&countWorkerTakes);
    // A different icon from the one loaded above, so an answer kept from that load cannot stand in
    // for a lookup while the watcher is set.
    const QImage inherited = loadOnAWorker("inherited", 48);
    themeicons::setQtIconLockWatcher(nullptr);
    EXPECT_EQ(centre(inherited), QColor(Qt::green));
    EXPECT_GE(workerTakes.load(), 1);
}

// The interface thread only asks: the answer comes later, from the entry's Icon=.
TEST_F(ThemeFixture, AnApplicationsIconComesFromItsEntryWithoutWaiting) {
    // Tool names a themed icon that lies two themes up, while Bare has no Icon= line; together
    // they cover an entry with and without an icon.
    write("applications/org.example.Tool.desktop",
          "[Desktop Entry]\nType=Application\nName=Tool\nExec=tool\nIcon=inherited\n");
    write("applications/org.example.Bare.desktop",
          "[Desktop Entry]\nType=Application\nName=Bare\nExec=bare\n");
    themeicons::setDesktop(
        std::make_shared<LinuxInstalledApps>(LinuxInstalledApps::Locations{{data()}, {}, {}, "en"}),
        {data()});

    QLabel context;
    // Three states matter here: no value means no answer yet, a null image means "no icon", and
    // anything else is the icon.
    std::optional<QImage> tool, bare, unknown;
    themeicons::requestAppIcon("org.example.Tool", 20, &context, [&](QImage image) { tool = image; });
    themeicons::requestAppIcon("org.example.Bare", 20, &context, [&](QImage image) { bare = image; });
    themeicons::requestAppIcon("wmclass:xterm", 20, &context, [&](QImage image) { unknown = image; });
    // Checked right after the requests. An icon that was passed to the callback inside
    // requestAppIcon() would already be set here, which would mean that the interface thread had
    // done the loading.
    EXPECT_FALSE(tool) << "answered on the asking thread";
    ASSERT_TRUE(waitUntil([&] { return tool && bare && unknown; }, 10000));
    // The picture on disk is 48 pixels wide; the answer comes already scaled to the 20 that were
    // asked for.
    EXPECT_EQ(tool->size(), QSize(20, 20));
    EXPECT_EQ(centre(*tool), QColor(Qt::green));
    // An entry without Icon= and an id without an entry both get an answer, a null image, so the
    // caller can settle on a substitute instead of waiting on.
    EXPECT_TRUE(bare->isNull());
    EXPECT_TRUE(unknown->isNull());

    // An answer for a context that is gone is dropped.
    bool late = false;
    {
        // Destroyed at the closing brace, before the test waits for anything, so the request
        // outlives its context.
        QLabel gone;
        themeicons::requestAppIcon("org.example.Tool", 20, &gone, [&](QImage) { late = true; });
    }
    std::optional<QImage> after;
    // The same request again with a living context marks the time: once its answer is in, the
    // dropped one has had its chance to arrive as well.
    themeicons::requestAppIcon("org.example.Tool", 20, &context, [&](QImage image) { after = image; });
    ASSERT_TRUE(waitUntil([&] { return after.has_value(); }, 10000));
    EXPECT_FALSE(late);

    // Another worker (the switcher's list) may wait for the same answer.
    QImage waited, waitedBare;
    std::atomic_bool answered = false;
    QThreadPool::globalInstance()->start([&] {
        // loadAppIcon() returns the picture instead of calling back, so it is called on a worker
        // here. Bare comes first to show that "no icon" also ends the wait and lets the next call
        // run.
        waitedBare = themeicons::loadAppIcon("org.example.Bare", 20);
        waited = themeicons::loadAppIcon("org.example.Tool", 20);
        answered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return answered.load(); }, 10000));
    EXPECT_EQ(centre(waited), QColor(Qt::green));
    EXPECT_TRUE(waitedBare.isNull());
    // Takes back the application list and the data folders, which belong to this test and would
    // otherwise stay in use after it.
    themeicons::setDesktop(nullptr, {});
}
