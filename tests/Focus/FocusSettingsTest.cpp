// The Focus settings, their defaults and getters, the feature switch and the exclusion list in memory.
#include "FocusTestSupport.h"

using namespace vl;
using namespace vl::test;

namespace {

// Checks the Focus settings from raw stored values up to what acts on them: the defaults, the
// typed getters and setters, the running feature and the exclusion list. The fixture has already
// written the defaults and switched "focus" on, so a test that needs another starting point has to
// undo that first. Raw values go straight into the settings store and are read back through Focus,
// which shows how the getters treat values that the setters would not write.
const QStringList allKeys = {"focus",
                             "focusShortcutKey",
                             "focusShortcutFlags",
                             "focusStyle",
                             "focusColor",
                             "focusOpacity",
                             "focusBlur",
                             "focusAnimation",
                             "focusDuration",
                             "focusTopTransparent",
                             "focusTopTransparentDistance",
                             "focusSystemUI"};

class FocusSettings : public FocusFixture {};

} // namespace

TEST_F(FocusSettings, FirstStartWritesEveryDefaultAndLaterStartsKeepWhatIsStored) {
    auto& settings = SettingsStore::shared();
    // SetUp has already called writeDefaults(), so without this removal the contains() checks
    // below would pass even if the call under test wrote nothing.
    for (const QString& key : allKeys)
        settings.remove(key);
    Focus::writeDefaults();
    for (const QString& key : allKeys)
        EXPECT_TRUE(settings.contains(key)) << key.toStdString();
    EXPECT_EQ(settings.stringValue("focusStyle"), QString("Dot"));
    EXPECT_EQ(settings.stringValue("focusColor"), QString("Solid"));
    EXPECT_EQ(settings.doubleValue("focusOpacity"), 0.1);
    EXPECT_EQ(settings.intValue("focusSystemUI"), 0);

    settings.setValue("focusOpacity", 0.5);
    settings.setValue("focusStyle", 42); // another type: left alone, read as the default
    Focus::writeDefaults();
    // 0.5 rather than the default 0.1 shows that the second writeDefaults() skips a key that
    // already holds a value.
    EXPECT_EQ(Focus::opacity(), 0.5);
    EXPECT_EQ(settings.intValue("focusStyle"), 42);
    EXPECT_EQ(Focus::style(), FocusStyle::dot);
}

TEST_F(FocusSettings, GettersFallBackOnMissingOrForeignValues) {
    auto& settings = SettingsStore::shared();
    settings.setValue("focusOpacity", QStringLiteral("dark"));
    settings.setValue("focusAnimation", 3.5);
    settings.setValue("focusStyle", QStringLiteral("Sparkle"));
    settings.setValue("focusColor", QStringLiteral("solid")); // raw values are case-sensitive
    settings.remove("focusDuration");
    EXPECT_EQ(Focus::opacity(), 0.1);
    EXPECT_TRUE(Focus::animation());
    EXPECT_EQ(Focus::style(), FocusStyle::dot);
    EXPECT_EQ(Focus::color(), FocusColor::solid);
    EXPECT_EQ(Focus::duration(), 0.4);

    // Here 2 is a known raw value, while 4 and -1 are outside the known ones and fall back to
    // showAll. The text "3" falls back too, as a string is not parsed into a number.
    const std::pair<QVariant, FocusSystemUI> systemUI[] = {
        {QVariant::fromValue<qint64>(2), FocusSystemUI::hideDock},
        {QVariant::fromValue<qint64>(4), FocusSystemUI::showAll},
        {QVariant::fromValue<qint64>(-1), FocusSystemUI::showAll},
        {QStringLiteral("3"), FocusSystemUI::showAll},
    };
    for (const auto& [stored, expected] : systemUI) {
        settings.setValue("focusSystemUI", stored);
        EXPECT_EQ(Focus::systemUI(), expected) << stored.toString().toStdString();
    }
}

TEST_F(FocusSettings, RawValuesRoundTripAndSettersStoreThem) {
    for (FocusStyle style : allFocusStyles)
        EXPECT_EQ(focusStyleFromRaw(rawValue(style)), style);
    for (FocusColor color : allFocusColors)
        EXPECT_EQ(focusColorFromRaw(rawValue(color)), color);
    // An unknown raw number gives nullopt, not a default; the fallback to showAll shows only
    // through Focus::systemUI().
    EXPECT_EQ(focusSystemUIFromRaw(4), std::nullopt);
    Focus::setStyle(FocusStyle::grain);
    Focus::setColor(FocusColor::dynamicGradient);
    EXPECT_EQ(SettingsStore::shared().stringValue("focusStyle"), QString("Grain"));
    EXPECT_EQ(SettingsStore::shared().stringValue("focusColor"), QString("DynamicGradient"));
}

TEST_F(FocusSettings, TheFeatureRunsExactlyWhileEnabled) {
    addApp(100, "org.example.Editor", "Editor");
    addWindow(100, "Doc", {100, 100, 600, 400});
    auto& focus = Focus::shared();
    // The fixture leaves "focus" on, so it is switched off before start() to show that starting
    // alone does not run the feature.
    SettingsStore::shared().setValue("focus", false);
    focus.start();
    EXPECT_FALSE(focus.isRunning());

    Focus::toggleEnabled();
    drainQueue();
    EXPECT_TRUE(focus.isRunning());
    EXPECT_TRUE(FocusMonitor::shared().isActive());
    // Another setting changing while running leaves the monitor alone.
    const int reads = FocusMonitor::shared().completedReads();
    SettingsStore::shared().setValue("focusOpacity", 0.3);
    NotificationCenter::shared().post("FocusConfigChanged");
    EXPECT_TRUE(FocusMonitor::shared().isActive());
    // isActive() would also be true after a stop and restart. The unchanged read count rules that
    // out, since the fixture's executor runs window-list reads in place.
    EXPECT_EQ(FocusMonitor::shared().completedReads(), reads);

    Focus::toggleEnabled();
    drainQueue();
    EXPECT_FALSE(focus.isRunning());
    EXPECT_FALSE(FocusMonitor::shared().isActive());
}

TEST_F(FocusSettings, ExclusionListKeepsSwitchedOffEntriesButOnlyEnabledOnesExclude) {
    store->addFocusExcludedApp("Files", "org.gnome.Nautilus");
    store->addFocusExcludedApp("Editor", "Org.Example.Editor");
    // Removing an entry switches it off but keeps it in the store, so two entries load below and
    // only the Editor excludes.
    store->removeFocusExcludedApp("org.gnome.Nautilus");
    auto& manager = FocusManager::shared();
    manager.loadExcludedApps();
    drainQueue();
    // This has to stop the test on a wrong size, because the next line indexes the list.
    ASSERT_EQ(manager.excludedApps().size(), 2);
    EXPECT_FALSE(manager.excludedApps()[0].enabled);
    // The id was added as "Org.Example.Editor" and comes back in lower case; the query in capitals
    // matches it too, so case does not matter on either side.
    EXPECT_EQ(manager.excludedBundleIds(), QSet<QString>{"org.example.editor"});
    EXPECT_TRUE(manager.isExcluded(QString("ORG.EXAMPLE.EDITOR")));
    EXPECT_FALSE(manager.isExcluded(QString("org.gnome.Nautilus")));
    EXPECT_FALSE(manager.isExcluded(std::nullopt));
}
