/*
 * Tests the launcher's search from its rules up to the window. The first tests drive SearchIndex
 * and the selection functions with made-up links, comparing results with fixed tables, a newly
 * built index or a plain filter. The later ones show the window over five folders, send key events
 * to the search box and read back the query, results, selection and tiles. Model changes reach the
 * results with a delay on the test clock, so those tests advance the clock and deliver posted
 * events before they expect a refresh.
 */
#include "LauncherWindowFixture.h"

#include "Launcher/Panels/LinkButton.h"
#include "Launcher/Window/LauncherMainView.h"
#include "Launcher/Window/LauncherSearchRules.h"
#include "Launcher/Window/LauncherSearchView.h"
#include "Launcher/Window/SearchFieldState.h"
#include "Launcher/Window/SearchInputView.h"
#include "Launcher/Window/SearchResultGrid.h"

#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace vl::test {
namespace {

// The path is built from the name given here and stays as it is if a test later changes the name,
// so a renamed copy is still the same link by path.
LinkData made(const QString& name, std::optional<QString> title = std::nullopt) {
    LinkData link;
    link.path = "/made/" + name;
    link.name = name;
    link.title = std::move(title);
    return link;
}

// Gives what the user reads, the title where there is one: "Quillon" titled "Terminal" is listed
// as "Terminal".
QStringList names(const QList<LinkData>& links) {
    QStringList out;
    for (const LinkData& link : links)
        out << link.displayName();
    return out;
}

// Matches that begin with the query come first, then those that hold it elsewhere, each group
// sorted by display name. For "te" the five names from "te" to "Text Edit" begin with it and
// "Notes" holds it inside, so it is last. For a space neither match begins with it, and "Team
// Docs" precedes "Text Edit" although the list has them the other way round.
TEST(LauncherSearchRules, OrderingTable) {
    SearchIndex index({made("Notes"), made("Quillon", QString("Terminal")), made("Text Edit"), made("Teams"),
                       made("Docs", QString("Team Docs")), made("Sandal"), made("Brisa"), made("te")});
    struct Row {
        const char* query;
        QStringList expected;
    };
    const Row rows[] = {
        {"te", {"te", "Team Docs", "Teams", "Terminal", "Text Edit", "Notes"}},
        {"TE", {"te", "Team Docs", "Teams", "Terminal", "Text Edit", "Notes"}},
        {"docs", {"Team Docs"}},
        {"team", {"Team Docs", "Teams"}},
        {"do", {"Team Docs"}}, // found by its name, no prefix match by its title
        {"sa", {"Sandal", "Brisa"}},
        {" ", {"Team Docs", "Text Edit"}},
        {"zz", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(names(index.results(row.query)), row.expected) << row.query;
    EXPECT_EQ(names(index.results("")),
              QStringList({"Notes", "Terminal", "Text Edit", "Teams", "Team Docs", "Sandal", "Brisa", "te"}))
        << "an empty query keeps the list's order";
}

// Each query must find exactly one of the two entries, so a size of 1 also shows that the other
// was left out. The last query is upper case with a combining accent, against a lower-case name
// with the accent composed.
TEST(LauncherSearchRules, MatchingFoldsCaseAndComposition) {
    const QString composed = QString::fromUtf8("\xC3\x89tude");    // É as one character
    const QString decomposed = QString::fromUtf8("E\xCC\x81tude"); // E + combining acute
    SearchIndex index({made(composed), made(QString::fromUtf8("R\xC3\xA9sum\xC3\xA9"))});
    EXPECT_EQ(index.results(decomposed).size(), 1);
    EXPECT_EQ(index.results(QString::fromUtf8("\xC3\xA9tu")).size(), 1);
    EXPECT_EQ(index.results(QString::fromUtf8("e\xCC\x81tu")).size(), 1);
    EXPECT_EQ(index.results(QString::fromUtf8("RE\xCC\x81SUM")).size(), 1);
}

// A query that extends the last one is looked for among that one's matches only; whatever was
// typed, deleted or changed in between, the results are those a fresh index gives.
TEST(LauncherSearchRules, NarrowedQueriesFindWhatAFullFilterFinds) {
    const QString etude = QString::fromUtf8("\xC3\x89tude");
    const QList<LinkData> first = {
        made("Text Edit"), made("Tessel"), made("Notes"), made("Tamber"), made("Docs", QString("Team Docs")),
        made(etude),       made("Ebony")};
    QList<LinkData> renamed = first; // one renamed, one added: a refresh of the index
    // Entry 1 is "Tessel". Its path is kept, so the refresh brings a known link under a new name,
    // one that now matches "tex".
    renamed[1].name = "Textbook";
    renamed << made("Texture");
    const QList<LinkData> otherScope = {made("Notes"), made("Tessel")};
    struct Step {
        const char* query;
        const QList<LinkData>* updateTo = nullptr; // the index is refreshed before this query
    };
    struct Row {
        const char* what;
        std::vector<Step> steps;
    };
    // Each row is a way in which keeping the last matches could go wrong. After "tes" the kept
    // matches hold "Tessel" but not "Text Edit", so "tex" must start from the whole list again. In
    // the accent row the typed text does extend "e", yet the accent changes the letter itself, and
    // "Étude" has to be found.
    const Row rows[] = {
        {"typed on", {{"t"}, {"te"}, {"tex"}, {"text"}}},
        {"characters deleted", {{"text"}, {"tex"}, {"te"}, {"t"}}},
        {"the last character replaced", {{"te"}, {"tes"}, {"tex"}}},
        {"an empty query in between", {{"te"}, {""}, {"tex"}}},
        {"a longer query that does not extend the last", {{"no"}, {"tes"}}},
        {"renamed and added between", {{"te"}, {"tex", &renamed}, {"text"}}},
        {"another scope between", {{"t"}, {"te", &otherScope}, {"tes"}}},
        {"renamed after the last key", {{"te"}, {"tex"}, {"text", &renamed}}},
        {"an accent composed onto the last letter", {{"e"}, {"e\xCC\x81"}, {"e\xCC\x81t"}}},
    };
    for (const Row& row : rows) {
        // One index serves all steps of a row, since what it remembers between queries is being
        // tested; a new row starts without that memory.
        SearchIndex index(first);
        QList<LinkData> current = first;
        for (const Step& step : row.steps) {
            if (step.updateTo) {
                current = *step.updateTo;
                index.update(current);
            }
            const QString query = QString::fromUtf8(step.query);
            // Built from the same links but with no earlier query to narrow from, so it has to
            // filter the whole list.
            SearchIndex fresh(current);
            EXPECT_EQ(names(index.results(query)), names(fresh.results(query)))
                << row.what << ": " << step.query;
        }
    }
}

// Entries are ruled out by the ASCII characters they lack before their texts are read: what is
// found is still every candidate whose folded name or title holds the query, at the edges of the
// character table too ('?' and '@' on either side of its halves, DEL its last).
TEST(LauncherSearchRules, AQueryFindsEveryNameOrTitleThatHoldsIt) {
    // '?' is 63, '@' is 64 and DEL is 127. Some links hold the character in the name, others in
    // the title, as with "@home", so both texts must count towards the characters an entry has.
    const QList<LinkData> links = {made("mail@host"),
                                   made("Why?"),
                                   made("tab\x7f", QString("Del")),
                                   made("Zebra_01"),
                                   made("~tilde~"),
                                   made("Docs", QString("Team Docs")),
                                   made("A B"),
                                   made(QString::fromUtf8("Caf\xC3\xA9 Au Lait")),
                                   made("x", QString("@home"))};
    SearchIndex index(links);
    // "s d" is the telling one: "Team Docs" has an s, a space and a d, so it is not ruled out by
    // its characters, yet it does not hold them in that order and must not be found. "q" is in no
    // entry at all.
    const char* const queries[] = {"@",        "?",           "\x7f", "_0", "~t",    "a",    "s d",
                                   " ",        "ai",          "@h",   "y?", "zebra", "team", "docs",
                                   "\xC3\xA9", "f\xC3\xA9 a", "o",    "q",  "Z"};
    for (const char* query : queries) {
        const QString folded = foldForSearch(QString::fromUtf8(query));
        // The expected list comes from a plain scan using the same folding, without any ruling out
        // beforehand.
        QStringList expected;
        for (const LinkData& link : links)
            if (foldForSearch(link.name).contains(folded) ||
                (link.title && foldForSearch(*link.title).contains(folded)))
                expected << link.displayName();
        QStringList found = names(index.results(QString::fromUtf8(query)));
        // Both lists are sorted because this test is about which entries are found; their order is
        // covered by the ordering table.
        found.sort();
        expected.sort();
        EXPECT_EQ(found, expected) << query;
    }
}

// The rows are 0 to 2, 3 to 5 and 6 alone. Down from 5 would be 8, past the last result, so the
// selection stays; up from 0 stays as well. Left and right wrap round the whole list, from 6 to 0
// and back. A selection is submitted when there is a query and the index is still below the result
// count.
TEST(LauncherSearchRules, SelectionAtTheEdges) {
    // Seven results in three columns.
    EXPECT_EQ(moveSelectionDown(5, 3, 7), 5);
    EXPECT_EQ(moveSelectionUp(5, 3), 2);
    EXPECT_EQ(moveSelectionRight(5, 7), 6);
    EXPECT_EQ(moveSelectionRight(6, 7), 0);
    EXPECT_EQ(moveSelectionLeft(0, 7), 6);
    EXPECT_EQ(moveSelectionUp(0, 3), 0);
    EXPECT_EQ(moveSelectionDown(1, 3, 7), 4);
    EXPECT_EQ(submittedIndex(true, 6, 7), 6);
    EXPECT_EQ(submittedIndex(true, 6, 4), std::nullopt) << "the results shrank";
    EXPECT_EQ(submittedIndex(false, 0, 7), std::nullopt) << "empty query";
    EXPECT_EQ(submittedIndex(true, 0, 0), std::nullopt);
}

// Search tests over one panel with five folders. All five names hold a "t": "t" gives Tamber,
// Tessel, Tide, then Notes and Quartz. Many of the counts and indexes below rest on this.
class LauncherSearchViewTest : public LauncherWindowFixture {
protected:
    void SetUp() override {
        LauncherWindowFixture::SetUp();
        panel = addPanel("Made");
        for (const char* name : {"Tessel", "Tamber", "Notes", "Quartz", "Tide"}) {
            const QString folder = makeFolder(name);
            model->addFolderLink(folder, panel);
            // Settled after each link, so one addition is finished before the next begins.
            settleAll();
        }
        SettingsStore::shared().setValue("launcherSearchScope", int(SearchScope::all));
        loadModel();
    }

    // Reads through the root view, so the launcher has to be shown before this or field is used.
    LauncherSearchView* view() { return win().rootView()->searchView(); }
    SearchFieldState& field() { return win().rootView()->searchState(); }

    // Sends one key press per character, carrying the text and no key code. The event goes
    // straight to the widget and is handled before the call returns, whatever has the focus.
    void type(QWidget* target, const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(target, &press);
        }
    }
    // The counterpart of type for keys known by their code; the event carries no text, so nothing
    // is inserted by it.
    void key(QWidget* target, int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    }

    qint64 panel = 0;
};

TEST_F(LauncherSearchViewTest, FirstTypedCharacterSwitchesToSearch) {
    showUp(LauncherMode::launcher);
    auto* main = win().rootView()->mainView();
    ASSERT_NE(main, nullptr);
    // The character goes to the launcher view's own box. It has to arrive in the search state both
    // views share, or the key that caused the switch would be lost.
    type(main->searchBox(), "t");
    pump();
    EXPECT_EQ(model->launcherMode(), LauncherMode::search);
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(main->isHidden()) << "the panels are put away behind the search, not shown with it";
    EXPECT_EQ(field().text(), "t");
    EXPECT_EQ(names(view()->results()), QStringList({"Tamber", "Tessel", "Tide", "Notes", "Quartz"}));
}

TEST_F(LauncherSearchViewTest, ArrowsTabAndEnterOnTheResults) {
    SettingsStore::shared().setValue("launcherTabKey", int(TabKeyType::toSearch)); // Tab reaches the field
    showUp(LauncherMode::search);
    ASSERT_NE(view(), nullptr);
    SearchInputView* box = view()->searchBox();
    key(box, Qt::Key_Down);
    EXPECT_EQ(view()->selectedIndex(), 0) << "no selection while the query is empty";
    type(box, "t");
    pump();
    ASSERT_EQ(view()->results().size(), 5);
    // The query has put the selection on 0. Left wraps to 4, the last of five, Tab goes on to 0
    // and Right to 1, so the return to 0 after the next character is a real change.
    key(box, Qt::Key_Left);
    EXPECT_EQ(view()->selectedIndex(), 4) << "wraps to the last";
    key(box, Qt::Key_Tab);
    EXPECT_EQ(view()->selectedIndex(), 0) << "Tab acts as Right and wraps";
    key(box, Qt::Key_Right);
    EXPECT_EQ(view()->selectedIndex(), 1);
    type(box, "e");
    pump();
    EXPECT_EQ(view()->selectedIndex(), 0) << "a new query starts at the first result";
    EXPECT_EQ(names(view()->results()), QStringList({"Tessel", "Notes"}));
    // With "te" the first result is Tessel, which begins with it; Notes holds it inside. Return
    // therefore opens Tessel and hides the window.
    key(box, Qt::Key_Return);
    pump();
    EXPECT_FALSE(win().isShown());
    settleAll();
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_TRUE(opened.last().join(' ').contains("Tessel"));
}

// Changes come in bursts while the user types (the apps rescan, icon batches, links added or
// renamed). A typed character filters the results as they stand; the burst is taken in once,
// after which the grid shows what the query finds in the changed model.
TEST_F(LauncherSearchViewTest, ABurstOfChangesWhileTypingIsTakenInOnce) {
    showUp(LauncherMode::search);
    SearchInputView* box = view()->searchBox();
    type(box, "t");
    ASSERT_EQ(view()->resultCount(), 5);
    // Taken as a baseline, since showing the window and typing may have caused refreshes already;
    // what counts below is the difference.
    const int refreshes = view()->modelRefreshCount();

    // Each change is published in a turn of its own.
    model->addFolderLink(makeFolder("Tulip"), panel);
    settleAll();
    // makeFolder gives the same path for the same name, so here and below it serves to address an
    // existing link.
    model->updateLinkTitle(makeFolder("Notes"), QString("Tundra notes"));
    settleAll();
    model->removeLink(makeFolder("Tide"));
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return !model->link(makeFolder("Tide"));
    }));
    // Opening and closing a dialog publishes the model twice without touching a link, which makes
    // the burst longer but must not add a refresh.
    model->setDialogShowing(true);
    QCoreApplication::processEvents();
    model->setDialogShowing(false);
    QCoreApplication::processEvents();

    // None of the five original names holds "tu", so the matches expected below can come from the
    // refresh alone.
    type(box, "u");
    EXPECT_EQ(view()->shownQuery(), "tu") << "the grid answers the typed character at once";
    EXPECT_EQ(view()->modelRefreshCount(), refreshes) << "not in the typed character's turn";

    // The waiting refresh runs on the test clock, so it falls due when the clock is moved;
    // delivering the posted events then carries it out.
    clock->advance(0.06);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view()->modelRefreshCount(), refreshes + 1) << "the whole burst at once";
    EXPECT_EQ(names(view()->results()), QStringList({"Tulip", "Tundra notes"}));
    ASSERT_EQ(view()->grid()->builtTileCount(), 2);
    // The tiles are checked besides the results, because the grid could still show old records
    // under a correct result list.
    auto* first = qobject_cast<LinkButton*>(view()->grid()->tileAt(0));
    auto* second = qobject_cast<LinkButton*>(view()->grid()->tileAt(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->link().path, makeFolder("Tulip"));
    EXPECT_EQ(second->link().displayName(), "Tundra notes");

    // None of the names left holds "ti", so an empty result shows that the index has dropped Tide.
    field().setText("ti");
    EXPECT_TRUE(view()->results().isEmpty()) << "Tide went with the burst";
}

TEST_F(LauncherSearchViewTest, ATileThatKeepsItsResultShowsTheRecordAsItIsNow) {
    showUp(LauncherMode::search);
    SearchInputView* box = view()->searchBox();
    type(box, "t");
    auto* first = qobject_cast<LinkButton*>(view()->grid()->tileAt(0));
    ASSERT_TRUE(first);
    ASSERT_EQ(first->link().displayName(), "Tamber");
    const int refreshes = view()->modelRefreshCount();

    // The tile must get the new title although the index has not been refreshed. "ta" still finds
    // Tamber first by its old name, so slot 0 keeps its result and its widget.
    model->updateLinkTitle(makeFolder("Tamber"), QString("Tamber drums"));
    settleAll();
    type(box, "a");
    ASSERT_EQ(view()->shownQuery(), "ta");
    ASSERT_EQ(view()->modelRefreshCount(), refreshes) << "the change is not taken in yet";
    // Compares the widget itself, not its content: a newly built tile would show the same title
    // but fail here.
    EXPECT_EQ(view()->grid()->tileAt(0), first) << "the tile is kept for the same result";
    EXPECT_EQ(first->link().displayName(), "Tamber drums") << "and shows the record as it is now";
}

// Counts the paints of one widget.
class PaintCount final : public QObject {
public:
    // Watches from outside through an event filter, so the tile's class needs no change. The
    // counter is not owned by the widget.
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // Returning false lets the event go on, so the widget still paints as usual.
        return false;
    }
};

TEST_F(LauncherSearchViewTest, ABurstOfChangesRedrawsOnlyTheTilesWhoseRecordChanged) {
    showUp(LauncherMode::search);
    type(view()->searchBox(), "t");
    // The first paints must be over before the counters are attached, or Tamber would not stay at
    // 0.
    pump();
    auto* tamber = qobject_cast<LinkButton*>(view()->grid()->tileAt(0));
    auto* tessel = qobject_cast<LinkButton*>(view()->grid()->tileAt(1));
    ASSERT_TRUE(tamber && tessel);
    ASSERT_EQ(tessel->link().displayName(), "Tessel");
    PaintCount tamberPaints(tamber);
    PaintCount tesselPaints(tessel);

    model->setDialogShowing(true); // published, and no record changes
    model->setDialogShowing(false);
    // Visibility is part of Tessel's record, so this is the one change in the burst that a tile
    // has to show.
    model->updateLinkVisibility(makeFolder("Tessel"), false);
    settleAll();
    const int refreshes = view()->modelRefreshCount();
    clock->advance(0.06);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(view()->modelRefreshCount(), refreshes + 1);
    pump();
    EXPECT_FALSE(tessel->link().isVisible) << "the changed record is shown";
    EXPECT_GT(tesselPaints.paints, 0);
    EXPECT_EQ(tamber->link().displayName(), "Tamber");
    EXPECT_EQ(tamberPaints.paints, 0) << "a tile whose record stayed the same is not redrawn";

    // The mark is kept apart from the link's record. Comparing records alone would therefore leave
    // the tile as it is, and the mark has to cause a redraw of its own.
    model->markLinkNewlyAdded(makeFolder("Tamber")); // the record stays, the mark comes
    clock->advance(0.06);
    QCoreApplication::sendPostedEvents();
    pump();
    EXPECT_GT(tamberPaints.paints, 0) << "the mark shows";
}

TEST_F(LauncherSearchViewTest, EnterWithAStaleSelectionOpensNothing) {
    showUp(LauncherMode::search);
    field().setText("t");
    pump();
    // Moves from 0 to 4, the position that stops existing when one of the five results goes.
    for (int i = 0; i < 4; ++i)
        view()->moveSelectionRight();
    ASSERT_EQ(view()->selectedIndex(), 4) << "the last of five";
    // "Tide" goes away while the query stays the same.
    model->removeLink(makeFolder("Tide"));
    // The removal goes through the store's queue: waited for, not assumed.
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return !model->link(makeFolder("Tide"));
    }));
    pump();
    ASSERT_EQ(view()->results().size(), 4);
    // Index 4 is now past the last result, 3, so there is nothing to submit. Opening the nearest
    // result instead would start something the user did not choose.
    view()->submitSelection();
    pump();
    settleAll();
    EXPECT_FALSE(win().isShown()) << "Enter still hides";
    EXPECT_TRUE(opened.isEmpty()) << opened.value(0).join(' ').toStdString();
}

TEST_F(LauncherSearchViewTest, BackspaceAndInputMethodComposition) {
    showUp(LauncherMode::search);
    SearchInputView* box = view()->searchBox();
    type(box, "no");
    key(box, Qt::Key_Backspace);
    EXPECT_EQ(field().text(), "n");
    // This event carries composing text and no commit string, so the box shows it while the query,
    // and with it the search, stays at "n".
    QInputMethodEvent composing(QString::fromUtf8("\xE3\x81\x82"), {});
    QCoreApplication::sendEvent(box, &composing);
    EXPECT_EQ(box->preeditText(), QString::fromUtf8("\xE3\x81\x82")) << "shown while composing";
    EXPECT_EQ(field().text(), "n");
    QInputMethodEvent commit;
    commit.setCommitString("o");
    QCoreApplication::sendEvent(box, &commit);
    EXPECT_EQ(field().text(), "no");
    EXPECT_TRUE(box->preeditText().isEmpty());
    // The box must not clear the text itself, because what Escape does is decided by the window.
    key(box, Qt::Key_Escape);
    EXPECT_EQ(field().text(), "no") << "Escape leaves the text to the window";
}

// The box takes the editing keys of a line edit; a key it has no use for goes on to the window
// and no further back (it once bounced between the two until the stack ran out).
TEST_F(LauncherSearchViewTest, EditingKeysReachTheBoxAndNeverBounceBack) {
    showUp(LauncherMode::search);
    SearchInputView* box = view()->searchBox();
    type(box, "abc");
    // Sends the key with Control held and the control character a keyboard would deliver as text,
    // such as 0x01 for A. That character must not end up in the field.
    const auto send = [box](int code, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::ControlModifier, text);
        QCoreApplication::sendEvent(box, &press);
    };
    send(Qt::Key_A, QStringLiteral("\x01"));
    EXPECT_EQ(box->selectedText(), "abc") << "select all";
    send(Qt::Key_G, QStringLiteral("\x07")); // no use in a line edit: passed on to the window
    // Moves the cursor to the end without marking, which drops the selection from select all.
    // Otherwise " de" would replace "abc" instead of following it.
    box->end(false);
    type(box, " de");
    send(Qt::Key_Backspace, QString());
    EXPECT_EQ(field().text(), "abc ") << "the last word removed";
    send(Qt::Key_Z, QStringLiteral("\x1a"));
    EXPECT_EQ(field().text(), "abc de") << "undone";
}

TEST_F(LauncherSearchViewTest, HeightRuleStoresAtLeast300) {
    // Removed first, so that the value read below is one this showing has stored.
    SettingsStore::shared().remove("launcherMaxHeight");
    showUp(LauncherMode::launcher);
    pump();
    auto* main = win().rootView()->mainView();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->panelColumns().size(), 1);
    const double stored = SettingsStore::shared().doubleOr("launcherMaxHeight", 0);
    EXPECT_EQ(stored, std::max(300, main->tallestPanel()));
}

TEST_F(LauncherSearchViewTest, PanelRowWiderThanTheScreenIsClampedAndScrolls) {
    // With the fixture's own panel this makes fifteen columns, more than fit side by side on the
    // screen.
    for (int i = 0; i < 14; ++i)
        addPanel(QString("Wide %1").arg(i));
    model->loadData();
    settleAll();
    // The launcher opens on the screen holding the pointer, so this has to come before showUp.
    // That screen spans 1920 to 3199 across, and 2500 lies within it.
    desktop->setPointer({2500, 0}); // the 1280-point screen
    showUp(LauncherMode::launcher);
    pump();
    EXPECT_LE(frame().width(), 1280);
    EXPECT_TRUE(QRect(1920, -300, 1280, 984).contains(frame()))
        << frame().x() << "," << frame().y() << " " << frame().width() << "x" << frame().height();
}

TEST_F(LauncherSearchViewTest, HiddenPanelsShowOnlyWhileEditing) {
    const qint64 hidden = addPanel("Hidden");
    store->onQueue([&] { return 0; });
    QList<PanelTable> panels = store->panels();
    for (PanelTable& p : panels)
        if (p.id == hidden) p.isVisible = false;
    // The whole list is written back with one panel changed, before the launcher is shown, so the
    // first column count already leaves that panel out.
    store->setPanels(panels);
    showUp(LauncherMode::launcher);
    EXPECT_EQ(win().rootView()->mainView()->panelColumns().size(), 1);
    model->setLauncherMode(LauncherMode::settings);
    pump();
    // Asked for again after the mode change instead of reusing a pointer from before it.
    auto* main = win().rootView()->mainView();
    EXPECT_EQ(main->panelColumns().size(), 2);
    EXPECT_NE(main->appsColumn(), nullptr);
}

// The window is kept between showings: each showing starts as a new window would (empty query,
// no selection, the grid scrolled to the top, the apps list rescanned), and what changed while
// it was hidden is there when it shows again.
TEST_F(LauncherSearchViewTest, AHiddenAndReshownLauncherStartsFreshAndShowsChangesMadeMeanwhile) {
    SettingsStore::shared().setValue("launcherPanelWidth", 400); // fewer columns: the grid scrolls
    for (int i = 0; i < 100; ++i)
        model->addFolderLink(makeFolder(QString("Tern %1").arg(i)), panel);
    settleAll();
    showUp(LauncherMode::search);
    // A QPointer turns null when its widget is deleted, so these show whether the window and view
    // survive hiding; a plain pointer would just dangle.
    const QPointer<QWidget> surface = win().keptWindow();
    const QPointer<LauncherSearchView> search = view();
    ASSERT_NE(search, nullptr);
    type(search->searchBox(), "t");
    // Two steps take the selection to 2, and the scroll bar is then moved to its end, so that the
    // resets checked after the next showing have something to undo.
    key(search->searchBox(), Qt::Key_Right);
    key(search->searchBox(), Qt::Key_Right);
    pump();
    ASSERT_EQ(search->selectedIndex(), 2);
    auto* scroll = search->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    ASSERT_GT(scroll->verticalScrollBar()->value(), 0) << "the fixture must scroll";

    win().hide(false);
    pump();
    ASSERT_FALSE(win().isShown());
    // A hidden launcher has no current window, while keptWindow still gives the one to be used
    // again.
    EXPECT_EQ(win().window(), nullptr);
    ASSERT_TRUE(surface) << "kept while hidden";
    EXPECT_FALSE(surface->isVisible());

    // Changed while hidden: a link goes, another comes.
    model->removeLink(makeFolder("Tide"));
    model->addFolderLink(makeFolder("Tulip"), panel);
    settleAll();

    showUp(LauncherMode::search);
    EXPECT_EQ(win().keptWindow(), surface.data()) << "the same window";
    EXPECT_EQ(view(), search.data()) << "the same views";
    EXPECT_EQ(field().text(), "") << "each showing starts with an empty query";
    EXPECT_FALSE(view()->isSearchMode());
    EXPECT_EQ(view()->selectedIndex(), 0);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    type(view()->searchBox(), "tide");
    pump();
    EXPECT_TRUE(view()->results().isEmpty()) << "Tide is gone";
    field().setText("tu");
    pump();
    EXPECT_EQ(names(view()->results()), QStringList({"Tulip"}));

    // Back in launcher mode after a hide: the query typed before is gone, and a panel added
    // while hidden has its column.
    win().hide(false);
    pump();
    addPanel("Later");
    showUp(LauncherMode::launcher);
    EXPECT_EQ(win().keptWindow(), surface.data());
    EXPECT_EQ(field().text(), "");
    ASSERT_NE(win().rootView()->mainView(), nullptr);
    // The two columns are "Made" from SetUp and "Later".
    EXPECT_EQ(win().rootView()->mainView()->panelColumns().size(), 2);
}

} // namespace
} // namespace vl::test
