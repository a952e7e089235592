// The launcher window on the real X desktop. A hide or a teardown that comes while one of its
// tiles is being dragged (a hotkey, another feature running, the launcher stopping): the window
// and the tile live until the drag has ended, and the launcher is gone afterwards. Entering and
// leaving panel editing, and a panel swap, keep the panels on screen. The pointer is driven with
// XTest from a thread of its own, because the drag runs its own event loop here.
#include "Launcher/Window/LauncherWindowFixture.h"

#include "Components/ShortcutDialog.h"
#include "Input/Display/XTestDrag.h"
#include "Launcher/Panels/EditingPrompts.h"
#include "Launcher/Panels/LinkButton.h"
#include "Launcher/Panels/LinkShortcutDialog.h"
#include "Launcher/Panels/MainPanelView.h"
#include "Launcher/Panels/PanelLinkList.h"
#include "Launcher/Panels/PanelWidgetOrder.h"
#include "Launcher/Window/LauncherMainView.h"
#include "Platform/X11/XConnection.h"
#include "Store/StoreTestSupport.h"
#include "support/Display.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <thread>

namespace vl::test {
namespace {

class LauncherWinDesktop : public LauncherWindowFixture {
protected:
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        LauncherWindowFixture::SetUp();
        // On a scaled desktop (Xft.dpi 192) the window is placed on the real screen: the simulated
        // one takes its pixels and its scale.
        const QScreen* real = QGuiApplication::primaryScreen();
        if (const qreal scale = real->devicePixelRatio(); scale != 1.0) {
            desktop->removeScreen(1);
            desktop->removeScreen(0);
            const auto pixels = [scale](const QRect& points) {
                return QRectF(QPointF(points.topLeft()) * scale, QSizeF(points.size()) * scale);
            };
            desktop->addScreen(pixels(real->geometry()), pixels(real->availableGeometry()), scale);
            desktop->setPointer(pixels(real->availableGeometry()).center());
        }
    }
    void TearDown() override {
        if (model) LauncherWindowFixture::TearDown();
    }

    void showAndWait(LauncherMode mode) {
        win().show(mode, false);
        ASSERT_TRUE(waitUntil([&] {
            pump(1);
            return win().window() && win().window()->windowHandle() &&
                   win().window()->windowHandle()->isExposed();
        }));
        pumpFor(200);
    }

    // Lets queued rebuilds, layout passes and the window's re-measuring run.
    void settleWindow() {
        for (int i = 0; i < 6; ++i) {
            settleAll();
            pump(1);
            pumpFor(50);
        }
    }

    // Every panel column is on screen, inside the window.
    void expectPanelsShown(int columns, const char* when) {
        auto* main = win().window()->findChild<LauncherMainView*>();
        ASSERT_NE(main, nullptr) << when;
        ASSERT_EQ(main->panelColumns().size(), columns) << when;
        const QRect inside = win().window()->rect();
        for (QWidget* column : main->panelColumns()) {
            EXPECT_TRUE(column->isVisible()) << when;
            const QRect area(column->mapTo(win().window(), QPoint(0, 0)), column->size());
            EXPECT_TRUE(inside.contains(area)) << when;
        }
        // Far more than the bar of buttons alone.
        EXPECT_GT(win().window()->height(), 160) << when;
    }

    LinkButton* visibleTile(const QString& path) {
        for (LinkButton* tile : win().window()->findChildren<LinkButton*>())
            if (tile->isVisible() && tile->link().path == path) return tile;
        return nullptr;
    }
};

TEST_F(LauncherWinDesktop, TheWindowAndTheDraggedTileOutliveTheDrag) {
    const qint64 first = addPanel("First");
    const qint64 second = addPanel("Second");
    const QString dragged = makeFolder("dragged");
    const QString other = makeFolder("other");
    store->insertFolderLink(dragged, first, 1);
    store->insertFolderLink(other, second, 1);
    settle(*store);
    loadModel();
    model->setLauncherMode(LauncherMode::settings);

    showAndWait(LauncherMode::settings);
    LinkButton* tile = visibleTile(dragged);
    LinkButton* target = visibleTile(other);
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(target, nullptr);
    const QPoint from = tile->mapToGlobal(tile->rect().center());
    const QPoint to = target->mapToGlobal(target->rect().center());
    QPointer<QWidget> window = win().window();
    QPointer<LinkButton> source = tile;

    // The drag runs its own loop: a timer notices it and hides the launcher from inside it.
    bool hiddenDuringDrag = false;
    bool windowLivedThroughDrag = false;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (hiddenDuringDrag) {
            if (panelwidgets::isDragRunning()) windowLivedThroughDrag = window && source;
            return;
        }
        if (!panelwidgets::isDragRunning()) return;
        hiddenDuringDrag = true;
        win().hide(false);
        // The launcher stopping tears the window down: that too waits for the drag.
        QTimer::singleShot(60, &win(), [this] { win().close(); });
    });
    watcher.start();

    std::atomic<bool> done = false;
    std::thread hand(dragWithXTest, toDesktopPixels(from), toDesktopPixels(to), std::ref(done));
    const bool finished = waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return done && !panelwidgets::isDragRunning();
        },
        15000);
    hand.join();
    watcher.stop();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(hiddenDuringDrag);
    EXPECT_TRUE(windowLivedThroughDrag);
    // Once the drag is over, the teardown completes: the launcher is down and its window goes.
    EXPECT_TRUE(waitUntil([&] {
        pump(1);
        return !win().isShown() && !window;
    }));
    EXPECT_EQ(source, nullptr);
}

TEST_F(LauncherWinDesktop, PanelEditingInAndOutAndAPanelSwapKeepThePanelsOnScreen) {
    const qint64 first = addPanel("First");
    const qint64 second = addPanel("Second");
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        store->insertFolderLink(makeFolder(name), first, 1);
    store->insertFolderLink(makeFolder("Delta"), second, 1);
    settle(*store);
    loadModel();

    showAndWait(LauncherMode::launcher);
    settleWindow();
    expectPanelsShown(2, "shown");

    model->setLauncherMode(LauncherMode::settings);
    settleWindow();
    expectPanelsShown(2, "entering panel editing");
    EXPECT_TRUE(win().window()->grab().save(screenshotDir() + "/launcher-editing-on-desktop.png"));

    // A panel header dropped on another panel's: the two swap places.
    model->movePanel(first, second);
    settleWindow();
    expectPanelsShown(2, "after a panel swap");

    model->setLauncherMode(LauncherMode::launcher);
    settleWindow();
    expectPanelsShown(2, "leaving panel editing");
    EXPECT_TRUE(win().window()->grab().save(screenshotDir() + "/launcher-after-editing-on-desktop.png"));
}

// An alert raised from a sheet on the launcher (a refused hotkey, a refused address, a store
// failure) stands above that sheet in the window manager's stacking order and has the keyboard;
// it opens without a loop of its own, so the caller goes on at once.
TEST_F(LauncherWinDesktop, AnAlertFromASheetStandsAboveItAndTakesTheKeyboard) {
    const qint64 panel = addPanel("Docs");
    const QString folder = makeFolder("docs");
    store->insertFolderLink(folder, panel, 1);
    settle(*store);
    loadModel();
    showAndWait(LauncherMode::launcher);
    win().window()->activateWindow();

    QPointer<QDialog> sheet = LinkShortcutDialog::open(*model, record(folder), win().window());
    ASSERT_TRUE(waitUntil([&] {
        pump(1);
        return sheet && sheet->windowHandle() && sheet->windowHandle()->isExposed() &&
               sheet->isActiveWindow();
    }));

    // A loop inside the alert would hold this call: a timer ends such a loop and says so.
    bool heldTheCaller = false;
    QTimer::singleShot(5000, [&] {
        if (auto* modal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            heldTheCaller = true;
            modal->done(0);
        }
    });
    editingprompts::showError(QStringLiteral("That hotkey is refused"));
    ASSERT_FALSE(heldTheCaller) << "the alert ran a loop inside its caller";
    QPointer<QMessageBox> alert;
    ASSERT_TRUE(waitUntil([&] {
        pump(1);
        alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return alert && alert->windowHandle() && alert->windowHandle()->isExposed();
    }));

    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    const auto stackIndex = [&](QWidget* w) {
        auto cookie = xcb_get_property(x->get(), 0, x->root(), x->atom("_NET_CLIENT_LIST_STACKING"),
                                       XCB_ATOM_WINDOW, 0, 1024);
        x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x->get(), cookie, nullptr));
        if (!reply) return -1;
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        for (int i = 0; i < count; ++i)
            if (ids[i] == xcb_window_t(w->winId())) return i;
        return -1;
    };
    EXPECT_TRUE(waitUntil([&] {
        pump(1);
        const int launcher = stackIndex(win().window());
        const int onSheet = stackIndex(sheet);
        const int onAlert = stackIndex(alert);
        return launcher >= 0 && onSheet > launcher && onAlert > onSheet;
    })) << "the alert is not stacked above the sheet that raised it";
    EXPECT_TRUE(waitUntil([&] {
        pump(1);
        return alert && alert->isActiveWindow();
    })) << "the alert does not have the keyboard";
    EXPECT_EQ(alert->parentWidget(), sheet.data()) << "the alert is not transient for the sheet";
    if (auto* screen = QGuiApplication::primaryScreen()) {
        // The grab is in device pixels, the frames in points (two pixels each on a 2x desktop).
        const QImage shot = screen->grabWindow(0).toImage();
        const qreal ratio = qreal(shot.width()) / screen->geometry().width();
        const QRectF frames = alert->frameGeometry().united(sheet->frameGeometry());
        shot.copy(QRectF(frames.topLeft() * ratio, frames.size() * ratio).toAlignedRect())
            .save(screenshotDir() + "/launcher-sheet-alert.png");
    }

    alert->done(0);
    if (sheet) sheet->reject();
    pumpFor(100);
}

// An empty panel, or an empty sub-panel at a column's end, takes a drop anywhere in the column
// down to the end of the panel row, as the launcher sizes it beside a taller panel: not only on
// its header and hint. On a 2x desktop (960x540 points) the row is taller than the screen and
// scrolls: the user scrolls its end into view and drags a tile that is on screen there.
TEST_F(LauncherWinDesktop, AnEmptyListTakesADropAnywhereDownItsColumn) {
    const qint64 full = addPanel("Full");
    const qint64 empty = addPanel("Empty");
    const qint64 withSub = addPanel("With a sub-panel");
    QStringList tiles;
    for (int i = 0; i < 6; ++i) {
        tiles << makeFolder(QString("tile %1").arg(i));
        store->insertFolderLink(tiles.last(), full, i + 1);
    }
    store->insertFolderLink(makeFolder("kept"), withSub, 1);
    const qint64 sub = store->addSubPanel("Sub", withSub);
    store->loadPanels();
    settle(*store);
    loadModel();
    // Tiles are dragged in panel editing (files from other programs are dropped in any mode).
    model->setLauncherMode(LauncherMode::settings);
    showAndWait(LauncherMode::settings);
    settleWindow();
    EXPECT_TRUE(win().window()->grab().save(screenshotDir() + "/launcher-empty-lists-on-desktop.png"));

    auto column = [&](qint64 id) -> MainPanelView* {
        for (QWidget* widget : win().window()->findChild<LauncherMainView*>()->panelColumns())
            if (auto* panel = qobject_cast<MainPanelView*>(widget); panel && panel->panel().id == id)
                return panel;
        return nullptr;
    };
    struct Case {
        const char* where;
        qint64 column;
        qint64 lands;
        QString tile;
    };
    const Case cases[] = {
        {"below an empty panel's hint", empty, empty, tiles[5]},
        {"below an empty sub-panel's hint", withSub, sub, tiles[4]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        MainPanelView* target = column(c.column);
        MainPanelView* tallest = column(full);
        ASSERT_NE(target, nullptr);
        ASSERT_NE(tallest, nullptr);
        QScrollArea* rowScroll = nullptr;
        for (QWidget* up = tallest->parentWidget(); up && !rowScroll; up = up->parentWidget())
            rowScroll = qobject_cast<QScrollArea*>(up);
        ASSERT_NE(rowScroll, nullptr);
        // Scrolled down to the row's end, as a user does before dropping there (at 1x it fits).
        const QRect row = tallest->parentWidget()->rect();
        rowScroll->ensureVisible(target->geometry().center().x(), row.bottom(), 0, 0);
        pumpFor(50);
        const QRect onScreen(rowScroll->viewport()->mapToGlobal(QPoint(0, 0)), rowScroll->viewport()->size());
        // Near the end of the row, which the tallest column sets: far below every hint.
        const int rowEnd = tallest->mapToGlobal(QPoint(0, tallest->height())).y();
        const QPoint to(target->mapToGlobal(QPoint(target->width() / 2, 0)).x(), rowEnd - 15);
        int contentEnd = 0;
        for (PanelHintLabel* hint : target->findChildren<PanelHintLabel*>())
            if (hint->isVisible())
                contentEnd = std::max(contentEnd, hint->mapToGlobal(QPoint(0, hint->height())).y());
        ASSERT_GT(to.y(), contentEnd + 100) << "the point lies below the hint";
        LinkButton* tile = visibleTile(c.tile);
        ASSERT_NE(tile, nullptr);
        const QPoint from = tile->mapToGlobal(tile->rect().center());
        // Where a hand can press and let go: inside the row's visible part, not scrolled away.
        ASSERT_TRUE(onScreen.contains(from)) << "the dragged tile is scrolled out of view";
        ASSERT_TRUE(onScreen.contains(to)) << "the drop point is scrolled out of view";

        std::atomic<bool> done = false;
        std::thread hand(dragWithXTest, toDesktopPixels(from), toDesktopPixels(to), std::ref(done));
        const bool landed = waitUntil(
            [&] {
                settleAll();
                pump(1);
                return done && !panelwidgets::isDragRunning() && model->link(c.tile) &&
                       model->link(c.tile)->panelId == c.lands;
            },
            15000);
        hand.join();
        EXPECT_TRUE(landed) << "in panel " << (model->link(c.tile) ? model->link(c.tile)->panelId : -1);
        settleWindow();
    }
}

} // namespace
} // namespace vl::test
