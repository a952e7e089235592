/*
 * Tests what a drop on a tile, a panel, a sub-panel or the Apps column does to the links and
 * panels in the model and the store. Many tests hand a droptargets function a DropInput, which
 * holds either a payload text or paths already looked at. The others go through
 * makeLauncherDropHandler or PanelDropForwarder, where files from outside are first looked at on a
 * worker. Results that arrive later are read after settleAll or waitForDropLooks. Links are mostly
 * compared as "path@order index".
 */
#include "EditingFixture.h"

#include "Launcher/Data/BlockingWork.h"

#include "Launcher/Panels/LauncherDragPayload.h"
#include "Launcher/Panels/LauncherDropHandler.h"
#include "Launcher/Panels/PanelDropForwarder.h"
#include "Launcher/Panels/PanelEditing.h"
#include "Launcher/Panels/PanelEnvironment.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QThreadPool>
#include <QUrl>

namespace vl::test {
namespace {

using namespace droptargets;

class DropTargets : public EditingFixture {
protected:
    // An own drag has a text and an empty file list; files() below has no text, so an input takes
    // one route or the other.
    DropInput payload(const QString& text) { return {text, {}}; }
    // Dropped paths as the handler's worker hands them on.
    DropInput files(const QStringList& paths) { return {std::nullopt, lookAtDroppedPaths(paths)}; }
    // Counts in the database itself, so a row under an id that belongs to no panel is found too.
    // It settles first, or a write still on its way would be missed.
    int rowsWithPanel(qint64 panelId) {
        settleAll();
        return int(storeFixture.raw().number(
            ("SELECT COUNT(*) FROM links WHERE panel_id = " + QByteArray::number(panelId)).constData()));
    }
};

TEST_F(DropTargets, TileDropsReorderInsideAPanelAndPlaceAfterTheTileFromAnother) {
    const qint64 a = addPanel("A");
    const qint64 b = addPanel("B");
    const QString one = placeFolder("one", a, 1);
    const QString two = placeFolder("two", a, 2);
    const QString three = placeFolder("three", a, 3);
    const QString other = placeFolder("other", b, 1);
    loadModel();

    // "three" dropped on the first tile of its own panel.
    EXPECT_TRUE(dropOnLinkTile(services(), {a, 0, 1, one}, payload(dragpayload::appDragPayload(a, three))));
    // The order indexes start from 0 after a reorder: "three" goes from 3 to 0, while "one" and
    // "two" come out at 1 and 2, the values they had.
    EXPECT_EQ(modelLinks(a), (QStringList{three + "@0", one + "@1", two + "@2"}));
    EXPECT_EQ(storedLinks(a), modelLinks(a));

    // "other" from panel B dropped on the tile "one" (order index 1): it goes after it.
    EXPECT_TRUE(dropOnLinkTile(services(), {a, 1, 1, one}, payload(dragpayload::appDragPayload(b, other))));
    // The newcomer takes the index after the target, 1 + 1 = 2, and "two" makes room by going from
    // 2 to 3.
    EXPECT_EQ(modelLinks(a), (QStringList{three + "@0", one + "@1", other + "@2", two + "@3"}));
    EXPECT_EQ(storedLinks(a), modelLinks(a));
    // The link was moved and not copied, so its old panel has no row left.
    EXPECT_TRUE(storedLinks(b).isEmpty());
    EXPECT_GE(layoutUpdates, 1);
}

TEST_F(DropTargets, SeveralFilesOnOneTileGetConsecutiveIndexesInStoreAndModel) {
    const qint64 panel = addPanel("P");
    const QString four = placeFolder("four", panel, 4);
    const QString five = placeFolder("five", panel, 5);
    const QString six = placeFolder("six", panel, 6);
    loadModel();
    const QString folder = makeFolder("dropped folder");
    // The colon in the name shows that a dropped path is not split as a payload text is.
    const QString file = makeFile("notes:1.txt");

    EXPECT_TRUE(dropOnLinkTile(services(), {panel, 0, 4, four}, files({folder, file})));
    // The target has index 4, so the two dropped paths get 5 and 6. The tiles behind it shift by
    // two, the number of paths dropped: "five" from 5 to 7 and "six" from 6 to 8.
    const QStringList expected{four + "@4", folder + "@5", file + "@6", five + "@7", six + "@8"};
    EXPECT_EQ(storedLinks(panel), expected);
    EXPECT_EQ(modelLinks(panel), expected);
    EXPECT_EQ(record(folder).linkType, LinkType::folder);
    EXPECT_EQ(record(file).linkType, LinkType::file);
    EXPECT_GT(record(file).id, 0);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(DropTargets, TheAppsColumnTakesApplicationsOnlyAndKeepsNoRowsOfItsOwn) {
    const qint64 panel = addPanel("P");
    const QString app = writeEntry("editor", "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\n");
    store->insertAppLink(app, panel, 1);
    const QString folder = placeFolder("docs", panel, 2);
    // The inserts have to be through before the model loads, or the application would not be there
    // to drag.
    settle(*store);
    loadModel();

    // The column and a tile in it, which is the target with panel id -1, both refuse a folder, and
    // the folder stays in its panel.
    EXPECT_FALSE(dropOnAppsColumn(services(), payload(dragpayload::appDragPayload(panel, folder))));
    EXPECT_FALSE(
        dropOnLinkTile(services(), {-1, 0, 0, {}}, payload(dragpayload::appDragPayload(panel, folder))));
    EXPECT_EQ(record(folder).panelId, panel);

    EXPECT_TRUE(dropOnLinkTile(services(), {-1, 0, 0, {}}, payload(dragpayload::appDragPayload(panel, app))));
    settleAll();
    // The record names the Apps panel, yet the links table has no row under -1 and the old panel's
    // row is gone. The folder left behind keeps index 2; the gap before it is not closed.
    EXPECT_EQ(record(app).panelId, DataManager::APPS_PANEL_ID);
    EXPECT_EQ(rowsWithPanel(-1), 0);
    EXPECT_EQ(storedLinks(panel), (QStringList{folder + "@2"}));
}

TEST_F(DropTargets, FilesDroppedOnAnAppsTileOnlyMoveApplicationsBack) {
    const qint64 panel = addPanel("P");
    const QString app = writeEntry("viewer", "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer\n");
    store->insertAppLink(app, panel, 1);
    settle(*store);
    loadModel();
    const QString folder = makeFolder("loose");

    // The drop reports success although just one of its two paths was used: the application goes
    // back to the column, and the folder gets no link.
    EXPECT_TRUE(dropOnLinkTile(services(), {-1, 0, 0, {}}, files({folder, app})));
    settleAll();
    EXPECT_FALSE(model->link(folder).has_value());
    EXPECT_EQ(record(app).panelId, DataManager::APPS_PANEL_ID);
    EXPECT_EQ(rowsWithPanel(-1), 0);
    EXPECT_TRUE(storedLinks(panel).isEmpty());
}

TEST_F(DropTargets, MainPanelTakesLinksPanelsSubPanelsAndFiles) {
    const qint64 five = addPanel("Five");
    const qint64 six = addPanel("Six");
    const qint64 sub = store->addSubPanel("Sub", five);
    store->loadPanels();
    const QString link = placeFolder("link", five, 1);
    loadModel();

    // A link dropped on its own panel's free area stays; on another panel it goes to the end.
    EXPECT_TRUE(dropOnMainPanel(services(), five, payload(dragpayload::appDragPayload(five, link))));
    EXPECT_EQ(record(link).panelId, five);
    EXPECT_TRUE(dropOnMainPanel(services(), six, payload(dragpayload::appDragPayload(five, link))));
    settleAll();
    EXPECT_EQ(record(link).panelId, six);

    // A panel dropped on itself reaches the file part, which has nothing.
    EXPECT_FALSE(dropOnMainPanel(services(), five, payload(dragpayload::panelDragPayload(five))));
    // "Five" stood before "Six" and goes behind it, which makes "Six" the first main panel.
    EXPECT_TRUE(dropOnMainPanel(services(), six, payload(dragpayload::panelDragPayload(five))));
    settleAll();
    EXPECT_EQ(store->mainPanels().first().id, six);

    // The sub-panel changes its parent from "Five" to "Six".
    EXPECT_TRUE(dropOnMainPanel(services(), six, payload(dragpayload::subPanelDragPayload(sub))));
    settleAll();
    EXPECT_EQ(store->subPanels(six).size(), 1);

    const QString file = makeFile("report.pdf");
    // A folder named like a desktop entry: the kind follows what is on the disk and not the
    // suffix.
    const QString bundle = makeFolder("Tool.desktop");
    EXPECT_TRUE(dropOnMainPanel(services(), five, files({file, bundle})));
    settleAll();
    EXPECT_EQ(record(file).linkType, LinkType::file);
    EXPECT_EQ(record(bundle).linkType, LinkType::folder);
    // The link that "Five" had at the start went to "Six" above, so the file and the folder are
    // its only links.
    EXPECT_EQ(storedLinks(five).size(), 2);
}

TEST_F(DropTargets, SubPanelDroppedOnAnotherSubPanelGoesBelowIt) {
    const qint64 main = addPanel("Main");
    const qint64 first = store->addSubPanel("First", main);
    const qint64 second = store->addSubPanel("Second", main);
    const qint64 third = store->addSubPanel("Third", main);
    store->loadPanels();
    loadModel();

    // Dropped on itself, a sub-panel has no place to go and the drop is refused.
    EXPECT_FALSE(dropOnSubPanel(services(), first, payload(dragpayload::subPanelDragPayload(first))));
    EXPECT_TRUE(dropOnSubPanel(services(), first, payload(dragpayload::subPanelDragPayload(third))));
    settleAll();
    QList<qint64> order;
    for (const PanelTable& panel : store->subPanels(main))
        order << panel.id;
    // The moved one lands directly behind its target, which pushes "Second" to the end: first,
    // second, third becomes first, third, second.
    EXPECT_EQ(order, (QList<qint64>{first, third, second}));
}

TEST_F(DropTargets, ForeignTextLookingLikeAPayloadChangesNothing) {
    const qint64 a = addPanel("A");
    const qint64 b = addPanel("B");
    const QString link = placeFolder("link", a, 1);
    loadModel();
    DropSpot spot;
    spot.kind = DropSpot::Kind::mainPanelHeader;
    spot.panelId = b;
    auto handler = makeLauncherDropHandler(services(), spot);

    QMimeData foreign;
    // The text is the one that succeeds further down; here it is plain text without the marks of
    // an own drag.
    foreign.setText(dragpayload::appDragPayload(a, link));
    EXPECT_FALSE(handler->canAccept(foreign));
    EXPECT_FALSE(handler->perform(foreign));
    QMimeData web;
    // The path in this web address names an existing folder, so a handler that looked at the path
    // alone would take it.
    web.setUrls({QUrl("http://example.test" + link)});
    EXPECT_FALSE(handler->perform(web));
    // Settling first gives a wrong move the time to show before the panel is checked.
    settleAll();
    EXPECT_EQ(record(link).panelId, a);

    // The same text on the same handler now moves the link, so it was the wrapping that made the
    // difference.
    std::unique_ptr<QMimeData> own(dragpayload::makeMimeData(dragpayload::appDragPayload(a, link)));
    EXPECT_TRUE(handler->canAccept(*own));
    EXPECT_TRUE(handler->perform(*own));
    settleAll();
    EXPECT_EQ(record(link).panelId, b);
}

// Files from other programs through the handler of a spot: taken from the drag data alone,
// looked at on a worker, placed when the answer comes; missing ones are left out.
TEST_F(DropTargets, ExternalFilesThroughAHandlerAreLookedAtOnAWorkerThenPlaced) {
    // Dropped items by letter: f a file, d a folder, g a missing file, a a new application.
    struct Case {
        const char* label;
        DropSpot::Kind kind;
        bool acceptsFiles;
        QString dropped;
        QString placed; // in order after the link "first@1" already in the panel
    };
    const QList<Case> cases{
        {"a file on a tile", DropSpot::Kind::linkTile, true, "f", "f"},
        {"a missing file on a tile", DropSpot::Kind::linkTile, true, "g", ""},
        {"a missing file and a folder on a tile", DropSpot::Kind::linkTile, true, "gd", "d"},
        {"a new application on a tile", DropSpot::Kind::linkTile, true, "a", "a"},
        {"files on the free area", DropSpot::Kind::mainPanelHeader, true, "dgf", "df"},
        {"a missing file on the free area", DropSpot::Kind::mainPanelHeader, true, "g", ""},
        {"a spot that takes no files", DropSpot::Kind::linkTile, false, "f", ""},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        const QString n = QString::number(i);
        // New names and a new panel for each case keep links placed by an earlier one from
        // changing the result of a later one.
        const QHash<QChar, QString> paths{
            {'f', makeFile("dropped " + n + ".txt")},
            {'d', makeFolder("dropped folder " + n)},
            {'g', dir.filePath("files/gone " + n + ".txt")},
            {'a', writeEntry("maker" + n, "[Desktop Entry]\nType=Application\nName=Maker\nExec=maker\n")},
        };
        const qint64 panel = addPanel("P" + n);
        QStringList expected{placeFolder("first " + n, panel, 1) + "@1"};
        // The list already holds "first@1", so the first placed item gets 1 + 1 = 2 and the next
        // one 3. For "dgf" the folder gets 2 and the file 3: the missing file between them leaves
        // no gap.
        for (const QChar item : c.placed)
            expected << paths[item] + "@" + QString::number(expected.size() + 1);
        loadModel();
        notices.clear();
        DropSpot spot;
        spot.kind = c.kind;
        spot.panelId = panel;
        spot.acceptsFiles = c.acceptsFiles;
        spot.targetIndex = 0;
        spot.targetOrderIndex = 1;
        auto handler = makeLauncherDropHandler(services(), spot);
        QMimeData data;
        QList<QUrl> urls;
        for (const QChar item : c.dropped)
            urls << QUrl::fromLocalFile(paths[item]);
        data.setUrls(urls);
        // Read after the files were made, so that the comparison below covers the drop alone.
        const int onMainBefore = blockingwork::countOnMainThread();
        // A missing file is accepted while it hovers, since whether it exists is found out after
        // the drop.
        EXPECT_EQ(handler->canAccept(data), c.acceptsFiles);
        if (c.acceptsFiles) {
            EXPECT_TRUE(handler->perform(data));
            // The worker's answer comes when the handler is gone, so placing the files must not
            // depend on it.
            handler.reset(); // ends with the drop, as the forwarder's does
            for (const QChar item : c.dropped)
                EXPECT_FALSE(model->link(paths[item]).has_value()) << "placed before the worker answered";
            waitForDropLooks();
        }
        EXPECT_EQ(storedLinks(panel), expected);
        EXPECT_EQ(modelLinks(panel), expected);
        EXPECT_EQ(blockingwork::countOnMainThread(), onMainBefore)
            << "a file looked at on the interface thread";
        if (c.placed.contains('a')) {
            // The link is named by the entry's Name key and not by its file name, which is
            // "maker3" in this case.
            EXPECT_EQ(record(paths['a']).name, "Maker");
        }
        if (c.placed.contains('d')) {
            EXPECT_EQ(record(paths['d']).linkType, LinkType::folder);
        }
        // Files that have gone missing are left out without a message to the user.
        EXPECT_TRUE(notices.isEmpty()) << notices.join(" | ").toStdString();
    }
}

// What another program is told of its drop on a panel: its files were linked (or copied), never
// moved, so a source that deletes what was moved (an item view, a text field) keeps them; one
// that offers only a move is refused.
TEST_F(DropTargets, AnotherProgramsFilesAreTakenAsALinkOrACopyNeverAsAMove) {
    const struct {
        const char* label;
        Qt::DropActions offered;
        Qt::DropAction told; // IgnoreAction: refused
    } cases[] = {
        {"every action offered", Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::LinkAction},
        {"a copy or a move", Qt::CopyAction | Qt::MoveAction, Qt::CopyAction},
        {"a move only", Qt::MoveAction, Qt::IgnoreAction},
    };
    PanelEnvironment env(*model, *store, LauncherTheme{});
    // The editing part is installed in the environment before a forwarder is made from it.
    PanelEditing::install(env);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qint64 panel = addPanel(c.label);
        const QString file = makeFile(QString(c.label) + ".txt");
        loadModel();
        // A new forwarder for each case carries over no state from the drag before.
        PanelDropForwarder forwarder(env);
        DropSpot spot;
        spot.kind = DropSpot::Kind::mainPanelHeader;
        spot.panelId = panel;
        spot.acceptsFiles = true;
        forwarder.setSpot(spot);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        const bool taken = c.told != Qt::IgnoreAction;

        // The events come in the order Qt sends them: enter, move, drop. Each has its own accepted
        // flag and action, so the answer must be given again for all three.
        QDragEnterEvent enter(QPoint(4, 4), c.offered, &data, Qt::LeftButton, Qt::NoModifier);
        forwarder.dragEnter(&enter);
        EXPECT_EQ(enter.isAccepted(), taken);
        QDragMoveEvent move(QPoint(6, 6), c.offered, &data, Qt::LeftButton, Qt::NoModifier);
        forwarder.dragMove(&move);
        EXPECT_EQ(move.isAccepted(), taken);
        QDropEvent drop(QPointF(6, 6), c.offered, &data, Qt::LeftButton, Qt::NoModifier);
        forwarder.drop(&drop);
        EXPECT_EQ(drop.isAccepted(), taken);
        // For a refused drop only the flags are checked, since the action of an event that was not
        // accepted tells the source nothing.
        if (taken) {
            EXPECT_EQ(enter.dropAction(), c.told);
            EXPECT_EQ(move.dropAction(), c.told);
            EXPECT_EQ(drop.dropAction(), c.told);
        }
        waitForDropLooks();
        settleAll();
        EXPECT_EQ(model->link(file).has_value(), taken);
        // The source file has to be in its place whatever the answer was, as the launcher stores a
        // link to it and does not take it away.
        EXPECT_TRUE(QFileInfo::exists(file));
    }
}

TEST_F(DropTargets, FileDropsOnOneTileArePlacedInTheOrderTheyWereMade) {
    const qint64 panel = addPanel("P");
    const QString a = placeFolder("a", panel, 1);
    const QString b = placeFolder("b", panel, 2);
    loadModel();
    DropSpot spot;
    spot.kind = DropSpot::Kind::linkTile;
    spot.panelId = panel;
    // Both drops are made with the same spot, whose order index stays 1 although the first drop
    // changes what follows the tile.
    spot.targetOrderIndex = 1;
    spot.targetPath = a;
    // The first drop brings many files, so its look takes longer than the second's.
    QStringList many;
    for (int i = 0; i < 300; ++i)
        many << makeFile(QString("many %1.txt").arg(i, 3, 10, QChar('0')));
    const QString last = makeFile("last.txt");
    // Nothing waits between the two drops, so the look at the single file may be done while that
    // at the 300 is still running.
    for (const QStringList& dropped : {many, QStringList{last}}) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : dropped)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        EXPECT_TRUE(makeLauncherDropHandler(services(), spot)->perform(data));
    }
    waitForDropLooks();
    // Each drop goes right after the tile: the later one ends up first.
    QStringList expected{a, last};
    // The first drop gives a, many, b and the second puts "last" right behind a. Placed in the
    // order in which the looks finished, the result could be a, last-placed many, last, b, which
    // this comparison would catch.
    expected << many << b;
    settleAll();
    QStringList shown;
    for (const LinkData& link : model->linksInPanel(panel))
        shown << link.path;
    EXPECT_EQ(shown, expected);
    QStringList stored;
    // Cutting at "@" leaves the path, because this test is about the order and not about the index
    // values.
    for (const QString& row : storedLinks(panel))
        stored << row.section('@', 0, 0);
    EXPECT_EQ(stored, expected);
}

} // namespace
} // namespace vl::test
