// The page area over the simulated desktop: what the page's window hears as the window's focus
// and activation change and as keys reach the area.
#include "Browser/PageArea.h"
#include "Platform/Sim/SimEmbeddedClient.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vl {
namespace {

using test::waitUntil;

// X key codes and modifier state as the desktop reports them (a US keyboard).
constexpr std::uint32_t kShiftCode = 50, kACode = 38, kTabCode = 23, kShiftState = 1;

// One line per event, readable in a failure.
std::string lines(const QStringList& heard) {
    return heard.join(QStringLiteral(", ")).toStdString();
}

// A window with a field before the page area and one after it, shown and active.
struct Scene {
    // Members are initialised in the order they are declared, so the desktop must come before the
    // area and the page that are built from it. Destruction runs the other way, so this reference
    // to the desktop also outlasts the window and the area in it.
    std::shared_ptr<sim::SimEmbeddedClient> desktop = std::make_shared<sim::SimEmbeddedClient>();
    QWidget window;
    // The window owns its three children, hence the plain pointers. Qt chains widgets for Tab in
    // the order they are created, so declaring the fields around the area is what puts one before
    // it and one after it for tabOut(). The layout order alone would not do that.
    QLineEdit* before = new QLineEdit(&window);
    PageArea* area = new PageArea(desktop, &window);
    QLineEdit* after = new QLineEdit(&window);
    WindowNumber page = desktop->createForeignWindow();

    Scene() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        // The stretch gives the area the spare height, so a taller window means a taller area.
        layout->addWidget(area, 1);
        layout->addWidget(after);
        window.resize(400, 300);
        window.show();
        window.activateWindow();
    }
    // Activation arrives through the event loop some time after it is asked for. The tests wait
    // for it before they embed a page, since what the page hears first depends on whether the
    // window is active.
    bool active() {
        return waitUntil([&] { return window.isActiveWindow(); });
    }
    // The slot's number is known only at run time, so this first expected entry is built per scene
    // rather than written into the tables.
    QString embedded() { return QStringLiteral("embedded in %1").arg(area->slotWindow()); }

    // A key as the window system delivers it: to the focused widget, after the shortcuts.
    void key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, std::uint32_t code,
             std::uint32_t state, const QString& text = {}) {
        // The 0 is the native virtual key. The key code and the desktop's own modifier state
        // travel in the native fields beside it, separate from Qt's key and modifiers, and those
        // two numbers are what the page's record shows.
        QKeyEvent event(type, key, modifiers, code, 0, state, text);
        QWidget* to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        QApplication::sendEvent(to, &event);
    }
    // Both halves carry the same state. A modifier key has a different state at its press and its
    // release, so the Shift case calls key() directly.
    void press(int k, Qt::KeyboardModifiers m, std::uint32_t code, std::uint32_t state,
               const QString& text = {}) {
        key(QEvent::KeyPress, k, m, code, state, text);
        key(QEvent::KeyRelease, k, m, code, state, text);
    }
};

// Another window of the app takes the activation, then hands it back.
void switchAwayAndBack(Scene& s) {
    QWidget other;
    other.show();
    other.activateWindow();
    // The wait makes sure the deactivation has really happened before the window is activated
    // again; two requests in a row could otherwise pass without the change the callers look for.
    ASSERT_TRUE(waitUntil([&] { return other.isActiveWindow(); }));
    s.window.activateWindow();
    ASSERT_TRUE(s.active());
}

TEST(PageArea, ThePageHearsOfFocusActivationAndKeysAsTheyChange) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> act;
        QStringList heard; // after "embedded in <slot>"
    };
    const std::vector<Case> cases = {
        {"embedded while another field has the keyboard",
         [](Scene& s) {
             // Focus is set before the client, so the page is embedded while the keyboard is
             // elsewhere and hears of the activation alone.
             s.before->setFocus();
             s.area->setClient(s.page);
         },
         {"window activate"}},
        {"embedded while the area has the keyboard",
         [](Scene& s) {
             s.area->setFocus();
             s.area->setClient(s.page);
         },
         {"window activate", "focus in"}},
        {"focus into the page and out to a field",
         [](Scene& s) {
             s.before->setFocus();
             s.area->setClient(s.page);
             s.area->setFocus(Qt::OtherFocusReason);
             s.after->setFocus(Qt::OtherFocusReason);
         },
         {"window activate", "focus in", "focus out"}},
        {"the window loses and regains activation with a field focused",
         [](Scene& s) {
             s.before->setFocus();
             s.area->setClient(s.page);
             switchAwayAndBack(s);
         },
         {"window activate", "window deactivate", "window activate"}},
        {"the window loses and regains activation with the page focused",
         [](Scene& s) {
             s.area->setFocus();
             s.area->setClient(s.page);
             switchAwayAndBack(s);
         },
         {"window activate", "focus in", "window deactivate", "focus out", "window activate", "focus in"}},
        {"while the page's dialog is up the page hears the window go but not come back, then as it stands",
         [](Scene& s) {
             s.area->setFocus();
             s.area->setClient(s.page);
             s.area->setPageModal(true);
             switchAwayAndBack(s);
             // This move away is still told, as the second "focus out" in the list. The activation
             // and focus regained while modal leave no entry of their own; one "window activate"
             // and one "focus in" follow when the modal state ends.
             s.after->setFocus(Qt::OtherFocusReason);
             s.area->setFocus(Qt::OtherFocusReason);
             s.area->setPageModal(false);
         },
         {"window activate", "focus in", "window deactivate", "focus out", "focus out", "window activate",
          "focus in"}},
        {"Shift+a typed into the page",
         [](Scene& s) {
             s.area->setFocus();
             s.area->setClient(s.page);
             // X reports the modifiers as they were just before the event, so Shift's own press
             // has state 0 and its release state 1. Qt's modifiers are the reverse: set on the
             // press, cleared on the release.
             s.key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, kShiftCode, 0);
             s.press(Qt::Key_A, Qt::ShiftModifier, kACode, kShiftState);
             s.key(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, kShiftCode, kShiftState);
         },
         {"window activate", "focus in", "key press 50 state 0", "key press 38 state 1",
          "key release 38 state 1", "key release 50 state 1"}},
        {"Tab and Shift+Tab go to the page, not to the next field",
         [](Scene& s) {
             s.area->setFocus();
             s.area->setClient(s.page);
             s.press(Qt::Key_Tab, Qt::NoModifier, kTabCode, 0);
             // Qt turns Shift+Tab into a key of its own, Key_Backtab, but the keyboard key is the
             // same: the page gets code 23 again, told apart only by state 1.
             s.press(Qt::Key_Backtab, Qt::ShiftModifier, kTabCode, kShiftState);
             EXPECT_EQ(QApplication::focusWidget(), s.area);
         },
         {"window activate", "focus in", "key press 23 state 0", "key release 23 state 0",
          "key press 23 state 1", "key release 23 state 1"}},
        {"a key the desktop did not send (no key code) is not passed on",
         [](Scene& s) {
             s.area->setFocus();
             s.area->setClient(s.page);
             s.press(Qt::Key_A, Qt::NoModifier, 0, 0);
         },
         {"window activate", "focus in"}},
        {"keys typed into another field stay there",
         [](Scene& s) {
             s.before->setFocus();
             s.area->setClient(s.page);
             // A line edit inserts the event's text, not its key, so the text must be given for
             // the field to show "a".
             s.press(Qt::Key_A, Qt::NoModifier, kACode, 0, QStringLiteral("a"));
             EXPECT_EQ(s.before->text(), QStringLiteral("a"));
         },
         {"window activate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene per case brings its own desktop and page, so the record starts empty and can
        // be compared whole, order included.
        Scene s;
        ASSERT_TRUE(s.active());
        c.act(s);
        EXPECT_EQ(lines(s.desktop->received(s.page)), lines(QStringList{s.embedded()} + c.heard));
        // A window in an X client's save set survives that client's end instead of being destroyed
        // along with the window it was embedded in.
        EXPECT_TRUE(s.desktop->inSaveSet(s.page));
    }
}

TEST(PageArea, ANewClientHearsTheStateAsItStandsAndTheOldOneNothingMore) {
    Scene s;
    ASSERT_TRUE(s.active());
    s.area->setFocus();
    s.area->setClient(s.page);
    // The host made its view's window anew (as for GL) and reports the new one.
    const WindowNumber renewed = s.desktop->createForeignWindow();
    s.area->setClient(renewed);
    // The old window goes only after the new one has taken its place, so its end must not disturb
    // the new client: the key and the focus change that follow still have to reach it.
    s.desktop->destroyForeignWindow(s.page);
    s.press(Qt::Key_A, Qt::NoModifier, kACode, 0);
    s.after->setFocus();
    EXPECT_EQ(lines(s.desktop->received(renewed)),
              lines({s.embedded(), "window activate", "focus in", "key press 38 state 0",
                     "key release 38 state 0", "focus out"}));
    // The old window had heard its own embedding, so an empty record means that destroying it
    // dropped the record and nothing was added afterwards.
    EXPECT_TRUE(s.desktop->received(s.page).isEmpty()) << "a window destroyed hears nothing";
    EXPECT_FALSE(s.desktop->inSaveSet(s.page));
}

TEST(PageArea, WithoutAClientKeysAreDroppedAndTabStaysWithThePage) {
    Scene s;
    ASSERT_TRUE(s.active());
    s.area->setFocus();
    s.press(Qt::Key_A, Qt::NoModifier, kACode, 0);
    s.press(Qt::Key_Tab, Qt::NoModifier, kTabCode, 0);
    EXPECT_EQ(QApplication::focusWidget(), s.area);
    // The host is gone: what follows goes nowhere, also not to the window it had.
    s.area->setClient(s.page);
    // Zero stands for no client. The area still has the focus here, yet neither the key nor the
    // later loss of focus is added to the page's record, which ends at "focus in".
    s.area->setClient(0);
    s.press(Qt::Key_A, Qt::NoModifier, kACode, 0);
    s.before->setFocus();
    EXPECT_EQ(lines(s.desktop->received(s.page)), lines({s.embedded(), "window activate", "focus in"}));
    EXPECT_TRUE(s.before->text().isEmpty());
}

TEST(PageArea, APressInThePageAndTabLeavingItMoveTheKeyboard) {
    Scene s;
    ASSERT_TRUE(s.active());
    s.before->setFocus();
    s.area->setClient(s.page);

    s.area->pagePressed();
    EXPECT_EQ(QApplication::focusWidget(), s.area);
    s.area->tabOut(true);
    EXPECT_EQ(QApplication::focusWidget(), s.after);
    s.area->pagePressed();
    s.area->tabOut(false);
    EXPECT_EQ(QApplication::focusWidget(), s.before);
    // The user clicked elsewhere before the page's Tab-out arrived: the keyboard stays there.
    s.area->tabOut(true);
    // A step forward from the first field would have landed on the area, so the focus staying put
    // shows that tabOut() does nothing while the area lacks the keyboard.
    EXPECT_EQ(QApplication::focusWidget(), s.before);
    // Two presses give the two "focus in" entries and two Tab-outs the two "focus out" entries;
    // the third Tab-out adds none.
    EXPECT_EQ(lines(s.desktop->received(s.page)),
              lines({s.embedded(), "window activate", "focus in", "focus out", "focus in", "focus out"}));
}

TEST(PageArea, AModalDialogOverTheWindowAndTheSlotsSizeAreReported) {
    Scene s;
    ASSERT_TRUE(s.active());
    std::vector<bool> blocked;
    std::vector<QSize> sizes;
    s.area->onBlockedChanged = [&](bool b) { blocked.push_back(b); };
    s.area->onSlotResized = [&](QSize size) { sizes.push_back(size); };

    auto* dialog = new QDialog(&s.window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // open() returns at once, unlike exec(), so the test can go on to wait for the report and
    // close the dialog itself. The dialog then deletes itself, so the pointer must not be used
    // after reject().
    dialog->open();
    ASSERT_TRUE(waitUntil([&] { return blocked.size() == 1; }));
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return blocked.size() == 2; }));
    EXPECT_EQ(blocked, (std::vector<bool>{true, false}));

    const QSize before = s.area->size();
    s.window.resize(500, 420);
    // Layout may pass through several sizes, so only the latest one reported is compared with the
    // area's.
    ASSERT_TRUE(waitUntil([&] { return !sizes.empty() && sizes.back() == s.area->size(); }));
    // Growth in both directions rules out that the wait was met by a size reported before the
    // resize.
    EXPECT_GT(s.area->width(), before.width());
    EXPECT_GT(s.area->height(), before.height());
}

} // namespace
} // namespace vl
