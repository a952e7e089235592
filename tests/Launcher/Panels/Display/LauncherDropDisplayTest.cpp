// Drags on the real X desktop: a file dragged out of another program onto a launcher panel,
// and a link tile dragged from one panel onto another, with its picture under the pointer. The
// pointer is driven with XTest from a thread of its own, because a drag runs its own event loop
// in the program that started it.
#include "Launcher/Panels/EditingFixture.h"

#include "Base/Debug.h"
#include "Base/FileNameBytes.h"
#include "Input/Display/XTestDrag.h"
#include "Launcher/Panels/LinkButton.h"
#include "Launcher/Panels/MainPanelView.h"
#include "Launcher/Panels/PanelEditing.h"
#include "Launcher/Panels/PanelEnvironment.h"
#include "Launcher/Panels/PanelLinkList.h"
#include "support/Display.h"

#include <QDrag>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace vl::test {
namespace {

QPoint centreOf(const QWidget& widget) {
    return widget.mapToGlobal(widget.rect().center());
}

class LauncherDropDesktop : public EditingFixture {
protected:
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        EditingFixture::SetUp();
        LauncherTheme theme;
        theme.panelWidth = 230;
        theme.panelBackgroundOpacity = 0.3;
        env = std::make_unique<PanelEnvironment>(*model, *store, theme);
        PanelEditing::install(*env);
    }
    void TearDown() override {
        views.clear();
        env.reset();
        if (source.state() != QProcess::NotRunning) {
            source.kill();
            source.waitForFinished(3000);
        }
        if (env || model) EditingFixture::TearDown();
    }

    MainPanelView& showPanel(qint64 id, QPoint at) {
        PanelTable panel;
        for (const PanelTable& row : store->mainPanels())
            if (row.id == id) panel = row;
        auto view = std::make_unique<MainPanelView>(*env, panel);
        view->setWindowTitle("launcher panel " + QString::number(id));
        view->resize(240, 320);
        view->move(at);
        view->show();
        EXPECT_TRUE(waitUntil(
            [&] { return view->isVisible() && view->windowHandle() && view->windowHandle()->isExposed(); }));
        pumpFor(200);
        views.push_back(std::move(view));
        return *views.back();
    }

    // Drags the file at `path` (its name's bytes as given) out of another program's window onto
    // an empty panel, the way a file manager offers it; the link made.
    void dragFileOntoAnEmptyPanel(const QByteArray& path) {
        const qint64 id = addPanel("Drop here");
        loadModel();
        MainPanelView& view = showPanel(id, {700, 200});
        auto* hint = view.findChild<PanelHintLabel*>();
        ASSERT_NE(hint, nullptr);
        const QString file = filenames::fromBytes(path);

        // As a URL: an argument that is not UTF-8 would not reach the program as its bytes.
        source.start(VL_TEST_DRAG_SOURCE_EXE,
                     {QString::fromLatin1("file://" + path.toPercentEncoding("/")), "150", "250"});
        ASSERT_TRUE(source.waitForStarted(5000));
        QByteArray said;
        ASSERT_TRUE(waitUntil(
            [&] {
                said += source.readAllStandardOutput();
                return said.contains("ready");
            },
            10000));
        const QList<QByteArray> parts = said.mid(said.indexOf("ready")).split('\n').first().split(' ');
        ASSERT_EQ(parts.size(), 5);
        const QPoint from(parts[1].toInt() + parts[3].toInt() / 2, parts[2].toInt() + parts[4].toInt() / 2);

        std::atomic<bool> done = false;
        std::thread hand(dragWithXTest, toDesktopPixels(from), toDesktopPixels(centreOf(*hint)),
                         std::ref(done));
        const bool linked = waitUntil(
            [&] {
                settleAll();
                return done && model->link(file).has_value();
            },
            15000);
        hand.join();
        ASSERT_TRUE(linked) << said.toStdString();
        EXPECT_EQ(record(file).panelId, id);
        EXPECT_EQ(record(file).linkType, LinkType::file);
        EXPECT_EQ(storedLinks(id), QStringList{filenames::shown(file) + "@1"}); // read back as UTF-8 text
        EXPECT_TRUE(waitUntil(
            [&] {
                said += source.readAllStandardOutput();
                return said.contains("finished");
            },
            5000));
        // Told it was linked, not moved: a source that deletes what was moved keeps the file.
        EXPECT_TRUE(said.contains("finished " + QByteArray::number(int(Qt::LinkAction))))
            << said.toStdString();
    }

    std::unique_ptr<PanelEnvironment> env;
    std::vector<std::unique_ptr<MainPanelView>> views;
    QProcess source;
};

TEST_F(LauncherDropDesktop, AFileDraggedFromAnotherProgramBecomesALink) {
    dragFileOntoAnEmptyPanel(QFile::encodeName(makeFile("from another program 100%.txt")));
}

// The name's bytes come through XDND and the store as they are; Qt alone would read another name.
TEST_F(LauncherDropDesktop, AFileWhoseNameIsNotUtf8IsDraggedInAsThatFile) {
    const QByteArray path = QFile::encodeName(makeFolder("named")) + "/caf\xe9 100%.txt";
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    dragFileOntoAnEmptyPanel(path);
    ::unlink(path.constData()); // the temporary folder's clean-up cannot spell the name
}

// "passwd%00.png" is read by the system as "passwd" up to the NUL: stored, its tile showed
// "passwd□.png" and a click opened the other file. Dropped beside a plain file, it is refused with
// a line in the log; the plain file alone becomes a link, and a click on every tile of the panel
// hands the opener (the fixture's, which records what it is given) no other path.
TEST_F(LauncherDropDesktop, AFileUrlWhosePathHoldsANulIsRefusedAndNeverOpened) {
    const qint64 id = addPanel("Drop here");
    const QString hidden = makeFile("passwd", "secret\n");
    const QString plain = makeFile("plain.png");
    const QString nulPath = hidden + QChar(0) + ".png";
    loadModel();
    MainPanelView& view = showPanel(id, {700, 200});
    auto* hint = view.findChild<PanelHintLabel*>();
    ASSERT_NE(hint, nullptr);
    QFile::remove(Debug::logFilePath());

    const QByteArray urls =
        QUrl::fromLocalFile(hidden).toEncoded() + "%00.png\r\n" + QUrl::fromLocalFile(plain).toEncoded();
    source.start(VL_TEST_DRAG_SOURCE_EXE, {QString::fromLatin1(urls), "150", "250"});
    ASSERT_TRUE(source.waitForStarted(5000));
    QByteArray said;
    ASSERT_TRUE(waitUntil(
        [&] {
            said += source.readAllStandardOutput();
            return said.contains("ready");
        },
        10000));
    const QList<QByteArray> parts = said.mid(said.indexOf("ready")).split('\n').first().split(' ');
    ASSERT_EQ(parts.size(), 5);
    const QPoint from(parts[1].toInt() + parts[3].toInt() / 2, parts[2].toInt() + parts[4].toInt() / 2);
    std::atomic<bool> done = false;
    std::thread hand(dragWithXTest, toDesktopPixels(from), toDesktopPixels(centreOf(*hint)), std::ref(done));
    const bool linked = waitUntil(
        [&] {
            settleAll();
            return done && model->link(plain).has_value();
        },
        15000);
    hand.join();
    ASSERT_TRUE(linked) << said.toStdString();
    EXPECT_FALSE(model->link(nulPath).has_value());
    EXPECT_EQ(storedLinks(id), QStringList{plain + "@1"});
    QFile log(Debug::logFilePath());
    const QString logged = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    EXPECT_EQ(logged.count("Refused a dropped file: its path holds a NUL byte"), 1) << logged.toStdString();
    EXPECT_TRUE(logged.contains(filenames::shown(nulPath))) << logged.toStdString();

    // Every tile the panel shows, clicked as a hand clicks.
    QList<LinkButton*> tiles;
    for (LinkButton* button : view.findChildren<LinkButton*>())
        if (button->isVisible()) tiles << button;
    EXPECT_EQ(tiles.size(), 1);
    Injector pointer;
    for (LinkButton* tile : tiles) {
        const QPoint at = toDesktopPixels(centreOf(*tile));
        pointer.moveTo(at.x(), at.y());
        pointer.button(1, true);
        pointer.button(1, false);
        ASSERT_TRUE(waitUntil(
            [&] {
                settleAll();
                return opened.size() == tiles.indexOf(tile) + 1;
            },
            10000));
    }
    for (const QStringList& call : opened) {
        EXPECT_EQ(call.size(), 2);
        EXPECT_FALSE(call.join(' ').contains(QChar(0))) << call.join(' ').toStdString();
        EXPECT_EQ(call.value(1), plain);
    }
}

TEST_F(LauncherDropDesktop, ATileDraggedOntoAnotherPanelMovesThereUnderAPictureHalfItsSize) {
    const qint64 a = addPanel("From");
    const qint64 b = addPanel("To");
    const QString moved = placeFolder("moving", a, 1);
    const QString staying = placeFolder("staying", b, 1);
    loadModel();
    model->setLauncherMode(LauncherMode::settings);
    MainPanelView& left = showPanel(a, {300, 200});
    MainPanelView& right = showPanel(b, {800, 200});
    LinkButton* tile = nullptr;
    for (LinkButton* button : left.findChildren<LinkButton*>())
        if (button->isVisible()) tile = button;
    LinkButton* target = nullptr;
    for (LinkButton* button : right.findChildren<LinkButton*>())
        if (button->isVisible()) target = button;
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(target, nullptr);

    // The picture that follows the pointer, read while the drag runs its own loop.
    QSizeF picture;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (auto* drag = left.findChild<QDrag*>(); drag && picture.isEmpty())
            picture = drag->pixmap().deviceIndependentSize();
    });
    watcher.start();
    const QSizeF tileSize = tile->size();

    std::atomic<bool> done = false;
    std::thread hand(dragWithXTest, toDesktopPixels(centreOf(*tile)), toDesktopPixels(centreOf(*target)),
                     std::ref(done));
    const bool movedThere = waitUntil(
        [&] {
            settleAll();
            return done && model->link(moved) && model->link(moved)->panelId == b;
        },
        15000);
    hand.join();
    watcher.stop();
    ASSERT_TRUE(movedThere);
    // Half the tile in points, on a 2x desktop as on a 1x one.
    EXPECT_NEAR(picture.width(), tileSize.width() / 2, 1);
    EXPECT_NEAR(picture.height(), tileSize.height() / 2, 1);
    // Dropped on the tile with order index 1: placed after it.
    EXPECT_EQ(storedLinks(b), (QStringList{staying + "@1", moved + "@2"}));
    EXPECT_TRUE(storedLinks(a).isEmpty());
}

} // namespace
} // namespace vl::test
