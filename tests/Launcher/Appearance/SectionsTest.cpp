/*
 * Drives the controls of the settings sections and checks the stored key, the stored value and the
 * notifications posted. The sections share one LauncherSettingModel, which writes to the fixture's
 * store, and the fixture collects the notifications in posted. Most checks run as tables through
 * runCases, whose rows act on the same section in order, so a row sees what earlier rows have
 * stored. The remaining tests cover out-of-range values, the shortcut button and the change
 * between automatic and custom colours.
 */
#include "AppearanceFixture.h"
#include "Components/CustomPicker.h"
#include "Components/SwitchToggle.h"
#include "Launcher/Appearance/ColorWell.h"
#include "Launcher/Appearance/LauncherGeneralSection.h"
#include "Launcher/Appearance/LauncherLinkSection.h"
#include "Launcher/Appearance/LauncherPanelSection.h"
#include "Launcher/Appearance/LauncherShortcutView.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <functional>

using namespace vl;
using vl::test::AppearanceFixture;

namespace {

class Sections : public AppearanceFixture {
protected:
    void SetUp() override {
        AppearanceFixture::SetUp();
        setUpLauncher();
        // The model is made after setUpLauncher so that it starts from the default settings; later
        // direct writes to the store need reloadValues() to reach it.
        model = std::make_unique<LauncherSettingModel>(hooks());
    }
    std::unique_ptr<LauncherSettingModel> model;
};

// What one control does: the key it writes with the value stored, and what it posts.
struct ControlCase {
    const char* name;
    // Must act through the control's own signal or setter, and must be repeatable, since runCases
    // calls it twice.
    std::function<void(QWidget&)> act;
    const char* key;
    QVariant stored;
    // The expected notifications in posting order, compared as a whole list, so an extra or
    // doubled one fails the case.
    QStringList notifications;
};

// Picks an entry by its data value, not its position. QComboBox emits activated for a user's
// choice but not for setCurrentIndex, so the signal is emitted by hand.
void select(QComboBox* box, int raw) {
    const int index = box->findData(raw);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Runs each case twice: the first time it must write and post, the second time it must stay
// silent. A case therefore needs a value that differs from the one already set, or its first run
// would post nothing.
void runCases(QWidget& section, const std::vector<ControlCase>& cases,
              const std::function<SettingsStore&()>& store, QStringList& posted) {
    for (const auto& c : cases) {
        posted.clear();
        c.act(section);
        EXPECT_EQ(store().value(c.key), c.stored) << c.name;
        EXPECT_EQ(posted, c.notifications) << c.name;
        // The same value again writes and posts nothing.
        posted.clear();
        // For a toggle the second setChecked changes nothing, but sliders, pickers and combo boxes
        // emit their signal again, so there the silence has to come from the code behind the
        // control.
        c.act(section);
        EXPECT_TRUE(posted.isEmpty()) << c.name << " repeated: " << posted.join(",").toStdString();
    }
}

} // namespace

// The label is checked after the table, when the text size is still the 16 written by the first
// row.
TEST_F(Sections, GeneralControlsWriteTheirKeyAndPostTheirOwnNotificationOnce) {
    LauncherGeneralSection section(*model, Qt::blue, 12);
    auto& c = section.controls();
    runCases(
        section,
        {{"text size",
          [&](QWidget&) { emit c.textSize->valueWritten(16); },
          "launcherTextSize",
          16.0,
          {"LauncherThemeChanged"}},
         {"tab key", [&](QWidget&) { select(c.tabKey, 0); }, "launcherTabKey", 0, {"LauncherTabKeyChanged"}},
         {"search scope",
          [&](QWidget&) { select(c.searchScope, 2); },
          "launcherSearchScope",
          2,
          {"LauncherSearchScopeChanged"}}},
        [this]() -> SettingsStore& { return store(); }, posted);
    EXPECT_EQ(c.textSizeLabel->text(), "Text size: 16 pt");
}

// The 7 matches no tab key type, so the control shows the bidirectional one. Choosing entry 0
// afterwards must still replace the bad number in the store.
TEST_F(Sections, AStoredTabKeyOutOfRangeShowsAsBidirectional) {
    store().setValue("launcherTabKey", 7);
    model->reloadValues();
    LauncherGeneralSection section(*model, Qt::blue, 12);
    EXPECT_EQ(section.controls().tabKey->currentData().toInt(), int(TabKeyType::bidirectional));
    posted.clear();
    select(section.controls().tabKey, 0);
    EXPECT_EQ(store().value("launcherTabKey"), 0);
}

TEST_F(Sections, TheShortcutButtonOpensTheKeyboardGesturesAtThisProgramsPage) {
    QStringList opened;
    // The opener is held statically and this one refers to the local list, so it is replaced by an
    // empty function before the test ends.
    LauncherShortcutView::setGestureSettingsOpener(
        [&](const QString& tab, const QString& subTab) { opened << tab + "|" + subTab; });
    LauncherShortcutView view(Qt::blue, 12);
    view.button()->click();
    LauncherShortcutView::setGestureSettingsOpener({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith("keyboard|"));
    // Something must follow the bar: the button names a sub-tab as well as the keyboard tab.
    EXPECT_GT(opened[0].size(), QString("keyboard|").size());
}

// The row that switches the name colour to custom comes before the row that picks red, as the
// picked colour belongs to the custom setting.
TEST_F(Sections, LinkControlsWriteTheirKeyAndPostOnce) {
    LauncherLinkSection section(*model, 12);
    auto& c = section.controls();
    runCases(
        section,
        {{"icon size",
          [&](QWidget&) { emit c.iconSize.slider->valueWritten(45); },
          "launcherLinkIconSize",
          45.0,
          {"LauncherThemeChanged"}},
         {"transparency 0",
          [&](QWidget&) { emit c.opacity.slider->valueWritten(0); },
          "launcherLinkOpacity",
          0.0,
          {"LauncherThemeChanged"}},
         {"thumbnails",
          [&](QWidget&) { c.thumbnails.toggle->setChecked(false); },
          "launcherLinkThumbnails",
          false,
          {"LauncherThumbnailsChanged"}},
         {"multi-line",
          [&](QWidget&) { c.multiLine.toggle->setChecked(false); },
          "launcherLinkMultiLine",
          false,
          {"LauncherThemeChanged"}},
         {"to custom name colour",
          [&](QWidget&) { emit c.textColor.picker->selectionChanged(false); },
          "launcherAutoLinkTextColor",
          false,
          {"LauncherThemeChanged"}},
         {"custom name colour",
          [&](QWidget&) { emit c.textColor.well->colorPicked(QColor(255, 0, 0)); },
          "launcherLinkTextColor",
          "1.000000,0.000000,0.000000",
          {"LauncherThemeChanged"}},
         {"tile colour",
          [&](QWidget&) { emit c.backgroundColor.picker->selectionChanged(false); },
          "launcherAutoLinkBackgroundColor",
          false,
          {"LauncherThemeChanged"}}},
        [this]() -> SettingsStore& { return store(); }, posted);
    // Link opacity is stored without an offset, so 0 on the slider is 0.0 in the store and 0% in
    // the label.
    EXPECT_EQ(c.opacity.label->text(), "Tile transparency: 0%");
    EXPECT_TRUE(c.textColor.well->isEnabled());

    // Back to automatic: the custom red is replaced by the contrast of the black background.
    posted.clear();
    // Going back to automatic overwrites the stored colour, yet posts a single notification.
    emit c.textColor.picker->selectionChanged(true);
    EXPECT_EQ(store().value("launcherLinkTextColor"), "1.000000,1.000000,1.000000");
    EXPECT_EQ(posted, QStringList{"LauncherThemeChanged"});
    EXPECT_FALSE(c.textColor.well->isEnabled()) << "visible, showing the contrast, unusable";
    EXPECT_EQ(c.textColor.well->color(), QColor(Qt::white));
}

// A new width posts two notifications, the width's own one first. Panel opacity is stored with ten
// added, so the slider's 0 becomes 10.0 and its 1 becomes 11.0, unlike the link opacity.
TEST_F(Sections, PanelControlsWriteTheirKeyAndPostOnce) {
    LauncherPanelSection section(*model, 12);
    auto& c = section.controls();
    runCases(
        section,
        {{"width",
          [&](QWidget&) { emit c.width.slider->valueWritten(300); },
          "launcherPanelWidth",
          300.0,
          {"LauncherPanelWidthChanged", "LauncherThemeChanged"}},
         {"transparency 0",
          [&](QWidget&) { emit c.opacity.slider->valueWritten(0); },
          "launcherPanelOpacity",
          10.0,
          {"LauncherThemeChanged"}},
         {"transparency 1",
          [&](QWidget&) { emit c.opacity.slider->valueWritten(1); },
          "launcherPanelOpacity",
          11.0,
          {"LauncherThemeChanged"}},
         {"stretch",
          [&](QWidget&) { c.stretch.toggle->setChecked(true); },
          "launcherPanelStretch",
          true,
          {"LauncherThemeChanged"}},
         {"bold",
          [&](QWidget&) { c.bold.toggle->setChecked(true); },
          "launcherPanelTextBold",
          true,
          {"LauncherThemeChanged"}},
         {"to custom text",
          [&](QWidget&) { emit c.textColor.picker->selectionChanged(false); },
          "launcherAutoPanelTextColor",
          false,
          {"LauncherThemeChanged"}},
         {"custom background",
          [&](QWidget&) { emit c.backgroundColor.picker->selectionChanged(false); },
          "launcherAutoPanelBackgroundColor",
          false,
          {"LauncherThemeChanged"}},
         {"picked with opacity",
          [&](QWidget&) { emit c.backgroundColor.well->colorPicked(QColor(0, 0, 255)); },
          "launcherPanelBackgroundColor",
          "0.000000,0.000000,1.000000",
          {"LauncherThemeChanged"}}},
        [this]() -> SettingsStore& { return store(); }, posted);
    EXPECT_EQ(c.width.label->text(), "Panel width: 300 pt");
}

// Starts with a stored custom red. Turning automatic on replaces it with white, the contrast of
// the default black background, and turning it off again keeps that white as the starting point.
TEST_F(Sections, SwitchingToCustomStartsFromTheContrastNotFromAnEarlierCustomColour) {
    store().setValue("launcherAutoPanelTextColor", false);
    store().setValue("launcherPanelTextColor", QStringLiteral("1.000000,0.000000,0.000000"));
    // The model was built in SetUp, before these two writes, and has to read them in.
    model->reloadValues();
    model->setAutoPanelTextColor(true);
    model->setAutoPanelTextColor(false);
    EXPECT_EQ(store().value("launcherPanelTextColor"), "1.000000,1.000000,1.000000");
}
