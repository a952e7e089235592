// What a new user does on the Space settings page, with the real pointer and keyboard on the test
// desktop: "+" opens the New Snapshot dialog, whose name field, choices, Cancel and Confirm all
// answer mouse clicks.
#include "Base/Localization.h"
#include "Components/ModeButtonLabel.h"
#include "Components/SelectAddButton.h"
#include "Input/Display/X11TestDesktop.h"
#include "Space/SnapshotDialog.h"
#include "Space/SpaceSettingView.h"
#include "Space/SpaceTestSupport.h"
#include "support/Display.h"
#include "support/WindowManagerSync.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace vl;
using namespace vl::test;

namespace {

// Waits stretch by VL_TEST_SLOWDOWN when the test runs under a slow tool.
int scaled(int ms) {
    const int factor = qEnvironmentVariableIntValue("VL_TEST_SLOWDOWN");
    return factor > 0 ? ms * factor : ms;
}

// X key codes by position (evdev + 8).
constexpr std::uint8_t kXKeyW = 17 + 8;
constexpr std::uint8_t kXKeyO = 24 + 8;

class SpaceSettingDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        x_ = x11::XConnection::open();
        ASSERT_NE(x_, nullptr);
        SettingsStore::useFile(settingsDir.filePath("defaults.json"));
        manager = std::make_unique<SpaceManager>(memoryStore(stored), SpaceManager::Presenter{});
        window = std::make_unique<QWidget>();
        window->setWindowTitle("Space settings (test)");
        auto* layout = new QVBoxLayout(window.get());
        page = new SpaceSettingView(*manager, window.get());
        layout->addWidget(page);
        window->move(200, 120);
        window->show();
        window->raise();
        window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return window->isVisible() && window->isActiveWindow(); }, scaled(5000)));
    }
    void TearDown() override {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<SnapshotDialog*>(widget)) widget->close();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        manager.reset();
        SettingsStore::useFile({});
    }

    // A click as a hand makes it: move there, press, release.
    void click(QWidget* widget, QPoint at = {}) {
        const QPoint point = widget->mapToGlobal(at.isNull() ? widget->rect().center() : at);
        const QPoint pixels = toDesktopPixels(point);
        pointer.moveTo(pixels.x(), pixels.y());
        waitUntil([&] { return QApplication::widgetAt(point) == widget; }, scaled(2000));
        pointer.button(1, true);
        pumpFor(scaled(30));
        pointer.button(1, false);
        pumpFor(scaled(30));
    }
    SnapshotDialog* shownDialog() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<SnapshotDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }
    SnapshotDialog* openDialog() {
        auto* add = page->findChild<SelectAddButton*>();
        EXPECT_NE(add, nullptr);
        if (!add) return nullptr;
        click(add);
        SnapshotDialog* dialog = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (dialog = shownDialog()) && !dialog->isLoading(); }, scaled(5000)))
            << "\"+\" opens the New Snapshot dialog";
        if (!dialog) return nullptr;
        EXPECT_TRUE(waitUntil([&] { return dialog->isActiveWindow(); }, scaled(5000)))
            << "the dialog did not get the keyboard";
        // It grew to its form once its window list came and was placed again: clicks go where
        // it stands once the window manager has moved it there.
        EXPECT_TRUE(windowManagerCaughtUp(*x_, scaled(5000)));
        return dialog;
    }

    QTemporaryDir settingsDir;
    QList<SpaceTable> stored;
    std::unique_ptr<SpaceManager> manager;
    std::unique_ptr<QWidget> window;
    SpaceSettingView* page = nullptr;
    Injector pointer;
    std::unique_ptr<x11::XConnection> x_;
};

} // namespace

TEST_F(SpaceSettingDesktop, PlusOpensTheDialogWhoseFieldsChoicesAndButtonsTakeClicks) {
    SnapshotDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);

    // The name field takes a click, then typing.
    auto* name = dialog->findChild<QLineEdit*>();
    ASSERT_NE(name, nullptr);
    click(name);
    EXPECT_TRUE(waitUntil([&] { return name->hasFocus(); }, scaled(3000)))
        << "a click puts the caret in the name";
    pointer.tap(kXKeyW);
    pointer.tap(kXKeyO);
    EXPECT_TRUE(waitUntil([&] { return name->text() == "wo"; }, scaled(3000))) << name->text().toStdString();

    // A choice takes a click.
    ModeButtonLabel* current = nullptr;
    for (auto* choice : dialog->findChildren<ModeButtonLabel*>())
        if (choice->text() == localized("space.screen.current")) current = choice;
    ASSERT_NE(current, nullptr);
    click(current);
    EXPECT_TRUE(waitUntil([&] { return current->isSelected(); }, scaled(3000)));

    // Cancel closes it and saves nothing.
    QPushButton* cancel = nullptr;
    for (auto* button : dialog->findChildren<QPushButton*>())
        if (button->text() == localized("quova.message.cancel")) cancel = button;
    ASSERT_NE(cancel, nullptr);
    click(cancel);
    EXPECT_TRUE(waitUntil([&] { return !shownDialog(); }, scaled(3000)));
    EXPECT_TRUE(stored.isEmpty());

    // Again, and Confirm saves the snapshot under the typed name.
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    name = dialog->findChild<QLineEdit*>();
    click(name);
    pointer.tap(kXKeyW);
    ASSERT_TRUE(waitUntil([&] { return name->text() == "w"; }, scaled(3000)));
    click(dialog->confirmButton());
    EXPECT_TRUE(waitUntil([&] { return stored.size() == 1; }, scaled(3000)));
    EXPECT_TRUE(waitUntil([&] { return !shownDialog(); }, scaled(3000)));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().name, "w");
}
