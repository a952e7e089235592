/*
 * Draws the launcher in its different modes and checks that saving the pictures succeeds. SetUp
 * fills three panels with applications, folders, files and a web link, and hosted builds a
 * launcher view inside a bare host widget for the mode, size and query a test asks for. The tests
 * call hosted from the callback they give to saveScreenshots, so the theme and the model's mode
 * are set anew whenever a widget is built. Time moves where the code advances the clock, which
 * lets two tests stop an animation part of the way through.
 */
#include "LauncherWindowFixture.h"

#include "Launcher/Appearance/LauncherThemeManager.h"
#include "Launcher/Panels/SnapshotShelf.h"
#include "Launcher/Window/SearchFieldState.h"
#include "support/Screenshots.h"

#include <QVBoxLayout>

namespace vl::test {
namespace {

// The launcher's content with made-up panels, drawn in a light and a dark launcher background.
class LauncherScreenshots : public LauncherWindowFixture {
protected:
    // The base SetUp has to run first, because everything below is added through its model and
    // helpers.
    void SetUp() override {
        LauncherWindowFixture::SetUp();
        const qint64 work = addPanel("Work");
        const qint64 tools = addPanel("Tools");
        const qint64 reading = addPanel("Reading");
        for (const char* app : {"Quillon", "Tessel", "Brisa"}) {
            // The file name and Exec are the lower-cased name, while Name keeps its capital:
            // "Tessel" gives an entry called tessel with Exec=tessel.
            const QString entry =
                writeEntry(QString(app).toLower(), QByteArray("[Desktop Entry]\nType=Application\nName=") +
                                                       app + "\nExec=" + QByteArray(app).toLower() + "\n");
            model->insertApplicationLink(entry, work, 1);
            settleAll();
        }
        for (const char* name : {"Projects", "Invoices", "Photos"})
            model->addFolderLink(makeFolder(name), tools);
        for (const char* name : {"notes.txt", "plan.md"})
            model->addFileLink(makeFile(name), reading);
        model->addWebLink("https://example.org/news", "Morning News", reading, false, false, std::nullopt);
        // These four get no link in a panel. They are there to be found as installed applications,
        // hence the rescan after the model is loaded.
        for (const char* app : {"Calcula", "Mosaic", "Vintry", "Tamber"})
            writeEntry(QString(app).toLower(), QByteArray("[Desktop Entry]\nType=Application\nName=") + app +
                                                   "\nExec=" + QByteArray(app).toLower() + "\n");
        settleAll();
        loadModel();
        model->rescanApplications();
        settleAll();
        // The pictures show the launcher as it is used: the mark of a newly added link has run out.
        clock->advance(1);
        settleAll();
    }

    // The launcher background follows the palette being drawn: light or dark.
    static void themeForPalette() {
        // Lightness runs from 0 to 255, so a window colour of 40 picks the dark background and one
        // of 240 the light one.
        const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
        SettingsStore::shared().setValue("launcherBackgroundColor",
                                         dark ? "0.110000,0.110000,0.130000" : "0.950000,0.950000,0.970000");
        SettingsStore::shared().setValue("launcherBackgroundColorOpacity", 10.9);
        // Posted after both settings are written, so that whoever reacts to it reads the new
        // colour and opacity together.
        NotificationCenter::shared().post("LauncherThemeChanged");
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }

    // The theme and mode are set before the view is built. The caller owns the host, and the view
    // goes with it as its child. With no fixed size the view may grow to 1600x900 and the host
    // takes its size hint; a fixed size serves as both limit and final size.
    std::unique_ptr<QWidget> hosted(LauncherMode mode, const QSize& fixed = {}, const QString& query = {}) {
        themeForPalette();
        model->setLauncherMode(mode);
        auto host = std::make_unique<QWidget>();
        host->setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new LauncherView(*model, *store, host.get());
        view->setMaxSize(fixed.isValid() ? fixed : QSize(1600, 900));
        layout->addWidget(view);
        if (!query.isEmpty()) view->searchState().setText(query);
        settleAll();
        QCoreApplication::sendPostedEvents();
        // Sized after settling, because the size hint depends on the content and the query taken
        // in above.
        host->resize(fixed.isValid() ? fixed : view->sizeHint());
        return host;
    }
};

TEST_F(LauncherScreenshots, LauncherWithPanels) {
    EXPECT_TRUE(saveScreenshots("launcher-window", [&] { return hosted(LauncherMode::launcher); }));
}

TEST_F(LauncherScreenshots, SearchWithResults) {
    EXPECT_TRUE(saveScreenshots("launcher-search", [&] {
        return hosted(LauncherMode::search, {1280, 720}, "t");
    }));
}

TEST_F(LauncherScreenshots, SpaceViewWithSnapshots) {
    SnapshotShelf shelf(*store);
    win().useSpaces(&shelf.manager);
    shelf.add("Writing", 2, {"org.example.Editor", "org.example.Term", "org.example.Term"});
    shelf.add("Meetings", 1, {"org.example.Mail", "org.example.Calendar"});
    shelf.add("Evening reading", 1, {"org.example.Reader"});
    shelf.add("From an older version", 1, {}, 1);
    EXPECT_TRUE(saveScreenshots("launcher-space", [&] { return hosted(LauncherMode::space); }));
    EXPECT_TRUE(
        saveScreenshots("launcher-space-sorting", [&] { return hosted(LauncherMode::spaceSorting); }));
    // The shelf is a local of this test, so the window must let go of its manager before the shelf
    // is destroyed.
    win().useSpaces(nullptr);
}

TEST_F(LauncherScreenshots, ANewlyAddedLinkCarriesItsMark) {
    const qint64 fresh = addPanel("Fresh");
    // Unlike in SetUp, the clock is not advanced after adding, so the new link's mark has not run
    // out when the picture is drawn.
    model->addFolderLink(makeFolder("Just added"), fresh);
    settleAll();
    EXPECT_TRUE(saveScreenshots("launcher-newly-added", [&] { return hosted(LauncherMode::launcher); }));
}

TEST_F(LauncherScreenshots, PanelEditingWithAppsColumn) {
    EXPECT_TRUE(saveScreenshots("launcher-editing", [&] { return hosted(LauncherMode::settings); }));
}

// Half-way into panel editing: the apps column slides in, the add-panel button grows where the
// search button shrinks, and the panel headers' controls fade and grow.
TEST_F(LauncherScreenshots, PanelEditingHalfWayIn) {
    EXPECT_TRUE(saveScreenshots("launcher-editing-half-way", [&] {
        auto host = hosted(LauncherMode::launcher);
        // The switch happens on a view already built and settled in launcher mode, so there is a
        // transition to catch. Each call of the callback starts over from launcher mode.
        model->setLauncherMode(LauncherMode::settings);
        settleAll();
        QCoreApplication::sendPostedEvents();
        clock->advance(0.05);
        QCoreApplication::processEvents();
        // hosted sized the host for launcher mode; the layout's one item is the view, whose size
        // hint may differ now.
        host->resize(host->layout()->itemAt(0)->widget()->sizeHint());
        return host;
    }));
    clock->advance(1);
    settleAll();
}

// Half-way through the drop-in of the content when the launcher's data has finished loading.
TEST_F(LauncherScreenshots, ContentDroppingInHalfWay) {
    EXPECT_TRUE(saveScreenshots("launcher-drop-in-half-way", [&] {
        auto host = hosted(LauncherMode::launcher);
        model->loadData();
        settleAll();
        clock->advance(0.05);
        QCoreApplication::processEvents();
        return host;
    }));
    clock->advance(1);
    settleAll();
}

} // namespace
} // namespace vl::test
