/*
 * Sends synthetic clicks to the kit's selection controls and checks a hex colour parser alongside
 * them. Clicks are aimed mostly at rectangles the controls report themselves, so the tests set
 * sizes by hand first and never call show. Signals are collected by lambdas into local lists,
 * which lets a test compare the exact sequence of reports as well as the final state.
 */
#include "Components/ColorHex.h"
#include "Components/ColorPresetView.h"
#include "Components/CustomPicker.h"
#include "Components/SegmentedControl.h"
#include "Components/SquareToggle.h"
#include "Components/ToggleRowButton.h"
#include "KitTestSupport.h"

#include <QLabel>

namespace vl {
namespace {

std::vector<SegmentedControlTab> threeTabs() {
    return {{"general", "General"}, {"content", "Content"}, {"more", "More"}};
}

// The object name carries the id, so a test can read from the pane which id it was built for. The
// label is returned without a parent, so ownership passes to the caller.
QWidget* paneFor(const QString& id) {
    auto* label = new QLabel(id);
    label->setObjectName(id);
    return label;
}

TEST(SegmentedControl, ClickSelectsTabAndShowsItsPane) {
    SegmentedControl control(threeTabs(), "general", 12, paneFor);
    control.resize(300, 200);
    QStringList written, changed;
    QObject::connect(&control, &SegmentedControl::selectedTabWritten,
                     [&](const QString& id) { written << id; });
    QObject::connect(&control, &SegmentedControl::selectedTabChanged,
                     [&](const QString& id) { changed << id; });
    SegmentedTabBar* bar = control.tabBar();
    // Sized directly instead of relying on a layout pass. Three tabs in 300 get 100 each, so the
    // centre of tab 1 is at x = 150.
    bar->resize(300, bar->sizeHint().height());

    test::sendClick(bar, bar->tabRect(1).center());
    EXPECT_EQ(control.selectedTab(), "content");
    EXPECT_EQ(control.pane()->objectName(), "content");

    // The tab already selected writes its id again and changes nothing.
    QWidget* pane = control.pane();
    test::sendClick(bar, bar->tabRect(1).center());
    // The same pointer means the pane was kept, not built again by paneFor.
    EXPECT_EQ(control.pane(), pane);
    EXPECT_EQ(written, QStringList({"content", "content"}));
    EXPECT_EQ(changed, QStringList({"content"}));

    // Tabs share the bar's width evenly.
    EXPECT_DOUBLE_EQ(bar->tabRect(0).width(), 100);
    EXPECT_EQ(bar->tabAt(QPointF(250, 5)), 2);
}

TEST(SegmentedControl, UnknownSelectionOrNoTabsStillShowsThePane) {
    // An id that matches no tab still reaches the pane factory unchanged, so a factory has to cope
    // with ids outside the tab list.
    SegmentedControl unknown(threeTabs(), "elsewhere", 12, paneFor);
    EXPECT_EQ(unknown.pane()->objectName(), "elsewhere");
    SegmentedControl empty({}, "solo", 12, paneFor);
    EXPECT_EQ(empty.pane()->objectName(), "solo");
    // -1 stands for no tab under the point; check for it before using the result as an index.
    EXPECT_EQ(empty.tabBar()->tabAt(QPointF(1, 1)), -1);

    SegmentedControl single({{"only", "Only"}}, "only", 12, paneFor);
    single.tabBar()->resize(240, 30);
    EXPECT_EQ(single.tabBar()->tabRect(0), QRectF(0, 0, 240, 30));
}

TEST(CustomPicker, SegmentsSetAutomaticOrCustom) {
    CustomPicker picker(13, true);
    picker.resize(picker.sizeHint());
    // The constructor's 13 is not the pixel size itself: the font comes out at 11.
    EXPECT_EQ(picker.font().pixelSize(), 11);
    QList<bool> written;
    QObject::connect(&picker, &CustomPicker::selectionWritten, [&](bool v) { written << v; });

    test::sendClick(&picker, picker.segmentRect(false).center());
    EXPECT_FALSE(picker.selection());
    // Clicking the selected segment again still writes its value, hence two false entries before
    // the true one.
    test::sendClick(&picker, picker.segmentRect(false).center());
    test::sendClick(&picker, picker.segmentRect(true).center());
    EXPECT_TRUE(picker.selection());
    EXPECT_EQ(written, QList<bool>({false, false, true}));
    // The segments split the picker without overlap.
    EXPECT_DOUBLE_EQ(picker.segmentRect(true).right(), picker.segmentRect(false).left());
}

TEST(ColorHex, ParsesSixAndThreeDigitsAndRejectsTheRest) {
    EXPECT_EQ(colorFromHex("#FF8C00")->name(), "#ff8c00");
    EXPECT_EQ(colorFromHex("  1e90ff\n")->name(), "#1e90ff");
    // Each digit of the short form is one channel out of 15: F gives 1, 8 gives 8/15 or about
    // 0.533, and 0 gives 0.
    const QColor short3 = *colorFromHex("F80");
    EXPECT_FLOAT_EQ(short3.redF(), 1.0f);
    EXPECT_NEAR(short3.greenF(), 8.0 / 15.0, 1e-3);
    EXPECT_FLOAT_EQ(short3.blueF(), 0.0f);
    EXPECT_FALSE(colorFromHex("#12345"));
    EXPECT_FALSE(colorFromHex("zzzzzz"));
    EXPECT_FALSE(colorFromHex(""));
    // More than one leading # is dropped, so this is read as the short form abc.
    EXPECT_TRUE(colorFromHex("##abc"));
}

TEST(ColorPresetView, GridRowsAndClicks) {
    ColorPresetView view(ColorPresetView::launcherPresets(), Qt::black, 12);
    view.resize(300, view.heightForWidth(300));
    EXPECT_EQ(view.rowCount(), 2);
    QList<QColor> written;
    QObject::connect(&view, &ColorPresetView::colorWritten, [&](const QColor& c) { written << c; });
    // With ten swatches to a row, index 11 is the second one in the second row, so both row and
    // column must be worked out correctly from the point.
    test::sendClick(&view, view.swatchRect(11).center());
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0].name(), "#ff69b4");
    EXPECT_EQ(view.selectedColor().name(), "#ff69b4");
    // The eleventh swatch starts the second row at the leading column.
    EXPECT_DOUBLE_EQ(view.swatchRect(10).left(), view.swatchRect(0).left());
    EXPECT_GT(view.swatchRect(10).top(), view.swatchRect(0).top());

    QStringList more = ColorPresetView::launcherPresets();
    // The twenty presets fill two rows, so these entries take indexes 20 and 21 and open a third.
    // The malformed one keeps its place in the grid.
    more << "#12345"
         << "#000000";
    ColorPresetView extra(more, Qt::black, 12);
    extra.resize(300, extra.heightForWidth(300));
    EXPECT_EQ(extra.rowCount(), 3);
    QList<QColor> extraWritten;
    QObject::connect(&extra, &ColorPresetView::colorWritten, [&](const QColor& c) { extraWritten << c; });
    test::sendClick(&extra, extra.swatchRect(20).center()); // invalid: ignored
    EXPECT_TRUE(extraWritten.isEmpty());

    ColorPresetView empty({}, Qt::black, 12);
    EXPECT_EQ(empty.heightForWidth(300), 0);
}

TEST(ToggleRowButton, RowClickFlipsAndReportsEveryChange) {
    ToggleRowButton row("Enable", 13, false);
    row.resize(300, row.sizeHint().height());
    QList<bool> reported;
    QObject::connect(&row, &ToggleRowButton::toggled, [&](bool on) { reported << on; });
    test::sendClick(&row, QPointF(20, row.height() / 2.0));
    EXPECT_TRUE(row.isOn());
    // The box belongs to the row, so one click on it must flip the state once. If both handled it,
    // the row would end up on again.
    test::sendClick(row.checkBox(), QPointF(8, 8));
    EXPECT_FALSE(row.isOn());
    row.setOn(true); // a change from elsewhere is reported too
    EXPECT_EQ(reported, QList<bool>({true, false, true}));
}

} // namespace
} // namespace vl
