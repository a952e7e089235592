// The Focus settings page: it writes and announces only what the user changes, follows changes
// made elsewhere, and shows its values.
#include "Focus/FocusSettingView.h"
#include "Base/Localization.h"
#include "Components/CustomSlider.h"
#include "Components/DisabledOverlay.h"
#include "Components/ShortcutButton.h"
#include "Components/ShortcutDialog.h"
#include "Components/SwitchToggle.h"
#include "Components/ToggleRowButton.h"
#include "Focus/FocusSettingWin.h"
#include "FocusTestSupport.h"
#include "Platform/BlurBehind.h"
#include "Platform/InputEvent.h"
#include "Services/AppPrompts.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

using namespace vl;
using namespace vl::test;

namespace {

class FocusSettingViewTest : public FocusFixture {
protected:
    // A press at a fraction of the slider's width, as the user does.
    static void pressSlider(CustomSlider* slider, double fraction) {
        slider->resize(200, CustomSlider::height_);
        const QPointF at(fraction * slider->width(), 8);
        QMouseEvent press(QEvent::MouseButtonPress, at, slider->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &press);
    }
};

class OfferedBlur final : public BlurBehind {
public:
    bool offered = false;
    bool available() override { return offered; }
    bool request(WindowNumber, const std::vector<QRect>&) override { return true; }
    bool clear(WindowNumber) override { return true; }
};

} // namespace

// The note under the blur slider shows only where a compositor runs that does not blur: there
// the blur is a tint. Without a compositor Focus blurs its own picture of the screen.
TEST_F(FocusSettingViewTest, TheBlurNoteSaysWhenTheCompositorCannotBlur) {
    auto blur = std::make_shared<OfferedBlur>();
    BlurBehind::setShared(blur);
    const struct {
        bool compositor;
        bool offered;
        bool note;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        compositor = c.compositor;
        blur->offered = c.offered;
        FocusSettingView page;
        EXPECT_EQ(!page.controls().blurNote->isHidden(), c.note) << c.compositor << c.offered;
    }
    BlurBehind::setShared(nullptr);
}

TEST_F(FocusSettingViewTest, OpeningAndReloadingWriteNothing) {
    PostCounter posts("FocusConfigChanged");
    const QString before = QString::fromUtf8(SettingsStore::shared().value("focusOpacity").toByteArray());
    FocusSettingView page;
    page.show();
    drainQueue();
    EXPECT_EQ(posts.count, 0);

    // A change made elsewhere moves the page's controls without an echo.
    SettingsStore::shared().setValue("focus", false);
    SettingsStore::shared().setValue("focusAnimation", false);
    NotificationCenter::shared().post("FocusConfigChanged");
    EXPECT_EQ(posts.count, 1);
    EXPECT_FALSE(page.controls().enable->isChecked());
    EXPECT_TRUE(page.controls().disabledOverlay->isVisible());
    EXPECT_FALSE(page.controls().sections->isEnabled());
    EXPECT_FALSE(page.controls().animation->isOn());
    EXPECT_TRUE(page.controls().durationRow->isHidden());
}

TEST_F(FocusSettingViewTest, DefaultLabels) {
    FocusSettingView page;
    const auto& c = page.controls();
    EXPECT_TRUE(c.opacityLabel->text().endsWith("10%")) << c.opacityLabel->text().toStdString();
    EXPECT_TRUE(c.blurLabel->text().endsWith("100%"));
    EXPECT_TRUE(c.durationLabel->text().contains("0.4"));
    EXPECT_TRUE(c.distanceLabel->text().endsWith("60%"));
    EXPECT_EQ(c.style->currentData().toString(), "Dot");
    EXPECT_EQ(c.style->count(), 3);
    EXPECT_EQ(c.shortcut->text(), ShortcutButton::textFor(std::nullopt, ~std::uint64_t(0)));
    // Panel hiding is shown but cannot be changed on this desktop.
    EXPECT_FALSE(c.systemUI->isEnabled());
    EXPECT_FALSE(c.systemUINote->text().isEmpty());
}

TEST_F(FocusSettingViewTest, UserChangesAreWrittenAndAnnouncedOnce) {
    FocusSettingView page;
    const auto& c = page.controls();
    PostCounter posts("FocusConfigChanged");

    pressSlider(c.opacity, 0.5); // 0.45 on the 0 to 0.9 track
    EXPECT_NEAR(Focus::opacity(), 0.45, 1e-9);
    EXPECT_EQ(posts.count, 1);
    EXPECT_TRUE(c.opacityLabel->text().endsWith("45%"));
    pressSlider(c.opacity, 0.5); // the same value again: nothing new
    EXPECT_EQ(posts.count, 1);
    pressSlider(c.opacity, 1.0);
    EXPECT_NEAR(Focus::opacity(), 0.9, 1e-9);
    pressSlider(c.duration, 0.0);
    EXPECT_NEAR(Focus::duration(), 0.3, 1e-9);

    c.color->activated(c.color->findData("DynamicGradient"));
    EXPECT_EQ(Focus::color(), FocusColor::dynamicGradient);
    c.animation->setOn(false);
    EXPECT_FALSE(Focus::animation());
    EXPECT_TRUE(c.durationRow->isHidden());
    EXPECT_NEAR(Focus::duration(), 0.3, 1e-9); // hiding the row keeps the value
    c.enable->click();
    EXPECT_FALSE(Focus::isEnabled());
    EXPECT_EQ(posts.count, 6);
}

TEST_F(FocusSettingViewTest, HolderReusesItsWindowAndAnnouncesEveryShow) {
    PostCounter executed("FunctionExecuted");
    auto& holder = FocusSettingWin::shared();
    holder.show();
    QWidget* window = holder.window();
    ASSERT_TRUE(window);
    holder.show();
    EXPECT_EQ(holder.window(), window);
    EXPECT_EQ(executed.count, 2);
    EXPECT_TRUE(window->findChild<FocusSettingView*>());
    holder.close();
    drainQueue();
    EXPECT_EQ(holder.window(), nullptr);
}

// A key without a modifier would be taken from every application, so the app never claims it: the
// dialog says so and stays open for another try, and the stored shortcut stays as it was. A
// function key alone is claimed, so it is kept.
TEST_F(FocusSettingViewTest, AShortcutWithoutAModifierIsRefusedInTheDialogWithItsMessage) {
    QStringList prompts;
    AppPrompts::setToastPresenter([&](const QString& message) { prompts << message; });
    FocusSettingView page;
    struct Case {
        const char* what;
        std::uint16_t key;
        std::uint64_t flags;
        bool stored;
    };
    const Case cases[] = {
        {"A alone", 0, 0, false},
        {"Caps Lock is no modifier", 0, 0x10000, false},
        {"F5 alone", 96, 0, true},
        {"Ctrl+Alt+A", 0, EventFlags::Control | EventFlags::Option, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        SettingsStore::shared().setValue("focusShortcutKey", 3u);
        SettingsStore::shared().setValue("focusShortcutFlags", qulonglong(EventFlags::Shift));
        page.controls().shortcut->click();
        QPointer<ShortcutDialog> dialog = page.findChild<ShortcutDialog*>();
        ASSERT_TRUE(dialog);
        dialog->shortcutRecorded(c.key, c.flags);
        drainQueue();
        dialog->save();
        drainQueue();
        if (c.stored) {
            EXPECT_EQ(Focus::shortcutKey(), c.key);
            EXPECT_EQ(Focus::shortcutFlags(), c.flags);
            EXPECT_TRUE(prompts.isEmpty());
        } else {
            EXPECT_EQ(Focus::shortcutKey(), 3) << "kept as it was";
            EXPECT_EQ(Focus::shortcutFlags(), EventFlags::Shift);
            EXPECT_EQ(prompts, QStringList{localized("focus.settings.shortcut.needs_modifier")});
            ASSERT_TRUE(dialog);
            EXPECT_TRUE(dialog->isVisible()) << "open for another try";
        }
        if (dialog) dialog->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(dialog);
    }
    AppPrompts::resetPresenters();
}
