// Draws a panel column with fixture links in every tile look, and the apps column of panel
// editing, in a light and a dark launcher theme, to <build>/screenshots.
#include "PanelsFixture.h"

#include "Base/NotificationCenter.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Panels/AppsPanelView.h"
#include "Launcher/Panels/MainPanelView.h"
#include "Store/DatabaseManager.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QBuffer>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace vl;
using namespace vl::test;

namespace {

// Fills one panel and its sub-panel with app, folder, file and web links, then returns to launcher
// mode with the marks run out, so a test starts from a column at rest. The tests draw through
// builder functions handed to saveScreenshots, which make a new page on each call.
class PanelScreenshots : public PanelsFixture {
protected:
    void SetUp() override {
        PanelsFixture::SetUp();
        panel = addPanel("Daily work");
        const qint64 sub = store->addSubPanel("Reading", panel);
        store->loadPanels();
        settleAll();

        // The file names match the Icon keys of the entries below, which is how draw and notes
        // find their pictures. Mail shares the notes picture, and no picture is written here for
        // calc.
        writeImage(dataDir() + "/icons/hicolor/48x48/apps/draw.png", {48, 48}, QColor(230, 120, 40));
        writeImage(dataDir() + "/icons/hicolor/48x48/apps/notes.png", {48, 48}, QColor(60, 140, 220));
        draw = writeEntry("org.example.Draw",
                          "[Desktop Entry]\nType=Application\nName=Draw\nIcon=draw\nExec=draw\n");
        notes = writeEntry(
            "org.example.Notes",
            "[Desktop Entry]\nType=Application\nName=Notes and sketches\nIcon=notes\nExec=notes\n");
        writeEntry("org.example.Calc",
                   "[Desktop Entry]\nType=Application\nName=Calculator\nIcon=calc\nExec=calc\n");
        writeEntry("org.example.Mail",
                   "[Desktop Entry]\nType=Application\nName=Mail\nIcon=notes\nExec=mail\n");
        model->setLauncherMode(LauncherMode::settings);
        // Wait until the apps list is complete and holds draw, because moveLink below works on
        // that link.
        waitUntil([&] {
            settleAll();
            return model->updateAppsListCompleted() && model->link(draw);
        });
        // Draw now sits in the panel; Notes is left out of it and is drawn later only as a single
        // tile.
        model->moveLink(draw, panel, 0, true);
        folder = makeFolder("Projects");
        model->addFolderLink(folder, panel);
        file = makeFile("Quarterly report of the northern region.txt");
        model->addFileLink(file, panel);
        // The web link's icon is encoded to PNG bytes in memory, so the picture needs no download.
        QImage png(32, 32, QImage::Format_ARGB32);
        png.fill(QColor(40, 170, 90));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
        model->addWebLink("https://example.org/news", "News", sub, false, false, bytes);
        model->addFolderLink(makeFolder("Books"), sub);
        // The links arrive in the model some time after the add calls. The folder must be there
        // before its shortcut is set.
        waitUntil([&] {
            settleAll();
            return model->link(folder) && model->link(file) && model->link("https://example.org/news");
        });
        model->updateLinkShortcut(folder, std::nullopt, quint16(40), kControlFlag | kOptionFlag,
                                  LinkType::folder);
        model->setLauncherMode(LauncherMode::launcher);
        clock->advance(120); // the newly-added marks fade
        settleViews();
    }

    // The launcher theme that goes with the current palette.
    static LauncherTheme themeForPalette() {
        // Lightness runs from 0 to 255, so 128 splits dark from light. The palette is read on each
        // call, which is why the builders ask for the theme inside their lambdas.
        const bool dark = QApplication::palette().window().color().lightness() < 128;
        LauncherTheme theme;
        theme.panelWidth = 240;
        theme.backgroundColor = dark ? QColor(28, 28, 32) : QColor(236, 236, 240);
        theme.linkTextColor = theme.panelTextColor = dark ? Qt::white : Qt::black;
        theme.linkBackgroundColor = theme.panelBackgroundColor = dark ? Qt::white : Qt::black;
        theme.linkBackgroundOpacity = 0.2;
        theme.panelBackgroundOpacity = 0.1;
        theme.linkIconSize = 48;
        return theme;
    }

    // Sets the theme before any view is built for the page, so the views start with it. The page
    // paints the launcher's background colour itself, as the panel and tile fills are translucent
    // and need it behind them. The caller owns the page.
    std::unique_ptr<QWidget> sheet(const LauncherTheme& theme) {
        env->setTheme(theme);
        auto page = std::make_unique<QWidget>();
        QPalette palette = page->palette();
        palette.setColor(QPalette::Window, theme.backgroundColor);
        page->setPalette(palette);
        page->setAutoFillBackground(true);
        return page;
    }

    PanelTable panelRow() const {
        for (const PanelTable& row : store->panels())
            if (row.id == panel) return row;
        // An id that is not in the store gives a default row.
        return {};
    }

    qint64 panel = 0;
    QString draw, notes, folder, file;
};

} // namespace

TEST_F(PanelScreenshots, PanelColumnInEveryTileLook) {
    // The size is stored before the notification goes out, so a listener that reads it back finds
    // 48. It agrees with linkIconSize in the theme and with the 48-pixel pictures.
    SettingsStore::shared().setValue("launcherLinkIconSize", 48);
    NotificationCenter::shared().post("LauncherThemeChanged");
    const bool saved = saveScreenshots("launcher-panel-column", [&]() -> std::unique_ptr<QWidget> {
        model->setLauncherMode(LauncherMode::launcher);
        model->markLinkNewlyAdded(file); // in the column too, from its first frame
        auto page = sheet(themeForPalette());
        // The layout belongs to the page and makes the page the parent of the widgets added to it,
        // so the bare new calls here are freed along with the page.
        auto* row = new QHBoxLayout(page.get());
        row->setContentsMargins(20, 20, 20, 20);
        row->setSpacing(20);
        row->addWidget(new MainPanelView(*env, panelRow()), 0, Qt::AlignTop);

        // The same links in the tile's looks: plain, hovered, selected, newly added, hidden, mini.
        auto* looks = new QVBoxLayout();
        looks->setSpacing(6);
        auto add = [&](const QString& path, LinkButton::Options options) {
            auto* tile = new LinkButton(*env, record(path), options);
            // The same width as the theme's panel, so these tiles compare directly with those in
            // the column.
            tile->setFixedWidth(240);
            looks->addWidget(tile);
            return tile;
        };
        add(draw, LinkButton::Options::panelTile());
        LinkButton* hovered = add(notes, LinkButton::Options::searchResult(false));
        // Hover is faked by sending the enter event straight to the tile, so the picture does not
        // depend on where the pointer is. sendEvent returns after delivery, so the event can live
        // on the stack.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(hovered, &enter);
        add(folder, LinkButton::Options::searchResult(true));
        // Marked again just before the tile is built: a tile made while its link is marked shows
        // the full border at once, with no fade to wait for.
        model->markLinkNewlyAdded(file);
        add(file, LinkButton::Options::panelTile());
        // Only this copy is made invisible. The model's link keeps its state, so the column beside
        // it is not affected.
        LinkData hidden = record("https://example.org/news");
        hidden.isVisible = false;
        looks->addWidget(new LinkButton(*env, hidden, LinkButton::Options::panelTile()));
        add(draw, LinkButton::Options::appsTile());
        // Takes up the height left over, which keeps the tiles together at the top.
        looks->addStretch(1);
        row->addLayout(looks);
        page->resize(600, 720);
        settleViews();
        return page;
    });
    EXPECT_TRUE(saved);
}

// A drag has just come over the panel's header in panel editing: the dashed outline is half-way
// through its 0.2 s ease in.
TEST_F(PanelScreenshots, DragOutlineHalfWayIn) {
    SettingsStore::shared().setValue("launcherLinkIconSize", 48);
    NotificationCenter::shared().post("LauncherThemeChanged");
    const bool saved =
        saveScreenshots("launcher-panel-drag-outline-half-way", [&]() -> std::unique_ptr<QWidget> {
            model->setLauncherMode(LauncherMode::settings);
            LauncherTheme theme = themeForPalette();
            theme.panelBackgroundOpacity = 0.3; // the outline at twice that, as a hovered panel has it
            auto page = sheet(theme);
            auto* row = new QHBoxLayout(page.get());
            row->setContentsMargins(20, 20, 20, 20);
            auto* column = new MainPanelView(*env, panelRow());
            row->addWidget(column, 0, Qt::AlignTop);
            // Let the column come to rest before the hover starts, so that the ease in is the only
            // motion in the picture.
            settleViews();
            column->setDragHovered(true);
            // 0.1 s of 0.2 s puts the ease near its middle, so the outline is drawn at about half
            // of its full 0.6.
            clock->advance(0.1);
            settleViews();
            // The 40 is the top and bottom margins of 20 each.
            page->resize(300, column->sizeHint().height() + 40);
            return page;
        });
    EXPECT_TRUE(saved);
    // Leave panel editing and let the remaining motion run out before the fixture is torn down.
    model->setLauncherMode(LauncherMode::launcher);
    clock->advance(1);
    settleViews();
}

TEST_F(PanelScreenshots, AppsColumnBesideAPanelInPanelEditing) {
    SettingsStore::shared().setValue("launcherLinkIconSize", 48);
    NotificationCenter::shared().post("LauncherThemeChanged");
    const bool saved = saveScreenshots("launcher-apps-column", [&]() -> std::unique_ptr<QWidget> {
        model->setLauncherMode(LauncherMode::settings);
        // The column is built only after the apps list is complete, so the picture does not catch
        // it half filled.
        waitUntil([&] {
            settleAll();
            return model->updateAppsListCompleted();
        });
        auto page = sheet(themeForPalette());
        auto* row = new QHBoxLayout(page.get());
        row->setContentsMargins(20, 20, 20, 20);
        row->setSpacing(16);
        row->addWidget(new AppsPanelView(*env, 420), 0, Qt::AlignTop);
        row->addWidget(new MainPanelView(*env, panelRow()), 0, Qt::AlignTop);
        row->addStretch(1);
        // 460 is the 420 given to the apps column plus the two margins of 20.
        page->resize(560, 460);
        settleViews();
        return page;
    });
    EXPECT_TRUE(saved);
}
