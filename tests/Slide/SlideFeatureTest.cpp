/*
 * Runs the slide feature through its application-wide objects: the settings defaults and typed
 * readers, the start and stop of the slide monitor, the settings page, and recovery from a
 * leftover record. The tests write to the settings store and post SlideConfigChanged, or call
 * start directly, then read the outcome from the simulated desktop and the listener lists. Because
 * Slide and SlideMonitor are reached through shared() and outlive a test, the teardown has to stop
 * them before the fixture takes the desktop and clock away. The fixture's own monitor is left
 * unstarted here, so the listeners counted are those of the shared one.
 */
#include "Base/Localization.h"
#include "Components/CustomSlider.h"
#include "Components/ShortcutButton.h"
#include "Components/ShortcutDialog.h"
#include "Input/InputEventManager.h"
#include "Input/Windows/WindowFind.h"
#include "Services/AppPrompts.h"
#include "Slide/Slide.h"
#include "Slide/SlideRecordFile.h"
#include "Slide/SlideSettingView.h"
#include "SlideFixture.h"
#include "support/Screenshots.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QPointer>

using namespace vl;

namespace {

class SlideFeatureTest : public SlideFixture {
protected:
    void TearDown() override {
        // Stopping moves slid windows back, which needs the simulated desktop, so it comes before
        // the fixture's teardown detaches it.
        Slide::shared().stopIfRunning();
        // The record path lies in this test's temporary directory; the shared monitor must not
        // carry it into the next test.
        SlideMonitor::shared().setRecordPath({});
        SlideFixture::TearDown();
    }
    static int slideKeyboardListeners() {
        // Counts every keyboard listener, whoever added it, so the expected 0 and 1 hold only
        // while nothing else in the test listens for keys.
        return int(InputEventManager::shared().keyboardListeners().size());
    }
};

} // namespace

TEST_F(SlideFeatureTest, FirstStartWritesEveryDefault) {
    SettingsStore::shared().setValue("slideMargin", "wide"); // present: kept, whatever its type
    // Fills in only keys that are absent. The margin already holds a string, so it has to come out
    // as "wide" rather than be replaced by a number.
    Slide::writeMissingDefaults();
    auto& store = SettingsStore::shared();
    EXPECT_EQ(store.boolValue("slide"), true);
    EXPECT_EQ(store.uintValue("slideShortcutKey"), 49u);
    EXPECT_EQ(store.uintValue("slideShortcutFlags"), EventFlags::Shift);
    EXPECT_EQ(store.doubleValue("slideDelay"), 0.1);
    EXPECT_EQ(store.doubleValue("slideDistance"), 15.0);
    EXPECT_EQ(store.value("slideMargin").toString(), "wide");
    EXPECT_EQ(store.boolValue("slideAutoUndock"), true);
    EXPECT_EQ(store.boolValue("slideTip"), true);
}

TEST_F(SlideFeatureTest, ValuesOfTheWrongTypeReadAsTheDefault) {
    auto& store = SettingsStore::shared();
    for (const char* key : {"slide", "slideAutoUndock", "slideTip", "slideDelay", "slideDistance",
                            "slideMargin", "slideShortcutKey", "slideShortcutFlags"})
        store.setValue(key, "text");
    // A plain numeric conversion of "text" would give 0, meaning no delay, no tolerance and no
    // margin; the readers have to check the type and fall back instead.
    EXPECT_TRUE(Slide::isEnabled());
    EXPECT_TRUE(Slide::autoUndock());
    EXPECT_TRUE(Slide::showTip());
    EXPECT_EQ(Slide::delay(), 0.1);
    EXPECT_EQ(Slide::distance(), 15);
    EXPECT_EQ(Slide::margin(), 10);
    EXPECT_EQ(Slide::shortcutKey(), 49);
    EXPECT_EQ(Slide::shortcutFlags(), EventFlags::Shift);
    store.setValue("slideShortcutKey", 70000); // does not fit a key code
    // Cut down to 16 bits, 70000 would become 4464, a different key, so a value out of range has
    // to be treated like one of the wrong type.
    EXPECT_EQ(Slide::shortcutKey(), 49);
}

TEST_F(SlideFeatureTest, ConfigurationChangesStartOnceRelayoutAndStopRestoringWindows) {
    SlideMonitor::shared().setRecordPath(recordPath());
    SlideMonitor::shared().setToastSink([](const QString&, double) {});
    Slide::shared().start();
    ASSERT_TRUE(Slide::shared().isRunning());
    // The feature already runs, so neither notification may start it a second time; a repeated
    // start would show up as a second keyboard listener.
    NotificationCenter::shared().post("SlideConfigChanged");
    NotificationCenter::shared().post("SlideConfigChanged");
    drain();
    EXPECT_EQ(slideKeyboardListeners(), 1);

    // A new delay reaches the event tap; a new margin re-lays out windows already slid.
    const auto id = addWindow({1310, 300, 600, 400});
    // The pointer must be over the window, which spans x 1310 to 1910 and y 300 to 700, because
    // the next line dereferences the lookup result unchecked.
    desktop->setPointer({1500, 500});
    SlideMonitor::shared().slideWindow(*WindowFind::windowUnderMouse());
    SettingsStore::shared().setValue("slideDelay", 0.3);
    SettingsStore::shared().setValue("slideMargin", 5.0);
    NotificationCenter::shared().post("SlideConfigChanged");
    drain();
    EXPECT_DOUBLE_EQ(InputEventManager::shared().moveDebounceInterval, 0.3);
    ASSERT_EQ(SlideMonitor::shared().hiddenWindows().size(), 1u);
    // Re-laid out with the new margin: 1920 - 5 = 1915, where the default of 10 would have given
    // 1910. The record changes although the window itself has not been moved yet.
    EXPECT_EQ(SlideMonitor::shared().hiddenWindows()[0]->hideBounds, QRectF(1915, 300, 600, 400));

    // The first pointer position outside the window is what sends it to the hide frame computed
    // above.
    SlideMonitor::shared().handleMouseMove({200, 200});
    drain();
    ASSERT_EQ(desktop->find(id)->frame.x(), 1915);

    // Turning the feature off has to undo everything: the window returns to the frame it was slid
    // from, its record goes, and both kinds of listener are removed.
    SettingsStore::shared().setValue("slide", false);
    NotificationCenter::shared().post("SlideConfigChanged");
    drain();
    EXPECT_FALSE(Slide::shared().isRunning());
    EXPECT_EQ(desktop->find(id)->frame, QRectF(1310, 300, 600, 400));
    EXPECT_TRUE(SlideMonitor::shared().hiddenWindows().empty());
    EXPECT_EQ(slideKeyboardListeners(), 0);
    EXPECT_TRUE(InputEventManager::shared().mouseListeners().empty());
}

TEST_F(SlideFeatureTest, SettingsPageWritesItsKeysAndFollowsTheSwitch) {
    SlideSettingView page;
    EXPECT_TRUE(page.settingsBlock()->isEnabled());
    int notifications = 0;
    auto observation = NotificationCenter::shared().observe("SlideConfigChanged",
                                                            [&](const QVariantMap&) { ++notifications; });
    emit page.delaySlider()->valueWritten(0.3);
    EXPECT_EQ(SettingsStore::shared().doubleValue("slideDelay"), 0.3);
    EXPECT_TRUE(page.delayValue()->text().contains("0.3"));
    EXPECT_FALSE(page.settingsCovered());
    page.enableSwitch()->setChecked(false);
    EXPECT_FALSE(page.settingsBlock()->isEnabled());
    EXPECT_TRUE(page.settingsCovered()) << "the frosted overlay lies over the disabled block";
    EXPECT_EQ(SettingsStore::shared().boolValue("slide"), false);
    // One notification for the delay and one for the switch; a count above 2 would mean that a
    // single change is announced twice.
    EXPECT_EQ(notifications, 2);

    SettingsStore::shared().setValue("slideMargin", 7.0);
    // The margin was written behind the page's back, so the slider shows it only after an explicit
    // reload.
    page.reloadSettings();
    EXPECT_EQ(page.marginSlider()->value(), 7);
}

// Records a shortcut through the real dialog and saves it. A combination without a modifier must
// leave the stored one untouched and show one message; a valid one is stored silently.
TEST_F(SlideFeatureTest, AShortcutWithoutAModifierIsRefusedWithItsMessage) {
    QStringList prompts;
    AppPrompts::setToastPresenter([&](const QString& message) { prompts << message; });
    SlideSettingView page;
    auto* button = page.findChild<ShortcutButton*>();
    ASSERT_TRUE(button);
    struct Case {
        const char* what;
        std::uint16_t key;
        std::uint64_t flags;
        bool stored;
    };
    const Case cases[] = {
        {"Space alone", 49, 0, false},
        {"Caps Lock is no modifier", 49, 0x10000, false},
        {"Ctrl+Space", 49, EventFlags::Control, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        // Each case starts again from Shift+Space, so a refusal can be told from a save: the flags
        // are still Shift after the first and changed after the second.
        SettingsStore::shared().setValue("slideShortcutKey", 49u);
        SettingsStore::shared().setValue("slideShortcutFlags", qulonglong(EventFlags::Shift));
        button->click();
        // The guarded pointer turns null when the dialog is destroyed, which makes the checks at
        // the end of the loop possible whether or not saving already deleted it.
        QPointer<ShortcutDialog> dialog = page.findChild<ShortcutDialog*>();
        ASSERT_TRUE(dialog);
        dialog->shortcutRecorded(c.key, c.flags);
        drain();
        dialog->save();
        drain();
        if (c.stored) {
            EXPECT_EQ(Slide::shortcutFlags(), c.flags);
            EXPECT_TRUE(prompts.isEmpty());
        } else {
            EXPECT_EQ(Slide::shortcutFlags(), EventFlags::Shift) << "kept as it was";
            EXPECT_EQ(prompts, QStringList{localized("slide.settings.shortcut.needs_modifier")});
        }
        if (dialog) dialog->deleteLater();
        // Deferred deletions are not carried out by ordinary event processing outside a running
        // event loop, so they are sent explicitly. Otherwise the next round's findChild could
        // return the old dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(dialog);
    }
    // Clearing the shortcut is always allowed.
    EXPECT_TRUE(isStorableSlideShortcut(Slide::noShortcutKey, Slide::noShortcutFlags));
    // The presenter holds a reference to the local prompts list and must be replaced before that
    // list goes out of scope.
    AppPrompts::resetPresenters();
}

TEST_F(SlideFeatureTest, SettingsWindowScreenshots) {
    EXPECT_TRUE(
        vl::test::saveScreenshots("slide-settings", [] { return std::make_unique<SlideSettingView>(); }));
    // Switched off: the block lies under the frosted overlay.
    SettingsStore::shared().setValue("slide", false);
    EXPECT_TRUE(
        vl::test::saveScreenshots("slide-settings-off", [] { return std::make_unique<SlideSettingView>(); }));
}

TEST_F(SlideFeatureTest, StartPutsBackWindowsADeadRunLeftEvenWithTheFeatureOff) {
    const auto id = addWindow({-590, 200, 600, 400});
    const auto other = addWindow({-590, 700, 600, 300});
    // Both windows belong to process 100, but the second entry names 999. An entry counts only if
    // process and window number both match, since a window number alone may by now belong to
    // another window.
    SlideRecordFile::write(recordPath(), {{100, id, {10, 200, 600, 400}}, {999, other, {10, 700, 600, 300}}});
    SlideMonitor::shared().setRecordPath(recordPath());
    SettingsStore::shared().setValue("slide", false);
    // Recovery comes before the check of the switch: the first window moves from x -590 back to 10
    // and the record file is removed, yet the feature does not stay running.
    Slide::shared().start();
    EXPECT_FALSE(Slide::shared().isRunning());
    EXPECT_EQ(desktop->find(id)->frame, QRectF(10, 200, 600, 400));
    EXPECT_EQ(desktop->find(other)->frame, QRectF(-590, 700, 600, 300)) << "another process's window";
    EXPECT_FALSE(QFile::exists(recordPath()));
}
