/*
 * Checks the small controls by building each one directly and reading back its size hint, text,
 * scale or colour. Clicks are sent to the widget at a point inside it and counted through the
 * clicked signal. Only the test of the disabled button depends on time, which it moves forward
 * itself with advance. Expected sizes are worked out from the button's own font where text is
 * involved, so they hold whatever font the machine has.
 */
#include "Base/Localization.h"
#include "Components/CommonButton.h"
#include "Components/SelectAddButton.h"
#include "Components/SettingsCard.h"
#include "Components/ShortcutButton.h"
#include "Input/Keyboard.h"
#include "KitTestSupport.h"
#include "Platform/InputEvent.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vl {
namespace {

class CommonButtonTest : public test::ManualClockTest {};

TEST_F(CommonButtonTest, DisabledButtonShrinksIgnoresClicksAndEasesBack) {
    CommonButton button("Save", ButtonStyle::primary, ButtonSize::normal);
    button.resize(button.sizeHint());
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    button.setDisabled(true);
    advance(0.1);
    EXPECT_DOUBLE_EQ(button.scale(), 0.95);
    test::sendClick(&button, QPointF(5, 5));
    EXPECT_EQ(clicks, 0);

    button.setDisabled(false);
    // The shrink was complete after 0.1, so 0.05 lands part of the way back. The next step brings
    // the total to 0.11, past the end, where the scale must be exactly 1 again.
    advance(0.05);
    EXPECT_GT(button.scale(), 0.95);
    EXPECT_LT(button.scale(), 1.0);
    advance(0.06);
    EXPECT_DOUBLE_EQ(button.scale(), 1.0);
    test::sendClick(&button, QPointF(5, 5));
    EXPECT_EQ(clicks, 1);
}

TEST(CommonButton, SizesChangeOnlyTheText) {
    CommonButton tiny("Go", ButtonStyle::secondary, ButtonSize::tiny);
    CommonButton large("Go", ButtonStyle::secondary, ButtonSize::large);
    EXPECT_EQ(tiny.font().pixelSize(), 10);
    EXPECT_EQ(large.font().pixelSize(), 16);
    // Each text is measured in its own button's font and taken off the hint. What remains is the
    // padding, 32 across and 12 down, equal at both sizes.
    const QFontMetrics t(tiny.font()), l(large.font());
    EXPECT_EQ(tiny.sizeHint().width() - t.horizontalAdvance("Go"), 32);
    EXPECT_EQ(large.sizeHint().width() - l.horizontalAdvance("Go"), 32);
    EXPECT_EQ(tiny.sizeHint().height() - t.height(), 12);
    EXPECT_EQ(large.sizeHint().height() - l.height(), 12);
}

TEST(SelectAddButton, IconAndChipSizes) {
    SelectAddButton icon(Qt::blue, 12, SelectAddButtonStyle::icon);
    EXPECT_DOUBLE_EQ(icon.symbolSize(), 16);
    EXPECT_EQ(icon.sizeHint(), QSize(16, 16));
    SelectAddButton chip(Qt::blue, 12, SelectAddButtonStyle::button);
    EXPECT_DOUBLE_EQ(chip.symbolSize(), 11);
    EXPECT_EQ(chip.sizeHint(), QSize(28, 16));
}

TEST(ShortcutButton, ShowsTheInvitationOrTheShortcut) {
    ShortcutButton none(std::nullopt, 0);
    EXPECT_EQ(none.text(), localized("quova.shortcut.dialog.click_to_set"));
    // A key code is present here, even though it is noKey, so the button shows the shortcut's
    // text. The invitation above comes from having no key code at all.
    ShortcutButton stored(Keyboard::noKey, ~std::uint64_t(0));
    EXPECT_EQ(stored.text(), Keyboard::shortcutText(Keyboard::noKey, ~std::uint64_t(0)));
    ShortcutButton set(std::uint16_t(49), EventFlags::Command);
    EXPECT_EQ(set.text(), Keyboard::shortcutText(49, EventFlags::Command));
    int taps = 0;
    QObject::connect(&set, &QAbstractButton::clicked, [&] { ++taps; });
    set.resize(200, set.sizeHint().height());
    test::sendClick(&set, QPointF(100, 5));
    EXPECT_EQ(taps, 1);
}

TEST(SettingsCard, TakesThePageWidthAndPadsTheContent) {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QLabel("Narrow");
    // The fixed size keeps the label from stretching with the page, so the card alone has to take
    // up the extra width.
    content->setFixedSize(60, 30);
    SettingsCard* card = settingsCard(content);
    layout->addWidget(card);
    page.resize(400, 200);
    page.show();
    // Lays the page out at once, so the sizes below can be read without running the event loop.
    layout->activate();
    EXPECT_EQ(card->width(), 400);
    EXPECT_EQ(card->sizeHint().height(), 30 + 20);
    // A label 60 wide centred in 400 covers 170 to 229, whose whole-number centre is 199. Hence
    // the tolerance of 1.
    EXPECT_NEAR(content->geometry().center().x(), 200, 1);
    // The palette is set on the page after the card was made, so the card must follow the palette
    // it inherits. For an opaque text colour the expected alpha is 0.5 * 0.05 = 0.025.
    page.setPalette(test::darkPalette());
    EXPECT_NEAR(card->background().alphaF(),
                test::darkPalette().color(QPalette::WindowText).alphaF() * 0.5 * 0.05, 1e-3);
}

} // namespace
} // namespace vl
