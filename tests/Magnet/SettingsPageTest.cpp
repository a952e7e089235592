// The settings page and its sections: what each control stores and announces, and how the page
// shows the stored choices. Also draws the window and the grid section for people to look at.
#include "Base/Localization.h"
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Components/KitStyle.h"
#include "Components/ModeButtonLabel.h"
#include "Components/SwitchToggle.h"
#include "Components/ToggleRowButton.h"
#include "Magnet/GridSection.h"
#include "Magnet/Magnet.h"
#include "Magnet/MagnetSettingView.h"
#include "Magnet/MagnetSettingWin.h"
#include "Magnet/MagnetShortcutSection.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>

using namespace vl;

namespace {

QColor textColor(QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

// Each test starts from freshly written defaults and counts the configuration announcements made
// after that point.
class SettingsPage : public ::testing::Test {
protected:
    void SetUp() override {
        for (const QString key :
             {"magnet", "magnetDragShortcut", "magnetResizeShortcut", "magnetTip", "magnet2x2", "magnet3x2",
              "magnet3x3", "magnet4x2", "magnet4x4", "magnet6x6", "magnet8x8", "magnet10x10", "magnet12x12"})
            SettingsStore::shared().remove(key);
        // Writes the keys just removed, since existing ones would be kept. The observer is
        // registered afterwards, so the count covers only what the test itself causes.
        Magnet::writeDefaults();
        changes = NotificationCenter::shared().observe("MagnetConfigChanged",
                                                       [this](const QVariantMap&) { ++posted; });
    }
    void TearDown() override { changes.reset(); }

    // Text form, used for the chord keys; the on/off keys are read with boolValue().
    static QString stored(const QString& key) { return SettingsStore::shared().value(key).toString(); }

    Observation changes;
    int posted = 0;
};

// Accent colour handed to the grid section. The tests expect it on the names of enabled grids and
// on the summary while at least one offered grid is on.
const QColor kBlue(0, 122, 255);

} // namespace

TEST_F(SettingsPage, GridSummaryFollowsTheFiveOfferedGrids) {
    struct Case {
        const char* name;
        std::map<GridType, bool> selected;
        QString text;
    };
    // A grid absent from the map counts as off, so the empty map gives the disabled text. In the
    // last case 2x2 and 4x4 are on but not offered, which leaves 3x2 alone in the summary.
    const std::vector<Case> cases = {
        {"defaults",
         {{GridType::x8, true}, {GridType::x10, true}, {GridType::x12, true}},
         localized("magnet.settings.grid.status.partial_enabled").arg(QStringLiteral("8x8, 10x10, 12x12"))},
        {"none", {}, localized("magnet.settings.grid.status.disabled")},
        {"all five",
         {{GridType::x3x2, true},
          {GridType::x6, true},
          {GridType::x8, true},
          {GridType::x10, true},
          {GridType::x12, true}},
         localized("magnet.settings.grid.status.all_enabled")},
        {"grids the section does not offer are not counted",
         {{GridType::x2, true}, {GridType::x4, true}, {GridType::x3x2, true}},
         localized("magnet.settings.grid.status.partial_enabled").arg("3x2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gridStatusText(c.selected), c.text);
    }
    // Every character of the summary has a glyph in the label's font (no missing-glyph boxes).
    GridSection section(kBlue, 12, Magnet::enabledGrids());
    const QFontMetrics metrics(section.statusLabel()->font());
    // The text checked is the summary for the default grids, 8x8, 10x10 and 12x12, in the language
    // the test runs in.
    for (const QChar ch : section.statusLabel()->text())
        EXPECT_TRUE(metrics.inFont(ch)) << "U+" << QString::number(ch.unicode(), 16).toStdString();
}

TEST_F(SettingsPage, ClickOnATileStoresOneKeyAndAnnouncesItOnce) {
    GridSection section(kBlue, 12, Magnet::enabledGrids());
    EXPECT_TRUE(section.anyEnabled());
    EXPECT_EQ(textColor(section.statusLabel()), kBlue);
    GridSelector* tile = section.selector(GridType::x8);
    ASSERT_TRUE(tile->isSelected());

    tile->click();
    EXPECT_FALSE(tile->isSelected());
    EXPECT_EQ(SettingsStore::shared().boolValue("magnet8x8"), false);
    EXPECT_EQ(posted, 1);
    // The name and preview of the tile switched off both turn to the secondary colour, while the
    // 10x10 name below keeps the accent: a click repaints only what it affects.
    EXPECT_EQ(textColor(section.nameLabel(GridType::x8)), kit::secondary(&section));
    EXPECT_EQ(tile->preview()->strokeColor(), kit::secondary(tile->preview(), 0.6));
    EXPECT_EQ(textColor(section.nameLabel(GridType::x10)), kBlue);

    // Switching the last ones off shows the disabled summary in the secondary colour.
    section.selector(GridType::x10)->click();
    section.selector(GridType::x12)->click();
    // One announcement per click: the 8x8 tile before, then 10x10 and 12x12.
    EXPECT_EQ(posted, 3);
    EXPECT_EQ(section.statusText(), localized("magnet.settings.grid.status.disabled"));
    EXPECT_EQ(textColor(section.statusLabel()), kit::secondary(&section));
    // The grids the section does not offer are never written.
    EXPECT_EQ(SettingsStore::shared().boolValue("magnet2x2"), false);
}

TEST_F(SettingsPage, GridPreviewsDrawOnlyInnerLines) {
    GridSection section(kBlue, 12, GridSet{});
    const auto lines12 = section.selector(GridType::x12)->preview()->lines();
    // A 12x12 grid has 11 inner vertical and 11 inner horizontal lines, 22 in all; the outer
    // border is not among them.
    EXPECT_EQ(lines12.size(), 22u);
    const auto lines3x2 = section.selector(GridType::x3x2)->preview()->lines();
    // Two vertical lines and one horizontal. This is an assertion that ends the test, because the
    // checks below index into the list.
    ASSERT_EQ(lines3x2.size(), 3u);
    // Two vertical lines at a third and two thirds of 80, one horizontal at half of 62.
    EXPECT_EQ(lines3x2[0], QLineF(80.0 / 3, 0, 80.0 / 3, 62));
    EXPECT_EQ(lines3x2[1], QLineF(80.0 / 3 * 2, 0, 80.0 / 3 * 2, 62));
    // The horizontal line comes after the vertical ones; the comparison by index fixes that order.
    EXPECT_EQ(lines3x2[2], QLineF(0, 31, 80, 31));
}

TEST_F(SettingsPage, ChoosingTheOtherSectionsChordSwapsThem) {
    MagnetSettingView page;
    auto* drag = page.dragSection();
    auto* resize = page.resizeSection();
    // By default dragging uses ControlOption and resizing OptionShift. Taking OptionShift for
    // dragging would leave both with one chord, so resizing receives ControlOption, the chord
    // dragging gives up.
    drag->selector()->button(MagnetShortcut::optionShift)->click();
    EXPECT_EQ(stored("magnetDragShortcut"), "OptionShift");
    EXPECT_EQ(stored("magnetResizeShortcut"), "ControlOption");
    // Two keys changed but one announcement was made, so a listener reloads once for the whole
    // swap.
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(drag->selector()->button(MagnetShortcut::optionShift)->isSelected());
    EXPECT_FALSE(drag->selector()->button(MagnetShortcut::controlOption)->isSelected());
    // The section that was not clicked must follow too, in its buttons and in the chord text it
    // shows.
    EXPECT_TRUE(resize->selector()->button(MagnetShortcut::controlOption)->isSelected());
    EXPECT_EQ(drag->info()->shortcut(), "Alt+Shift");
    EXPECT_EQ(resize->info()->shortcut(), "Ctrl+Alt");

    // The chord already chosen: stored again and announced, nothing else changes.
    resize->selector()->button(MagnetShortcut::controlOption)->click();
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(stored("magnetDragShortcut"), "OptionShift");
    EXPECT_EQ(stored("magnetResizeShortcut"), "ControlOption");

    // A free chord moves only the section's own.
    resize->selector()->button(MagnetShortcut::controlShift)->click();
    EXPECT_EQ(stored("magnetDragShortcut"), "OptionShift");
    EXPECT_EQ(stored("magnetResizeShortcut"), "ControlShift");
}

TEST_F(SettingsPage, FeatureSwitchCoversTheSectionsAndKeepsTheirChoices) {
    MagnetSettingView page;
    EXPECT_FALSE(page.sectionsCovered());
    page.enableSwitch()->click();
    EXPECT_EQ(SettingsStore::shared().boolValue("magnet"), false);
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(page.sectionsCovered());
    // Covering is only a matter of display: the stored chord and grid choices survive switching
    // the feature off.
    EXPECT_EQ(stored("magnetDragShortcut"), "ControlOption");
    EXPECT_EQ(SettingsStore::shared().boolValue("magnet8x8"), true);

    // A page built while the feature is off starts covered.
    MagnetSettingView later;
    // The page takes its covered state from the stored switch when it is built, without waiting
    // for a click or a notification.
    EXPECT_TRUE(later.sectionsCovered());
    EXPECT_FALSE(later.enableSwitch()->isChecked());
}

TEST_F(SettingsPage, TipRowStoresItsKeyWithoutAnnouncing) {
    MagnetSettingView page;
    // The row must start on, otherwise setting it to off would change nothing and the check of the
    // stored value would prove little.
    ASSERT_TRUE(page.tipRow()->isOn());
    page.tipRow()->setOn(false);
    EXPECT_EQ(SettingsStore::shared().boolValue("magnetTip"), false);
    // No announcement is needed for the tip: the window drag tests store this key without posting
    // anything, and the next drag already shows no toast.
    EXPECT_EQ(posted, 0);
}

TEST_F(SettingsPage, WindowOpensOnceAndAnnouncesEveryShow) {
    QStringList sources;
    // The callback holds a reference to the list. The observation is declared after it and so is
    // destroyed first, which keeps the reference valid for as long as the callback can run.
    auto executed = NotificationCenter::shared().observe(
        "FunctionExecuted", [&](const QVariantMap& info) { sources << info.value("source").toString(); });
    auto& holder = MagnetSettingWin::shared();
    holder.show();
    QWidget* window = holder.window();
    ASSERT_NE(window, nullptr);
    holder.show();
    EXPECT_EQ(holder.window(), window) << "a visible window is only brought to the front";
    // The source name is the localized feature title with a fixed, untranslated suffix, so the
    // expected text is built from the same localization key.
    const QString source = localized("vantaloop.struct.feature.magnet.title") + "Setting";
    // Two entries for two calls of show(), although the second reused the window: the announcement
    // belongs to the call, not to the creation of a window.
    EXPECT_EQ(sources, (QStringList{source, source}));
    EXPECT_NE(window->findChild<MagnetSettingView*>(), nullptr);
    holder.close();
    // Lets the events queued by closing run before the holder is expected to have no window.
    QCoreApplication::processEvents();
    EXPECT_EQ(holder.window(), nullptr);
}

TEST_F(SettingsPage, DrawsTheWindowAndTheGridSectionInBothThemes) {
    // Passes a function that builds the page, not a finished page, so each widget made reads the
    // settings stored at that moment.
    EXPECT_TRUE(
        test::saveScreenshots("magnet-settings", [] { return std::make_unique<MagnetSettingView>(); }));
    EXPECT_TRUE(test::saveScreenshots("magnet-grid-section", [] {
        // Uses the page's own font size, so the section is drawn with the same text size as inside
        // the page.
        return std::make_unique<GridSection>(kBlue, MagnetSettingView::kFontSize, Magnet::enabledGrids());
    }));
    // Switched off: the sections covered.
    SettingsStore::shared().setValue("magnet", false);
    // The switch has to be stored before this call, since the builder's page reads it during
    // construction.
    EXPECT_TRUE(test::saveScreenshots("magnet-settings-off", [] {
        auto page = std::make_unique<MagnetSettingView>();
        // Checked inside the builder, so that every page handed over for drawing is known to be
        // covered.
        EXPECT_TRUE(page->sectionsCovered());
        return page;
    }));
}
