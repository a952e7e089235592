/*
 * Exercises the launcher's panel columns, tile lists, headers and applications column as real
 * widgets fed by a model and a store. A test changes data through `model` or `store`, lets the
 * views settle, then reads the widgets' state back. Rows edited in the store are reloaded with
 * loadPanels() before a column is expected to show them, and columns are built from the row that
 * panelRow() finds in that loaded list. Drags are simulated by sending Qt drag events straight to
 * a widget, and in several tests the makeDropHandler hook is replaced to record what reaches it.
 */
#include "PanelsFixture.h"

#include "Launcher/Data/DataManager.h"
#include "Launcher/Panels/AppsPanelView.h"
#include "Launcher/Panels/AppsTileList.h"
#include "Launcher/Panels/LauncherDragPayload.h"
#include "Launcher/Panels/LinkButton.h"
#include "Launcher/Panels/MainPanelView.h"
#include "Launcher/Panels/PanelHeader.h"
#include "Launcher/Panels/PanelLinkList.h"
#include "Launcher/Panels/PanelSymbolButton.h"
#include "Launcher/Panels/PanelWidgetOrder.h"
#include "Launcher/Panels/SubPanelView.h"
#include "Store/DatabaseManager.h"

#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>

using namespace vl;
using namespace vl::test;

namespace {

class PanelViewsTest : public PanelsFixture {
protected:
    void SetUp() override {
        // The base fixture goes first: addPanel() is inherited from it, as are the model and the
        // store that the tests use.
        PanelsFixture::SetUp();
        panel = addPanel("Work");
    }

    // Makes a folder, links it into the panel and waits until the model holds the link with a
    // positive id. The returned path is the key by which the tests look the link up later. A
    // timeout is a non-fatal failure, so the path comes back even then.
    QString addFolder(qint64 panelId, const QString& name) {
        const QString path = makeFolder(name);
        model->addFolderLink(path, panelId);
        EXPECT_TRUE(waitUntil([&] {
            settleAll();
            // The first lookup guards the second, since the link may not be in the model yet while
            // this is polled.
            return model->link(path) && model->link(path)->id > 0;
        }));
        return path;
    }

    // Panel editing, after its scan of the installed applications has finished.
    void enterEditing() {
        model->setLauncherMode(LauncherMode::settings);
        EXPECT_TRUE(waitUntil([&] {
            settleViews();
            return model->updateAppsListCompleted();
        }));
    }

    // Reloads the panels after the insert, so that existing columns and panelRow() see the new
    // sub-panel by the time its id is returned.
    qint64 addSub(const QString& name, qint64 parent) {
        const qint64 id = store->addSubPanel(name, parent);
        store->loadPanels();
        settleViews();
        return id;
    }

    // Keeps the order of the tiles, so comparing the result with a list checks the order as well
    // as which links are shown.
    static QStringList tilePaths(const PanelLinkList& list) {
        QStringList paths;
        for (LinkButton* tile : list.tiles())
            paths << tile->link().path;
        return paths;
    }

    // Searches the panels as last loaded, so a change written to the store shows here only after
    // loadPanels(). An unknown id gives a default-constructed row instead of a failure.
    PanelTable panelRow(qint64 id) const {
        for (const PanelTable& row : store->panels())
            if (row.id == id) return row;
        return {};
    }

    // Id of the "Work" panel, set in SetUp() before each test body runs.
    qint64 panel = 0;
};

} // namespace

TEST_F(PanelViewsTest, HiddenLinksAndSubPanelsShowOnlyInPanelEditing) {
    const QString shown = addFolder(panel, "Shown");
    const QString hidden = addFolder(panel, "Hidden");
    model->updateLinkVisibility(hidden, false);
    const qint64 visibleSub = addSub("Visible sub", panel);
    const qint64 hiddenSub = addSub("Hidden sub", panel);
    store->updatePanelVisibility(hiddenSub, false);
    store->loadPanels();
    settleViews();

    // This one column lives through both mode changes below, so the checks cover updates to an
    // existing column and not just its construction.
    MainPanelView column(*env, panelRow(panel));
    settleViews();
    EXPECT_EQ(tilePaths(*column.links()), QStringList({shown}));
    ASSERT_EQ(column.subPanelViews().size(), 1);
    EXPECT_EQ(column.subPanelViews().first()->subPanel().id, visibleSub);
    EXPECT_LT(column.layout()->indexOf(column.links()),
              column.layout()->indexOf(column.subPanelViews().first()))
        << "sub-panels come below the panel's own links";
    EXPECT_TRUE(column.header()->testAttribute(Qt::WA_TransparentForMouseEvents))
        << "outside panel editing clicks and drops pass through the header";
    EXPECT_TRUE(column.header()->menuButton()->isHidden());

    enterEditing();
    EXPECT_EQ(tilePaths(*column.links()), QStringList({shown, hidden}));
    ASSERT_EQ(column.subPanelViews().size(), 2);
    // Sub-panels come in the order they were added: index 0 is the visible one, index 1 the hidden
    // one, which appears in panel editing with a dimmed title.
    EXPECT_TRUE(column.subPanelViews().at(1)->header()->isTitleDimmed());
    EXPECT_FALSE(column.subPanelViews().at(0)->header()->isTitleDimmed());
    EXPECT_FALSE(column.header()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(column.header()->menuButton()->isHidden());
    EXPECT_FALSE(column.header()->addSubPanelButton()->isHidden());
    EXPECT_EQ(column.subPanelViews().at(0)->header()->addSubPanelButton(), nullptr)
        << "a sub-panel has no add-sub-panel button";
    // The payload is a prefix and the row's id: a panel with id 7 gives "PANEL:7". The different
    // prefix tells a sub-panel's drag from a main panel's.
    EXPECT_EQ(column.header()->dragPayload(), "PANEL:" + QString::number(panel));
    EXPECT_EQ(column.subPanelViews().at(0)->header()->dragPayload(),
              "SUBPANEL:" + QString::number(visibleSub));

    // A tile's drop position counts the hidden links before it.
    EXPECT_EQ(column.links()->tiles().at(1)->link().path, hidden);

    // Leaving panel editing must take the hidden link and the hidden sub-panel out of the same
    // column again.
    model->setLauncherMode(LauncherMode::launcher);
    settleViews();
    EXPECT_EQ(tilePaths(*column.links()), QStringList({shown}));
    EXPECT_EQ(column.subPanelViews().size(), 1);
}

TEST_F(PanelViewsTest, EmptyPanelsShowTheHintInEveryModeAllHiddenOnesNothing) {
    MainPanelView empty(*env, panelRow(panel));
    settleViews();
    EXPECT_TRUE(empty.links()->showsHint());
    enterEditing();
    EXPECT_TRUE(empty.links()->showsHint());
    // Back to launcher mode before the second half: in panel editing the hidden link would have a
    // tile, and the list would not be empty.
    model->setLauncherMode(LauncherMode::launcher);
    settleViews();

    const qint64 other = addPanel("Other");
    const QString only = addFolder(other, "Only");
    model->updateLinkVisibility(only, false);
    settleViews();
    MainPanelView allHidden(*env, panelRow(other));
    settleViews();
    // A panel whose links are all hidden is not an empty panel, so it has neither tiles nor the
    // hint.
    EXPECT_FALSE(allHidden.links()->showsHint());
    EXPECT_TRUE(allHidden.links()->tiles().isEmpty());
    EXPECT_GE(allHidden.reportedHeight(), 50) << "a column is at least 50 points tall";
}

TEST_F(PanelViewsTest, ColumnWidthFollowsTheStoreAndHeightIsReported) {
    MainPanelView column(*env, panelRow(panel));
    settleViews();
    // 230 is the width of a column whose panel has been given no width of its own.
    EXPECT_EQ(column.width(), 230);
    QList<int> heights;
    QObject::connect(&column, &MainPanelView::reportedHeightChanged, [&](int height) { heights << height; });
    const int before = column.reportedHeight();

    store->updatePanelWidth(panel, 300.0);
    store->loadPanels();
    settleViews();
    EXPECT_EQ(column.width(), 300);

    for (const char* name : {"A", "B", "C"})
        addFolder(panel, name);
    settleViews();
    EXPECT_EQ(column.links()->tiles().size(), 3);
    EXPECT_GT(column.reportedHeight(), before);
    EXPECT_FALSE(heights.isEmpty());
    // The last signalled height must equal the current one, so that a listener following only the
    // signal ends up with the right value.
    EXPECT_EQ(heights.last(), column.reportedHeight());

    // The header shows a renamed panel once the store republishes.
    store->updatePanelName(panel, "<i>Renamed</i>");
    store->loadPanels();
    settleViews();
    // The markup characters are part of the name and must reach the header unchanged.
    EXPECT_EQ(column.header()->panel().name, "<i>Renamed</i>");
}

// A name pasted with line breaks or tabs is stored as typed; the header draws it on its one line
// as the name field shows it, not its first line alone.
TEST_F(PanelViewsTest, AHeaderDrawsANameWithBreaksOnOneLine) {
    // Renders a name in a header of its own, sized from that header's size hint. Two images are
    // equal only if their sizes and their pixels both match, so a break that made the header
    // taller or its text wider fails the comparison too.
    const auto drawn = [&](const QString& name) {
        PanelTable table;
        table.id = panel;
        table.name = name;
        PanelHeader header(*env, table);
        header.resize(header.sizeHint().width() + 40, header.sizeHint().height());
        return header.grab().toImage();
    };
    // The two spaces after "one" are deliberate, because each break character becomes one space.
    // In the first name "\r\n" gives two, and the tab and "\n" one each. In the second, U+2028 and
    // the space after it give two, and U+2029 gives one.
    const QImage oneLine = drawn(QStringLiteral("line one  line two three"));
    for (const QString& name : {QStringLiteral("line one\r\nline\ttwo\nthree"),
                                QStringLiteral("line one\u2028 line two\u2029three")}) {
        EXPECT_TRUE(drawn(name) == oneLine) << name.toStdString();
    }
}

// The launcher's row stands a placeholder of this size in for a column it has not built: the
// size must be the one the column is built to, or the row's height and scroll range jump.
TEST_F(PanelViewsTest, AColumnIsMeasuredUnbuiltAtTheSizeItIsBuiltTo) {
    const QString longName = addFolder(panel, "Quarterly reports of the northern region 2026 final");
    addFolder(panel, "Short");
    const QString hidden = addFolder(panel, "Hidden one");
    model->updateLinkVisibility(hidden, false);
    // The long-named link also gets a shortcut, so the measurement has to allow for a tile that
    // carries one.
    model->updateLinkShortcut(longName, std::nullopt, quint16(40), kControlFlag | kShiftFlag,
                              LinkType::folder);
    const qint64 wide = addPanel("Wide");
    addFolder(wide, "In a wide panel");
    store->updatePanelWidth(wide, 300.0);
    const qint64 empty = addPanel("Empty");
    const qint64 allHidden = addPanel("All hidden");
    model->updateLinkVisibility(addFolder(allHidden, "Gone"), false);
    store->loadPanels();
    settleViews();

    // Compares, for each of the four panels, the size measured beforehand with the size hint of a
    // column then really built. The ASSERT guards the dereference of the optional; on failure it
    // leaves only this lambda, so the later calls still run. The trace names the state and the
    // panel that failed.
    const auto expectBuiltSize = [&](const char* when) {
        for (const qint64 id : {panel, wide, empty, allHidden}) {
            SCOPED_TRACE(std::string(when) + ", panel " + std::to_string(id));
            const auto measured = MainPanelView::measuredSize(*env, id);
            MainPanelView column(*env, panelRow(id));
            settleViews();
            ASSERT_TRUE(measured);
            EXPECT_EQ(*measured, column.sizeHint());
        }
    };
    expectBuiltSize("names wrapped");
    env->setMultiLineNames(false);
    expectBuiltSize("names on one line");
    // Wrapped names are switched on again so that the panel editing pass differs from the first
    // one by its mode alone.
    env->setMultiLineNames(true);
    // Hidden links take up room in this mode: "All hidden" now has one tile to measure, where it
    // had none before.
    enterEditing();
    expectBuiltSize("panel editing, hidden links shown");
    model->setLauncherMode(LauncherMode::launcher);
    settleViews();

    // Sub-panels are measured only as they are built.
    addSub("Sub", panel);
    // With a sub-panel present there is no measured size at all, so a caller has to handle the
    // empty optional. The other panels are unaffected.
    EXPECT_FALSE(MainPanelView::measuredSize(*env, panel));
    EXPECT_TRUE(MainPanelView::measuredSize(*env, wide));
}

// A width written into the table by hand (or by a damaged file) is held to what the width
// dialog offers; an enormous one once made the column and its links vanish.
TEST_F(PanelViewsTest, ADamagedStoredWidthIsHeldToTheDialogsRange) {
    struct Case {
        const char* stored;
        int shown;
    };
    // A positive number is clamped to 100..400: 401 gives 400, 99.5 and 1e-300 give 100, and 250
    // stays as it is. Zero, a negative number or text counts as no width and gives the default
    // 230, which is why -1e308 does not end up at 100.
    for (const Case& c :
         {Case{"1e308", 400}, Case{"9e999", 400}, Case{"401", 400}, Case{"99.5", 100}, Case{"1e-300", 100},
          Case{"250", 250}, Case{"0", 230}, Case{"-1e308", 230}, Case{"'wide'", 230}}) {
        // The value is pasted into the statement as it stands, so a case can be any SQL literal;
        // 'wide' brings its own quotes. Writing past the store's own setter is what gets such
        // values into the table.
        const QByteArray sql = "UPDATE panels SET panel_width = " + QByteArray(c.stored) +
                               " WHERE id = " + QByteArray::number(panel);
        ASSERT_TRUE(storeFixture.raw().exec(sql.constData()));
        store->loadPanels();
        settleViews();
        MainPanelView column(*env, panelRow(panel));
        // Links pile up in the same panel from case to case, so each needs a folder name of its
        // own. The expected width would repeat, as 400 occurs three times; the hash of the stored
        // text tells the cases apart.
        addFolder(panel, QString::number(c.shown) + QString::number(qHash(QByteArray(c.stored))));
        settleViews();
        EXPECT_EQ(column.width(), c.shown) << c.stored;
        ASSERT_FALSE(column.links()->tiles().isEmpty()) << c.stored;
        const QWidget* tile = column.links()->tiles().first();
        EXPECT_GT(tile->width(), 0) << c.stored;
        EXPECT_LE(tile->width(), column.width()) << c.stored;
    }
}

// The sub-panel is never hidden itself: its title is dimmed because its parent is hidden. Under a
// visible parent a visible sub-panel keeps its normal title.
TEST_F(PanelViewsTest, HiddenMainPanelDimsItsTitleAndItsSubPanelsTitles) {
    addSub("Child", panel);
    store->updatePanelVisibility(panel, false);
    store->loadPanels();
    enterEditing();
    MainPanelView column(*env, panelRow(panel));
    settleViews();
    EXPECT_TRUE(column.header()->isTitleDimmed());
    ASSERT_EQ(column.subPanelViews().size(), 1);
    EXPECT_TRUE(column.subPanelViews().first()->header()->isTitleDimmed());
}

TEST_F(PanelViewsTest, TileDropSpotsCarryTheHostsActions) {
    const QString a = addFolder(panel, "A");
    const QString b = addFolder(panel, "B");
    model->updateLinkVisibility(a, false);
    settleViews();

    std::vector<DropSpot> spots;
    struct Recorder : DropHandler {
        bool canAccept(const QMimeData&) const override { return true; }
        bool perform(const QMimeData&) override { return true; }
    };
    // Stands in for the host: it stores a copy of each spot a handler is requested for and returns
    // a handler that accepts everything.
    env->hooks().makeDropHandler = [&](const DropSpot& spot) {
        spots.push_back(spot);
        return std::make_unique<Recorder>();
    };
    MainPanelView column(*env, panelRow(panel));
    settleViews();
    ASSERT_EQ(column.links()->tiles().size(), 1);
    LinkButton* tileB = column.links()->tiles().first();
    ASSERT_EQ(tileB->link().path, b);

    // Drop handlers are made when a drag enters; simulate one on B's tile.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(makeFolder("Dropped"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers synchronously, so the spot is already recorded on the next line.
    // Exactly one is expected, which also shows that building the column asked for no handler.
    QCoreApplication::sendEvent(tileB, &enter);
    ASSERT_EQ(spots.size(), 1u);
    const DropSpot& spot = spots.front();
    EXPECT_EQ(spot.kind, DropSpot::Kind::linkTile);
    EXPECT_EQ(spot.panelId, panel);
    // A is hidden at position 0, so B is the only tile and has index 0 among the tiles, yet its
    // target index is 1, its place among all the panel's links.
    EXPECT_EQ(spot.targetIndex, 1) << "the hidden link before it counts";
    EXPECT_EQ(spot.targetOrderIndex, record(b).orderIndex);
    ASSERT_TRUE(spot.onMoveToPanel);

    const qint64 other = addPanel("Other");
    const QString moved = addFolder(other, "Moved");
    // Runs the action carried by the spot, as a host would on a drop: the link from "Other" must
    // end up in the panel of the tile that was hit.
    spot.onMoveToPanel(moved, record(b).orderIndex);
    settleViews();
    EXPECT_EQ(record(moved).panelId, panel);
    EXPECT_EQ(layouts, QList<bool>({false}));
}

// The handler is made on drag enter, and no second enter is sent here. The tile therefore has to
// keep accepting the drag through the publishes that arrive between the enter and the drop.
TEST_F(PanelViewsTest, ADropRightAfterAPublishDuringTheHoverLands) {
    const QString a = addFolder(panel, "A");
    addFolder(panel, "B");
    settleViews();
    int performed = 0;
    struct Counter : DropHandler {
        explicit Counter(int& count) : count_(count) {}
        bool canAccept(const QMimeData&) const override { return true; }
        // Counts the drop and reports success in one step: the first drop raises the count to 1
        // and returns true.
        bool perform(const QMimeData&) override { return ++count_ > 0; }
        int& count_;
    };
    env->hooks().makeDropHandler = [&](const DropSpot&) { return std::make_unique<Counter>(performed); };
    MainPanelView column(*env, panelRow(panel));
    settleViews();
    LinkButton* tile = column.links()->tiles().first();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(makeFolder("Dropped"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tile, &enter);
    ASSERT_TRUE(enter.isAccepted());
    // Panel editing starts with a burst of publishes: every tile gets its spot again.
    model->updateLinkVisibility(a, true);
    model->setLauncherMode(LauncherMode::settings);
    settleViews();
    // The column must have kept the same tile object, not replaced it. The check compares pointers
    // only, so it can stop the test before events are sent to a tile that is gone.
    ASSERT_TRUE(column.links()->tiles().contains(tile));

    QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tile, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(6, 6), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tile, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(performed, 1);
}

TEST_F(PanelViewsTest, AnEmptyPanelTakesADropAnywhereInItsColumn) {
    std::vector<DropSpot> performed;
    struct Recorder : DropHandler {
        Recorder(std::vector<DropSpot>& log, DropSpot spot) : log_(log), spot_(std::move(spot)) {}
        bool canAccept(const QMimeData&) const override { return true; }
        // Logs the spot on a drop only, so `performed` lists the spots that were dropped on and
        // not those merely hovered over.
        bool perform(const QMimeData&) override {
            log_.push_back(spot_);
            return true;
        }
        std::vector<DropSpot>& log_;
        DropSpot spot_;
    };
    env->hooks().makeDropHandler = [&](const DropSpot& spot) {
        return std::make_unique<Recorder>(performed, spot);
    };
    MainPanelView column(*env, panelRow(panel));
    // No layout or parent sizes the column here, so it gets its hinted size by hand; the drop
    // point below is derived from its height.
    column.resize(column.sizeHint());
    settleViews();
    ASSERT_TRUE(column.links()->showsHint());
    EXPECT_TRUE(column.acceptDrops());

    // The column itself, outside the header and the hint line.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(makeFolder("Dropped"))});
    const QPoint below(5, column.height() - 2);
    QDragEnterEvent enter(below, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&column, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(below), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&column, &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(performed.size(), 1u);
    // A drop on the bare column counts as a drop on the hint: same kind, same panel.
    EXPECT_EQ(performed.front().kind, DropSpot::Kind::mainPanelHint);
    EXPECT_EQ(performed.front().panelId, panel);

    // With links, drops go to the tiles and the header only.
    addFolder(panel, "A");
    settleViews();
    EXPECT_FALSE(column.acceptDrops());
}

TEST_F(PanelViewsTest, OurOwnPayloadIsTakenOnlyFromOurOwnWidgets) {
    const QString a = addFolder(panel, "A");
    settleViews();
    MainPanelView column(*env, panelRow(panel));
    settleViews();
    LinkButton* tile = column.links()->tiles().first();
    // A copy of our drag, token and all, as another program could send it: it has no source here.
    std::unique_ptr<QMimeData> forged(dragpayload::makeMimeData(dragpayload::appDragPayload(panel, a)));
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, forged.get(), Qt::LeftButton, Qt::NoModifier);
    // An event built by hand has no source widget, which is how a drag from another program looks
    // to Qt.
    QCoreApplication::sendEvent(tile, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(dragpayload::ownPayload(forged.get(), nullptr).has_value());
    // The very same data is accepted once a widget is given as its source, so the source decides
    // and not the content. A source object that is not a widget is refused like a missing one.
    EXPECT_TRUE(dragpayload::ownPayload(forged.get(), tile).has_value());
    QObject notAWidget;
    EXPECT_FALSE(dragpayload::ownPayload(forged.get(), &notAWidget).has_value());
}

TEST_F(PanelViewsTest, AppsColumnShowsLoadingThenTheFilteredApplications) {
    writeEntry("org.example.Safari", "[Desktop Entry]\nType=Application\nName=Safari\nExec=safari\n");
    writeEntry("org.example.Mail", "[Desktop Entry]\nType=Application\nName=Mail\nExec=mail\n");
    // Puts the model in the state before the scan of applications has finished, which the column
    // must show as loading.
    model->setUpdateAppsListCompleted(false);
    AppsPanelView column(*env, 420);
    // Lets show() take its full effect, visibility and layout included, without a window appearing
    // on the screen.
    column.setAttribute(Qt::WA_DontShowOnScreen);
    column.show(); // tiles are built for what is in view
    settleViews();
    EXPECT_EQ(column.content(), AppsPanelView::Content::loading);
    column.setSearchText("zzz");
    EXPECT_EQ(column.content(), AppsPanelView::Content::loading) << "whatever the search text is";
    // The filter is cleared so that the list checked below holds all the applications.
    column.setSearchText("");

    enterEditing();
    ASSERT_EQ(column.content(), AppsPanelView::Content::list);
    QStringList names;
    for (LinkButton* tile : column.tiles())
        names << tile->link().name;
    EXPECT_TRUE(names.contains("Safari"));
    EXPECT_TRUE(names.contains("Mail"));
    for (LinkButton* tile : column.tiles()) {
        EXPECT_EQ(tile->iconEdge(), 40) << "mini tiles";
        EXPECT_TRUE(tile->options().isShowMode);
    }
    EXPECT_EQ(column.width(), 230);
    EXPECT_EQ(column.height(), 420);

    EXPECT_TRUE(column.clearButton()->isHidden());
    // Matching ignores case: "SAF" finds "Safari" and leaves out "Mail".
    column.setSearchText("SAF");
    ASSERT_EQ(column.tiles().size(), 1);
    EXPECT_EQ(column.tiles().first()->link().name, "Safari");
    EXPECT_FALSE(column.clearButton()->isHidden());

    column.setSearchText("nothing like it");
    EXPECT_EQ(column.content(), AppsPanelView::Content::notFound);
    EXPECT_TRUE(column.tiles().isEmpty());

    // The button has to clear the text and also lift the filter, so the list returns without
    // another call.
    column.clearButton()->click();
    EXPECT_EQ(column.searchText(), "");
    EXPECT_EQ(column.content(), AppsPanelView::Content::list);
    EXPECT_GE(column.tiles().size(), 2);

    // An application placed in a panel leaves the column.
    const QString safari = column.tiles().first()->link().name == "Safari"
                               ? column.tiles().first()->link().path
                               : column.tiles().last()->link().path;
    model->moveLink(safari, panel, 0, true);
    settleViews();
    for (LinkButton* tile : column.tiles())
        EXPECT_NE(tile->link().path, safari);
}

// With many applications the column builds the tiles of the rows in or near its viewport
// only; the others come as they scroll into view, by the keyboard as by the scroll bar.
TEST_F(PanelViewsTest, AppsColumnBuildsOnlyTheTilesInView) {
    for (int i = 0; i < 120; ++i) {
        // Pads the number to three digits, so 7 becomes "007". Names then sort in number order,
        // and none is the beginning of another, as "App 1" would be of "App 10"; the searches
        // below rely on finding exactly one.
        const QString number = QString("%1").arg(i, 3, 10, QChar('0'));
        writeEntry("org.example.App" + number,
                   "[Desktop Entry]\nType=Application\nName=App " + number.toUtf8() + "\nExec=app\n");
    }
    enterEditing();
    AppsPanelView column(*env, 420);
    column.setAttribute(Qt::WA_DontShowOnScreen);
    column.show();
    settleViews();
    ASSERT_EQ(column.content(), AppsPanelView::Content::list);
    const QList<LinkData> apps = model->linksInPanel(DataManager::APPS_PANEL_ID);
    AppsTileList& list = *column.list();
    // rowCount() counts every application, while tiles() holds only those that have a widget so
    // far.
    ASSERT_EQ(list.rowCount(), apps.size());
    ASSERT_GE(list.rowCount(), 120);
    const int built = int(column.tiles().size());
    EXPECT_GT(built, 0);
    EXPECT_LT(built, 30) << "about a screenful of tiles";
    EXPECT_EQ(column.tiles().first()->link().path, apps.first().path);
    // Adds up the height of each row from its link data alone. The list must already be that tall
    // with most tiles unbuilt, or the scroll range would change as they are built.
    int rowsHeight = 0;
    for (const LinkData& app : apps)
        rowsHeight += LinkButton::tileHeight(*env, app, LinkButton::Options::appsTile(), list.width());
    EXPECT_EQ(list.height(), rowsHeight) << "measured without building the tiles";

    auto* scroll = column.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // The maximum is read again on each pass, since it may move while tiles are built. The limit
    // of 100 key presses keeps the test from hanging if the view stops moving; the ASSERT below
    // then reports it.
    for (int i = 0; i < 100 && scroll->verticalScrollBar()->value() < scroll->verticalScrollBar()->maximum();
         ++i) {
        QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QCoreApplication::sendEvent(scroll, &pageDown);
    }
    settleViews();
    ASSERT_EQ(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
    LinkButton* last = column.tiles().last();
    EXPECT_EQ(last->link().path, apps.last().path);
    // QRect::bottom() is the last row of pixels inside the rectangle: a tile 40 high at y 100 has
    // bottom 139, and adding 1 gives 140. Equality with the list's height means no gap below the
    // last tile and no overflow.
    EXPECT_EQ(last->geometry().bottom() + 1, list.height());
    EXPECT_TRUE(last->isVisible());
    EXPECT_TRUE(last->acceptDrops()) << "a tile built late takes drops as the first ones do";
    // Each tile got its place from a measured height, which must agree with what the built tile
    // asks for at its real width.
    for (LinkButton* tile : column.tiles())
        EXPECT_EQ(tile->height(), tile->heightForWidth(tile->width())) << tile->link().path.toStdString();

    // Filtering keeps the tiles already built and builds the one it finds.
    column.setSearchText(apps.last().name);
    settleViews();
    ASSERT_EQ(column.tiles().size(), 1);
    // Compares the pointers: the filter must show the existing widget again, not a new one for the
    // same application.
    EXPECT_EQ(column.tiles().first(), last);
    column.setSearchText(apps.at(apps.size() / 2).name);
    settleViews();
    ASSERT_EQ(column.tiles().size(), 1);
    EXPECT_EQ(column.tiles().first()->link().path, apps.at(apps.size() / 2).path);
    EXPECT_TRUE(column.tiles().first()->isVisible());
}

TEST_F(PanelViewsTest, AppsColumnWithNoApplicationsLeftSaysNotFound) {
    // The scan has to be over first, because until then the column would say loading whatever the
    // list holds.
    enterEditing();
    AppsPanelView column(*env, 300);
    settleViews();
    // Applications found outside this test would fill the list and leave nothing to check, so the
    // test is skipped in that case.
    if (!model->linksInPanel(DataManager::APPS_PANEL_ID).isEmpty())
        GTEST_SKIP() << "the fixture found applications";
    EXPECT_EQ(column.content(), AppsPanelView::Content::notFound);
    EXPECT_FALSE(column.messageText().isEmpty());
}

TEST_F(PanelViewsTest, TilesLeavingDuringADragLiveUntilTheDragEnds) {
    const QString a = addFolder(panel, "A");
    MainPanelView column(*env, panelRow(panel));
    settleViews();
    ASSERT_EQ(column.links()->tiles().size(), 1);
    // QPointer becomes null when the tile is destroyed, so the test can ask whether it still
    // exists without touching freed memory.
    QPointer<LinkButton> tile = column.links()->tiles().first();

    // The tile's own drag loop is running when a drop moves its link away.
    panelwidgets::beginDrag();
    const qint64 other = addPanel("Other");
    model->moveLink(a, other, 0, true);
    settleViews();
    EXPECT_TRUE(column.links()->tiles().isEmpty());
    ASSERT_TRUE(tile) << "still handling its drag";
    EXPECT_TRUE(tile->isHidden());
    panelwidgets::endDrag();
    // Runs the pending deferred deletions at once; otherwise the tile would stay until control
    // returned to an event loop. The null receiver means the events of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tile);
}

TEST_F(PanelViewsTest, ColumnsInAScrollAreaBuildTheTilesInViewAndTheRestAsTheyScrollIn) {
    QStringList paths;
    for (int i = 0; i < 40; ++i)
        paths << addFolder(panel, QString("Folder %1 with a name long enough to wrap").arg(i));
    settleViews();

    // Alone, a column builds every tile; its height is the one the tiles themselves ask for.
    MainPanelView alone(*env, panelRow(panel));
    settleViews();
    ASSERT_EQ(alone.links()->tiles().size(), 40);
    int tilesHeight = 0;
    for (LinkButton* tile : alone.links()->tiles())
        tilesHeight += tile->heightForWidth(alone.links()->width());
    EXPECT_EQ(alone.links()->heightForWidth(alone.links()->width()), tilesHeight);

    QScrollArea area;
    area.setAttribute(Qt::WA_DontShowOnScreen);
    area.resize(260, 300);
    // The area takes ownership of the row in setWidget(), and the column has the row as its
    // parent, so both are deleted together with `area`.
    auto* row = new QWidget();
    area.setWidget(row);
    // As the launcher's row holds its columns.
    auto* rowLayout = new QHBoxLayout(row);
    // Keeps the row at its layout's size hint, so it grows and shrinks with the column and the
    // scroll range follows.
    rowLayout->setSizeConstraint(QLayout::SetFixedSize);
    auto* column = new MainPanelView(*env, panelRow(panel), row);
    rowLayout->addWidget(column, 0, Qt::AlignTop);
    area.show();
    settleViews();
    PanelLinkList& list = *column->links();
    EXPECT_EQ(list.rowCount(), 40);
    EXPECT_EQ(column->sizeHint(), alone.sizeHint()) << "measured without building the tiles";
    const int built = int(list.tiles().size());
    EXPECT_GT(built, 0);
    EXPECT_LT(built, 40) << "only the rows near the viewport have tiles";
    EXPECT_EQ(list.tiles().first()->link().path, paths.first());
    for (LinkButton* tile : list.tiles())
        EXPECT_EQ(tile->height(), tile->heightForWidth(tile->width())) << tile->link().path.toStdString();

    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    settleViews();
    // The tiles built at the top are kept when the view moves to the bottom, so the count can only
    // have grown.
    ASSERT_GT(list.tiles().size(), built);
    LinkButton* last = list.tiles().last();
    EXPECT_EQ(last->link().path, paths.last());
    EXPECT_EQ(last->geometry().bottom() + 1, list.height());
    EXPECT_TRUE(last->isVisible());

    // Tiles once built are kept across model changes and follow them.
    model->updateLinkTitle(paths.last(), QString("Renamed"));
    settleViews();
    EXPECT_EQ(list.tiles().last(), last);
    EXPECT_EQ(last->link().displayName(), "Renamed");
    // A long, wrapping name has become a short one, so the tile's height may have changed; the
    // list must have followed, with the last tile still ending exactly at its bottom.
    EXPECT_EQ(last->geometry().bottom() + 1, list.height());
}
