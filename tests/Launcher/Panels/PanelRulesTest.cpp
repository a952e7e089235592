/*
 * Checks the panel rules that work on plain values, with no widgets, model or fixture: widths and
 * spacing, stacked rows, app search, tile looks, icon scales and context menu entries. Most tests
 * run a table of inputs through one function and compare the result with a worked value. The
 * tables lean on the edges, such as zero, negative and NaN sizes, empty lists and ranges that
 * touch a row boundary. The tests share no state, so they can run in any order.
 */
#include "Launcher/Panels/LinkContextMenu.h"
#include "Launcher/Panels/LinkTileLook.h"
#include "Launcher/Panels/PanelGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vl;
using namespace vl::panelgeometry;

// Spacing is a twentieth of the stored size: 150 gives 7.5 and 40 gives 2. Zero, negative and NaN
// sizes give 5, the same as a size of 100.
TEST(PanelRules, LinkSpacingFollowsTheStoredIconSize) {
    struct Case {
        double stored;
        double spacing;
    };
    for (const Case& c : {Case{0, 5}, Case{100, 5}, Case{150, 7.5}, Case{40, 2}, Case{160, 8}, Case{-20, 5},
                          Case{std::numeric_limits<double>::quiet_NaN(), 5}})
        EXPECT_DOUBLE_EQ(linkSpacing(c.stored), c.spacing) << c.stored;
}

TEST(PanelRules, ColumnWidthIsThePanelsOwnWidthElseTheDefault) {
    PanelTable wide{1, "Wide", false, {}, 0, 320.0, true};
    PanelTable plain{2, "Plain", false, {}, 1, {}, true};
    PanelTable zero{3, "Zero", false, {}, 2, 0.0, true};
    PanelTable negative{4, "Negative", false, {}, 3, -40.0, true};
    // This row has a usable width of 500, but it is a sub-panel of panel 1. Asking for its id must
    // still give the default, so finding the id is not enough.
    PanelTable sub{5, "Sub", true, 1, 0, 500.0, true};
    const QList<PanelTable> panels{wide, plain, zero, negative, sub};

    EXPECT_EQ(effectiveWidth(panels, 1, 230), 320);
    EXPECT_EQ(effectiveWidth(panels, 2, 230), 230);
    EXPECT_EQ(effectiveWidth(panels, 2, 260), 260) << "a panel without a width follows the default";
    // A width of 0 or less would make a column nobody can see: the default applies.
    EXPECT_EQ(effectiveWidth(panels, 3, 230), 230);
    EXPECT_EQ(effectiveWidth(panels, 4, 230), 230);
    // Only top-level rows count; an unknown id follows the default.
    EXPECT_EQ(effectiveWidth(panels, 5, 230), 230);
    EXPECT_EQ(effectiveWidth(panels, 99, 230), 230);
    // A default of 0 or less is never stored; if it were, columns keep a usable width.
    EXPECT_EQ(effectiveWidth(panels, 2, 0), kFallbackPanelWidth);
    // The fallback constant applies when neither the row nor the default offers a width above 0.
    EXPECT_EQ(effectiveWidth(panels, 2, -1), kFallbackPanelWidth);
}

// The expected counts fit the width less twice the second argument, divided by the panel width and
// rounded down, then held between 1 and 10000. For 1000 that is 760 / 230, so 3; 240 + 460 holds
// exactly two columns and one pixel less holds one. A panel width of 0, below 0 or NaN gives 1.
// The last case has a quotient far beyond the range of int, so the limit has to apply before the
// conversion.
TEST(PanelRules, SearchGridColumnCount) {
    struct Case {
        double width;
        double panelWidth;
        int columns;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {Case{1000, 230, 3}, Case{400, 230, 1}, Case{240 + 460, 230, 2},
                          Case{240 + 459, 230, 1}, Case{1000, 0, 1}, Case{1000, -230, 1}, Case{1000, nan, 1},
                          Case{0, 230, 1}, Case{-500, 230, 1}, Case{1e12, 1e-9, 10000}})
        EXPECT_EQ(searchGridColumns(c.width, 120, c.panelWidth), c.columns)
            << c.width << " / " << c.panelWidth;
}

// The opacity levels off: 10.7 and 10.9 both give 0.8. The first case allows a tiny error, since
// 10.1 has no exact binary form.
TEST(PanelRules, EmptyMainPanelHintOpacity) {
    EXPECT_NEAR(mainPanelHintOpacity(10.1), 0.3, 1e-9);
    EXPECT_DOUBLE_EQ(mainPanelHintOpacity(10.7), 0.8);
    EXPECT_DOUBLE_EQ(mainPanelHintOpacity(10.9), 0.8);
    EXPECT_DOUBLE_EQ(mainPanelHintOpacity(0), 0);
}

TEST(PanelRules, RowsOverlappingARange) {
    // Rows [0, 50), [50, 50) (empty), [50, 80), [80, 200).
    const QList<int> tops{0, 50, 50, 80, 200};
    // Summing these heights gives the tops: 0, 50, 50, 80 and a closing 200, the total height.
    // There is one more top than there are rows, so row i runs from tops[i] up to but not
    // including tops[i + 1]. With no rows the list is still {0}.
    const int heights[] = {50, 0, 30, 120};
    EXPECT_EQ(stackedRowTops(4, [&](int row) { return heights[row]; }), tops);
    EXPECT_EQ(stackedRowTops(0, [](int) { return 10; }), QList<int>{0});
    struct Row {
        int top, bottom;
        std::pair<int, int> rows;
    };
    // Both ends of the asked range are included. So 0..49 touches row 0 only, while 0..50 reaches
    // the first pixel of row 2 and the answer spans the empty row 1 as well. A range that starts
    // at 50 begins with row 2, not with the empty row. Pixel 199 is the last one covered. Ranges
    // outside the rows, or with the bottom above the top, give {0, -1}, over which a loop from
    // first to last does nothing.
    const Row rows[] = {
        {0, 10, {0, 0}},     {0, 49, {0, 0}},    {0, 50, {0, 2}},    {49, 50, {0, 2}},
        {50, 79, {2, 2}},    {60, 120, {2, 3}},  {-30, 500, {0, 3}}, {199, 199, {3, 3}},
        {200, 300, {0, -1}}, {-30, -1, {0, -1}}, {20, 10, {0, -1}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(rowsOverlapping(tops, row.top, row.bottom), row.rows) << row.top << ".." << row.bottom;
    EXPECT_EQ(rowsOverlapping({0}, 0, 100), std::make_pair(0, -1)) << "no rows";
    // A list without even the closing total counts as no rows too.
    EXPECT_EQ(rowsOverlapping({}, 0, 100), std::make_pair(0, -1));
}

TEST(PanelRules, AppsColumnSearchFoldsCaseAndKeepsBlanks) {
    auto app = [](const QString& name, std::optional<QString> title = {}) {
        LinkData link;
        link.path = "/apps/" + name + ".desktop";
        link.name = name;
        link.title = title;
        return link;
    };
    const QList<LinkData> apps{app("Safari"), app("Mail", QString("Safe box")), app("Text Editor")};
    // Keeps the list's order, so the comparisons below also check that filtering does not reorder
    // the apps.
    auto names = [](const QList<LinkData>& list) {
        QStringList out;
        for (const LinkData& l : list)
            out << l.name;
        return out;
    };
    EXPECT_EQ(names(filterApps(apps, "")), QStringList({"Safari", "Mail", "Text Editor"}));
    EXPECT_EQ(names(filterApps(apps, "SAF")), QStringList({"Safari"})) << "the custom title is not searched";
    // The query matches across the blank between the two words, so it is compared as one run of
    // text and not word by word.
    EXPECT_EQ(names(filterApps(apps, "t e")), QStringList({"Text Editor"}));
    EXPECT_EQ(names(filterApps(apps, " Safari")), QStringList()) << "a leading blank is part of the query";
    EXPECT_EQ(names(filterApps(apps, "zzz")), QStringList());
}

TEST(PanelRules, TileLookTakesTheFirstStateThatApplies) {
    using S = LinkTileLook::State;
    struct Case {
        bool selected, added, hovered, editing;
        S state;
        double fill, border, width;
    };
    const double o = 0.2;
    // All the numbers derive from o = 0.2: selected fills at half of it, hovered at the whole, and
    // a border is drawn at twice, 0.4. The first row sets selected, added and hovered together to
    // show their precedence. Panel editing turns the hover look off.
    for (const Case& c : {
             Case{true, true, true, false, S::selected, 0.1, 0.4, 4},
             Case{false, true, true, false, S::newlyAdded, 0, 0.4, 2},
             Case{false, false, true, false, S::hovered, 0.2, 0, 0},
             Case{false, false, true, true, S::plain, 0, 0, 0},
             Case{false, false, false, false, S::plain, 0, 0, 0},
         }) {
        const LinkTileLook look = LinkTileLook::resolve(c.selected, c.added, c.hovered, c.editing, o);
        EXPECT_EQ(look.state, c.state);
        EXPECT_DOUBLE_EQ(look.fillOpacity, c.fill);
        EXPECT_DOUBLE_EQ(look.borderOpacity, c.border);
        EXPECT_DOUBLE_EQ(look.borderWidth, c.width);
    }
    // Opacities above 1 act as 1.
    EXPECT_DOUBLE_EQ(LinkTileLook::resolve(true, false, false, false, 0.8).borderOpacity, 1.0);
}

TEST(PanelRules, TheNewlyAddedBorderFadesOverTheLookBeneathIt) {
    using S = LinkTileLook::State;
    struct Case {
        const char* what;
        bool selected, added, hovered;
        double mark;
        S state;
        double fill, border, width;
    };
    const double o = 0.2; // the border at full is 0.4
    // The border is the mark times 0.4: a mark of 0.5 gives 0.2 and 0.25 gives 0.1. Its width
    // stays 2 while anything of the mark is left and drops to 0 with it. Once added is false, the
    // state and fill are those of the look beneath, even though the border is still fading. A
    // selected tile ignores the mark and keeps its own border.
    for (const Case& c : {
             Case{"fading in", false, true, false, 0.5, S::newlyAdded, 0, 0.2, 2},
             Case{"fading out over the plain look", false, false, false, 0.25, S::plain, 0, 0.1, 2},
             Case{"fading out over the hover fill", false, false, true, 0.5, S::hovered, 0.2, 0.2, 2},
             Case{"faded", false, false, true, 0, S::hovered, 0.2, 0, 0},
             Case{"the selection hides it", true, true, false, 0.5, S::selected, 0.1, 0.4, 4},
         }) {
        const LinkTileLook look = LinkTileLook::resolve(c.selected, c.added, c.hovered, false, o, c.mark);
        EXPECT_EQ(look.state, c.state) << c.what;
        EXPECT_DOUBLE_EQ(look.fillOpacity, c.fill) << c.what;
        EXPECT_DOUBLE_EQ(look.borderOpacity, c.border) << c.what;
        EXPECT_DOUBLE_EQ(look.borderWidth, c.width) << c.what;
    }
}

TEST(PanelRules, IconScalesAndPlaceholdersPerLinkType) {
    EXPECT_DOUBLE_EQ(linkIconScale(LinkType::application), 1.0);
    EXPECT_DOUBLE_EQ(linkIconScale(LinkType::folder), 0.86);
    EXPECT_DOUBLE_EQ(linkIconScale(LinkType::file), 0.86);
    EXPECT_DOUBLE_EQ(linkIconScale(LinkType::web), 0.8);
    EXPECT_EQ(linkPlaceholderSymbol(LinkType::application), "app.dashed");
    EXPECT_EQ(linkPlaceholderSymbol(LinkType::folder), "folder");
    EXPECT_EQ(linkPlaceholderSymbol(LinkType::file), "doc");
    EXPECT_EQ(linkPlaceholderSymbol(LinkType::web), "globe");
    // A placeholder has its own scale, apart from the real icon's: a web link uses 0.86 here but
    // 0.8 above.
    EXPECT_DOUBLE_EQ(linkPlaceholderScale(LinkType::web), 0.86);
    EXPECT_DOUBLE_EQ(linkPlaceholderOpacity(LinkType::web), 1.0);
    EXPECT_DOUBLE_EQ(linkPlaceholderScale(LinkType::file), 0.9);
    EXPECT_DOUBLE_EQ(linkPlaceholderOpacity(LinkType::application), 0.1);
}

TEST(PanelRules, ContextMenuEntriesPerLinkTypeAndHost) {
    using A = LinkMenuEntry::Action;
    auto actions = [](LinkType type, bool showMode, bool canHide, bool visible = true) {
        LinkData link;
        link.path = type == LinkType::web ? "https://example.org" : "/somewhere/thing";
        link.linkType = type;
        link.isVisible = visible;
        QList<A> out;
        for (const LinkMenuEntry& entry : linkMenuEntries(link, showMode, canHide))
            out << entry.action;
        return out;
    };
    // The list comparison covers order as well as content, and the separator counts as an entry.
    const QList<A> panelFile{A::openDirectory,    A::bindShortcut, A::customName,
                             A::toggleVisibility, A::separator,    A::remove};
    EXPECT_EQ(actions(LinkType::file, false, true), panelFile);
    EXPECT_EQ(actions(LinkType::folder, false, true), panelFile);
    EXPECT_EQ(actions(LinkType::application, false, true), panelFile);
    // A web link has no folder on disk and no custom name; it has its settings instead.
    EXPECT_EQ(actions(LinkType::web, false, true),
              (QList<A>{A::bindShortcut, A::toggleVisibility, A::webSettings, A::separator, A::remove}));
    // Search results and the apps column: exactly the folder and the shortcut.
    EXPECT_EQ(actions(LinkType::application, true, false), (QList<A>{A::openDirectory, A::bindShortcut}));
    EXPECT_EQ(actions(LinkType::web, true, false), (QList<A>{A::bindShortcut}));
    // Without hiding the visibility switch is left out.
    EXPECT_EQ(actions(LinkType::file, false, false),
              (QList<A>{A::openDirectory, A::bindShortcut, A::customName, A::separator, A::remove}));

    LinkData hidden;
    hidden.path = "/x";
    hidden.isVisible = false;
    // Index 3 is the visibility switch, as in panelFile above. This relies on the default link
    // type of LinkData having the same first four entries. The label names the state the click
    // leads to: a hidden link offers to become visible.
    EXPECT_EQ(linkMenuEntries(hidden, false, true).at(3).key, "launcher.link.context.visible");
    hidden.isVisible = true;
    EXPECT_EQ(linkMenuEntries(hidden, false, true).at(3).key, "launcher.link.context.invisible");
    EXPECT_TRUE(linkMenuEntries(hidden, false, true).last().destructive);
}
