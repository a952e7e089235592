/*
 * Checks the alerts put up by CancelAlert, OkAlert and LoadingAlert: which window each goes on,
 * what an answer sets off, and how the loading panel comes and goes. The fixture swaps the
 * application's quit and relaunch for recorders, so a test can answer yes and then read what was
 * asked for. A test shows a window, raises an alert, finds the message box among that window's
 * children and clicks a button by its response number. Where closing, replacing or deleting a box
 * finishes later, the test drains pending events before it looks again.
 */
#include "Components/AlertSupport.h"
#include "Components/CancelAlert.h"
#include "Components/DestructiveButton.h"
#include "Components/KitPrompts.h"
#include "Components/LoadingAlert.h"
#include "Components/OkAlert.h"
#include "Components/SheetKeys.h"
#include "Components/Toast.h"
#include "Components/WindowLevel.h"
#include "KitTestSupport.h"
#include "Services/AppPrompts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <stdexcept>

namespace vl {
namespace {

// Records what the alerts ask of the application instead of quitting or relaunching.
class AlertTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both lambdas capture this fixture, so they must not outlive it; TearDown puts empty
        // actions in their place.
        setAlertAppActions({[this] { ++terminations; }, [this](double delay) { restarts.push_back(delay); }});
    }
    // The order matters: the loading panel is ended and drained first, then leftover boxes are
    // deleted, and the recorders go last, so that work still pending in either drain reaches them.
    void TearDown() override {
        LoadingAlert::shared().hide();
        test::drain();
        // Windows local to a test are already destroyed here, along with their child boxes. This
        // catches boxes that had no such parent, as in the tests that open no window.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w)) w->deleteLater();
        // deleteLater only marks the boxes; they go once pending events are processed, before the
        // next test looks for a modal widget.
        test::drain();
        setAlertAppActions({});
    }

    // Searches children at every depth and skips hidden boxes, so a box already answered but not
    // yet deleted is not taken for the current one. Returns null when none is up.
    static QMessageBox* sheetOn(QWidget* parent) {
        for (auto* box : parent->findChildren<QMessageBox*>())
            if (box->isVisible()) return box;
        return nullptr;
    }
    // Buttons are matched by their "vlResponse" property, so the tests depend on neither label nor
    // position. FAIL leaves only this helper: the failure is recorded and the calling test goes
    // on.
    static void clickResponse(QMessageBox* box, int response) {
        for (QAbstractButton* button : box->buttons())
            if (button->property("vlResponse").toInt() == response) return button->click();
        FAIL() << "no button for response " << response;
    }
    int terminations = 0;
    // One entry for each relaunch asked for, holding the delay passed with it.
    std::vector<double> restarts;
};

TEST_F(AlertTest, ParentIsTheFirstVisibleOrdinaryWindowNeverAFloatingOne) {
    // Neither this visible floating tool window nor the ordinary window that is never shown
    // qualifies, so the answer stays null until settings is shown.
    QWidget floating(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    floating.show();
    QWidget hidden;
    EXPECT_EQ(CancelAlert::parentWindow(), nullptr);
    EXPECT_EQ(OkAlert::parentWindow(), nullptr);

    QWidget settings;
    settings.show();
    EXPECT_EQ(CancelAlert::parentWindow(), &settings);

    // An alert raised from a sheet goes on that sheet, never beneath it: on the active sheet,
    // and on the open sheet while no window of ours is active.
    QDialog sheet(&settings);
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    // Activation is only a request, which the platform may not grant; hence the two branches
    // below.
    sheet.activateWindow();
    test::drain();
    if (QApplication::activeWindow() == &sheet) {
        EXPECT_EQ(CancelAlert::parentWindow(), &sheet);
        EXPECT_EQ(OkAlert::parentWindow(), &sheet);
        EXPECT_EQ(LoadingAlert::parentWindow(), &sheet);
    } else {
        EXPECT_EQ(QApplication::activeWindow(), nullptr);
        EXPECT_EQ(CancelAlert::parentWindow(), &sheet) << "the open sheet, not the window beneath it";
    }
}

// With no window open the other two alerts get a null parent, but the loading alert still gets a
// widget: one pixel square, hidden and fully transparent.
TEST_F(AlertTest, LoadingAlertWithoutWindowsUsesAnInvisiblePlaceholder) {
    QWidget* parent = LoadingAlert::parentWindow();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->size(), QSize(1, 1));
    EXPECT_FALSE(parent->isVisible());
    EXPECT_DOUBLE_EQ(parent->windowOpacity(), 0.0);
}

TEST_F(AlertTest, CancelAlertSheetConfirmRunsCallbackThenQuits) {
    QWidget window;
    window.show();
    int confirmed = 0;
    // Both flags are set on purpose, to show which one wins. The counters prove that the callback
    // and the quit each ran once, not which came first.
    CancelAlert::show(
        "Title", "Restart now?", "Yes", "No",
        {.terminateOnConfirm = true, .restartOnConfirm = true, .onConfirm = [&] { ++confirmed; }});
    QMessageBox* box = sheetOn(&window);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    clickResponse(box, AlertSupport::firstButton);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(restarts.empty()); // terminate wins over restart
}

TEST_F(AlertTest, CancelAlertRestartAndCancelPaths) {
    QWidget window;
    window.show();
    CancelAlert::show("", "Switch language?", "Yes", "No", {.restartOnConfirm = true, .onConfirm = {}});
    QMessageBox* box = sheetOn(&window);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().isEmpty()); // an empty title keeps the default heading
    clickResponse(box, AlertSupport::firstButton);
    // A yes with restartOnConfirm asks for one relaunch, with a delay of 0.3.
    EXPECT_EQ(restarts, std::vector<double>({0.3}));

    // With no options set, cancelling must leave the quit counter at 0; the next question sets
    // terminateOnCancel, and the same click takes it to 1.
    CancelAlert::show("T", "M", "Yes", "No", {});
    clickResponse(sheetOn(&window), AlertSupport::secondButton);
    EXPECT_EQ(terminations, 0);
    CancelAlert::show("T", "M", "Yes", "No", {.terminateOnCancel = true, .onConfirm = {}});
    clickResponse(sheetOn(&window), AlertSupport::secondButton);
    EXPECT_EQ(terminations, 1);
}

// Return answers with the default button: for a question whose yes destroys something
// (deleting a snapshot) that is the cancel button.
TEST_F(AlertTest, ReturnNeverConfirmsAQuestionThatDestroys) {
    kit::installSheetKeys();
    QWidget window;
    window.show();
    for (const bool destroys : {false, true}) {
        SCOPED_TRACE(destroys);
        int confirmed = 0;
        CancelAlert::show("T", "Delete it?", "Delete", "Cancel",
                          {.confirmDestroys = destroys, .onConfirm = [&] { ++confirmed; }});
        // A QPointer, because the box may be deleted in the drain after it is answered; it then
        // reads as null, which the last check accepts as closed.
        QPointer<QMessageBox> box = sheetOn(&window);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->property("vlResponse").toInt(),
                  destroys ? AlertSupport::secondButton : AlertSupport::firstButton);
        QPushButton* confirm = nullptr;
        for (QAbstractButton* button : box->buttons())
            if (button->property("vlResponse").toInt() == AlertSupport::firstButton)
                confirm = qobject_cast<QPushButton*>(button);
        ASSERT_NE(confirm, nullptr);
        // The destructive answer is drawn as such, and never as the default.
        EXPECT_EQ(kit::isMarkedDestructive(confirm), destroys);
        if (destroys) {
            EXPECT_EQ(confirm->palette().color(QPalette::ButtonText), kit::destructive(confirm->palette()));
            EXPECT_FALSE(confirm->isDefault());
        }
        // Sent straight to the box, so the result doesn't hang on which button has the focus. With
        // destroys false the default is the first button and confirmed becomes 1; with true it is
        // the second and confirmed stays 0.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &press);
        test::drain();
        EXPECT_EQ(confirmed, destroys ? 0 : 1);
        EXPECT_FALSE(box && box->isVisible()) << "Return left the question open";
    }
}

// Without a window to go on, an alert is app-modal above every window of ours (the launcher
// floats) and the caller goes on at once: no nested event loop runs inside the caller.
TEST_F(AlertTest, WithoutParentAlertsAreAppModalOnTopAndNeverBlockTheCaller) {
    bool confirmed = false;
    CancelAlert::show("T", "M", "Yes", "No", {.onConfirm = [&] { confirmed = true; }});
    // There is no parent window whose children could be searched, so the box is found as the
    // application's active modal widget.
    auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(WindowLevel::of(question), WindowLevel::popUpMenu);
    EXPECT_FALSE(confirmed);
    clickResponse(question, AlertSupport::firstButton);
    EXPECT_TRUE(confirmed);
    test::drain();

    bool done = false;
    OkAlert::show("", "Shared", false, true, [&] { done = true; });
    EXPECT_FALSE(done) << "the caller was held until the notice was dismissed";
    auto* notice = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(WindowLevel::of(notice), WindowLevel::popUpMenu);
    clickResponse(notice, AlertSupport::firstButton);
    EXPECT_TRUE(done);
    // The question set no restart option, so this single entry comes from the notice.
    EXPECT_EQ(restarts, std::vector<double>({0.3}));
}

// Follows the parent's window level through one cycle: normal, raised to popUpMenu with the panel,
// and normal again after hide.
TEST_F(AlertTest, LoadingAlertRaisesParentAndGivesItsLevelBack) {
    QWidget settings;
    settings.show();
    LoadingAlert::shared().show("Adding link");
    LoadingAlert::shared().show("Second text is ignored");
    test::drain();
    ASSERT_TRUE(LoadingAlert::shared().isShowing());
    QMessageBox* box = LoadingAlert::shared().loadingAlert();
    EXPECT_EQ(box->informativeText(), "Adding link");
    EXPECT_EQ(LoadingAlert::shared().loadingParentWindow(), &settings);
    EXPECT_EQ(WindowLevel::of(&settings), WindowLevel::popUpMenu);
    EXPECT_EQ(WindowLevel::of(box), WindowLevel::popUpMenu);
    ASSERT_EQ(box->buttons().size(), 1);
    // The panel's only button is disabled, so it offers the user nothing to click.
    EXPECT_FALSE(box->buttons().first()->isEnabled());

    bool hidden = false;
    LoadingAlert::shared().hide([&] { hidden = true; });
    test::drain();
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(LoadingAlert::shared().isShowing());
    EXPECT_EQ(WindowLevel::of(&settings), WindowLevel::normal);

    bool ran = false; // nothing showing: no completion
    LoadingAlert::shared().hide([&] { ran = true; });
    test::drain();
    EXPECT_FALSE(ran);
}

// A quit closes every window first and stops when one refuses: the loading panel, which the
// user cannot dismiss, never holds a quit back.
TEST_F(AlertTest, TheLoadingPanelNeverHoldsAQuitBack) {
    QWidget settings;
    settings.show();
    LoadingAlert::shared().show("Adding link");
    test::drain();
    // Held weakly, since closing the panel may delete it; the checks below treat a deleted box as
    // not visible.
    QPointer<QMessageBox> box = LoadingAlert::shared().loadingAlert();
    ASSERT_TRUE(box);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &escape);
    test::drain();
    EXPECT_TRUE(box && box->isVisible()) << "Escape dismissed the loading panel";

    QApplication::closeAllWindows(); // what a quit does before it ends the loop
    test::drain();
    EXPECT_FALSE(box && box->isVisible()) << "the panel refused the quit's close";
    EXPECT_FALSE(settings.isVisible());
}

TEST_F(AlertTest, LoadingScopeEndsTheAlertWhenTheWorkFails) {
    QWidget settings;
    settings.show();
    try {
        // The scope needs a named variable: a discarded temporary would be destroyed at the end of
        // this statement and end the alert at once. Here the throw unwinds the block and destroys
        // it.
        auto scope = LoadingAlert::shared().showScoped("Fetching");
        test::drain();
        ASSERT_TRUE(LoadingAlert::shared().isShowing());
        throw std::runtime_error("network down");
    } catch (const std::runtime_error&) {
    }
    test::drain();
    EXPECT_FALSE(LoadingAlert::shared().isShowing());
    EXPECT_EQ(WindowLevel::of(&settings), WindowLevel::normal);
}

TEST_F(AlertTest, QuestionWhileLoadingEndsTheLoadingSheetFirst) {
    QWidget settings;
    settings.show();
    LoadingAlert::shared().show("Working");
    test::drain();
    CancelAlert::show("T", "Question", "Yes", "No", {});
    // The question waits its turn: right after show the loading box is still the visible sheet,
    // and only the drain ends it and brings up the question.
    EXPECT_EQ(sheetOn(&settings), LoadingAlert::shared().loadingAlert()); // not yet replaced
    test::drain();
    EXPECT_FALSE(LoadingAlert::shared().isShowing());
    QMessageBox* question = sheetOn(&settings);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->informativeText(), "Question");
}

TEST_F(AlertTest, AppCorePromptsUseTheKit) {
    // Routes AppPrompts to the kit's alerts and toast. The presenters outlast this test, so they
    // are reset at its end.
    installKitPrompts();
    QWidget settings;
    settings.show();
    bool confirmed = false;
    // Of the three flags only the second is true, and it gives the 0.3 relaunch expected below.
    // The request is kept in a variable so that it can be shown again with confirmDestroys set.
    CancelAlertRequest request{"Language", "Restart now?", "Yes", "No",
                               false,      true,           false, [&] { confirmed = true; }};
    AppPrompts::showCancelAlert(request);
    QMessageBox* box = sheetOn(&settings);
    ASSERT_NE(box, nullptr);
    clickResponse(box, AlertSupport::firstButton);
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(restarts, std::vector<double>({0.3}));
    test::drain();

    // A question that removes something keeps Cancel as the answer to Return.
    request.confirmDestroys = true;
    AppPrompts::showCancelAlert(request);
    box = sheetOn(&settings);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->property("vlResponse").toInt(), AlertSupport::secondButton);
    clickResponse(box, AlertSupport::secondButton);
    test::drain();

    AppPrompts::showToast("Copied");
    EXPECT_EQ(ToastWin::shared().view()->message(), "Copied");
    // The toast window is shared too, so it is hidden here rather than left up for later tests.
    ToastWin::shared().hide();
    AppPrompts::resetPresenters();
}

} // namespace
} // namespace vl
