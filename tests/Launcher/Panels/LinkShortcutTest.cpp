/*
 * Checks how a launcher link gets a keyboard shortcut, at three depths: the check function on
 * plain arguments, LinkShortcutDialog::apply on the model, and an open sheet that records and
 * saves. A refused combination adds to errors and leaves the record as it was, while one already
 * in use adds to warnings and is stored all the same. The fixture supplies two folder links in one
 * panel and a list of feature shortcuts to collide with. Results are read after settling, because
 * changes may still be on their way to the record.
 */
#include "EditingFixture.h"

#include "Base/Localization.h"
#include "Components/ShortcutDialog.h"
#include "Input/Keyboard.h"
#include "Launcher/Panels/LinkShortcutCheck.h"
#include "Launcher/Panels/LinkShortcutDialog.h"
#include "Store/LinkShortcut.h"

#include <QKeyEvent>
#include <QPointer>

namespace vl::test {
namespace {

using namespace linkshortcutcheck;

// Codes as the shortcut record holds them, not Qt key values: the last test expects a Qt::Key_K
// press to be recorded as 40.
constexpr quint16 kKeyK = 40;
constexpr quint16 kKeyF5 = 96;

class LinkShortcuts : public EditingFixture {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        // The lambda reads features when it is called, so a test can fill the list after SetUp.
        setFeatureShortcutsProvider([this] { return features; });
        panel = addPanel("P");
        first = placeFolder("first", panel, 1);
        second = placeFolder("second", panel, 2);
        loadModel();
    }
    void TearDown() override {
        // The provider captured this fixture, so it must be replaced before the fixture is
        // destroyed.
        setFeatureShortcutsProvider({});
        EditingFixture::TearDown();
    }
    std::optional<LinkShortcut> shortcutOf(const QString& path) {
        settleAll();
        return record(path).shortcut;
    }

    QList<FeatureShortcut> features;
    qint64 panel = 0;
    QString first;
    QString second;
};

TEST_F(LinkShortcuts, ABareOrShiftOnlyKeyIsRefusedExceptAFunctionKey) {
    const Verdict bare = check(kKeyK, 0, first, model->linkData(), {});
    ASSERT_TRUE(bare.refusal.has_value());
    EXPECT_EQ(*bare.refusal,
              localized("launcher.shortcut.needs_modifier").arg(Keyboard::displayKeyName(kKeyK)));
    const Verdict shifted = check(kKeyK, kShiftFlag, first, model->linkData(), {});
    ASSERT_TRUE(shifted.refusal.has_value());
    EXPECT_EQ(*shifted.refusal,
              localized("launcher.shortcut.needs_modifier").arg(Keyboard::shortcutText(kKeyK, kShiftFlag)));
    struct Case {
        quint16 key;
        quint64 flags;
        bool refused;
    };
    // K passes only with Ctrl, Option or Command among its flags; Shift and the bit 0x10000 count
    // for nothing. F5 passes even bare.
    const Case cases[] = {
        {kKeyK, 0x10000, true}, // Caps Lock and other non-modifier bits do not make a key usable
        {kKeyK, kShiftFlag | 0x10000, true},
        {kKeyF5, 0, false},
        {kKeyF5, kShiftFlag, false},
        {kKeyK, kControlFlag, false},
        {kKeyK, kControlFlag | kShiftFlag, false},
        {kKeyK, kOptionFlag, false},
        {kKeyK, kCommandFlag | kShiftFlag, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check(c.key, c.flags, first, model->linkData(), {}).refusal.has_value(), c.refused)
            << c.key << " " << c.flags;

    // One entry in errors also shows that the check calls above report nothing by themselves.
    LinkShortcutDialog::apply(*model, first, kKeyK, 0);
    EXPECT_FALSE(shortcutOf(first).has_value());
    EXPECT_EQ(errors.size(), 1);
    LinkShortcutDialog::apply(*model, first, kKeyF5, 0);
    ASSERT_TRUE(shortcutOf(first).has_value());
    EXPECT_EQ(shortcutOf(first)->keyCode, kKeyF5);
}

TEST_F(LinkShortcuts, ACombinationInUseIsStoredAndNamedInAWarning) {
    LinkShortcutDialog::apply(*model, first, kKeyK, kControlFlag | kShiftFlag);
    ASSERT_TRUE(shortcutOf(first).has_value());
    EXPECT_TRUE(warnings.isEmpty());
    // Setting it again on the same link is no conflict.
    LinkShortcutDialog::apply(*model, first, kKeyK, kControlFlag | kShiftFlag);
    EXPECT_TRUE(warnings.isEmpty());

    // The extra bit 0x10000 must not hide the conflict: the flags differ from those of the first
    // link, yet the warning names that link.
    LinkShortcutDialog::apply(*model, second, kKeyK, kControlFlag | kShiftFlag | 0x10000);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(record(first).displayName()));
    EXPECT_TRUE(shortcutOf(second).has_value());

    // Warnings pile up over the test, so the feature conflict is the second entry. Its text takes
    // the combination first, then the feature's name.
    features = {{"Focus", kKeyF5, kOptionFlag}};
    LinkShortcutDialog::apply(*model, second, kKeyF5, kOptionFlag);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[1], localized("launcher.shortcut.used_by_feature")
                               .arg(Keyboard::shortcutText(kKeyF5, kOptionFlag), QString("Focus")));

    // Nothing recorded: the link's shortcut goes.
    LinkShortcutDialog::apply(*model, second, std::nullopt, 0);
    EXPECT_FALSE(shortcutOf(second).has_value());
}

TEST_F(LinkShortcuts, ARefusedCombinationKeepsTheSheetOpenWithTheMessage) {
    ShortcutDialog* dialog = LinkShortcutDialog::open(*model, record(first), nullptr);
    ASSERT_NE(dialog, nullptr);
    // Turns null if the sheet is deleted on closing, so the later checks accept a deleted sheet as
    // well as a hidden one.
    QPointer<ShortcutDialog> open = dialog;
    dialog->shortcutRecorded(kKeyK, kShiftFlag);
    settleAll();
    dialog->save();
    settleAll();
    ASSERT_TRUE(open);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(Keyboard::shortcutText(kKeyK, kShiftFlag)));
    EXPECT_FALSE(shortcutOf(first).has_value());

    // Recorded again with Ctrl: stored, and the sheet closes.
    dialog->shortcutRecorded(kKeyK, kControlFlag | kShiftFlag);
    settleAll();
    dialog->save();
    settleAll();
    EXPECT_TRUE(!open || !open->isVisible());
    ASSERT_TRUE(shortcutOf(first).has_value());
    EXPECT_EQ(shortcutOf(first)->keyCode, kKeyK);
    // Still the one error from the refused save: the accepted one added none.
    EXPECT_EQ(errors.size(), 1);
    if (open) open->close();
    settleAll();
}

TEST_F(LinkShortcuts, TheRecorderListensOnlyInsideItsOwnSheet) {
    ShortcutDialog* dialog = LinkShortcutDialog::open(*model, record(first), nullptr);
    ASSERT_NE(dialog, nullptr);
    QWidget elsewhere;
    elsewhere.show();
    settleAll();
    // The sheet may already be recording when it opens, and a toggle would then switch it off.
    if (!dialog->recorder().recordingState().isRecording) dialog->toggleRecording();
    settleAll();
    ASSERT_TRUE(dialog->recorder().recordingState().isRecording);
    // A key press delivered to another widget is not recorded.
    QKeyEvent outside(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
    QCoreApplication::sendEvent(&elsewhere, &outside);
    settleAll();
    // Fails only if K was taken; no key, or a different one, is fine here. Recording must also go
    // on, or the second press would prove nothing.
    EXPECT_FALSE(dialog->currentKeyCode().has_value() && *dialog->currentKeyCode() == kKeyK);
    ASSERT_TRUE(dialog->recorder().recordingState().isRecording);
    // The same press in the sheet is.
    QKeyEvent inside(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
    QCoreApplication::sendEvent(dialog, &inside);
    settleAll();
    ASSERT_TRUE(dialog->currentKeyCode().has_value());
    EXPECT_EQ(*dialog->currentKeyCode(), kKeyK);
    EXPECT_EQ(dialog->currentFlags(), kControlFlag);
    dialog->stopRecording();
    dialog->close();
    settleAll();
}

} // namespace
} // namespace vl::test
