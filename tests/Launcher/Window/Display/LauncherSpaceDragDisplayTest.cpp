// Sorting snapshots by hand on the real X desktop: a tile dragged down the space view's list
// takes each place it passes over while its own drag is still running, and the order is stored.
#include "Launcher/Panels/PanelsFixture.h"
#include "Launcher/Panels/SnapshotShelf.h"

#include "Input/Display/XTestDrag.h"
#include "Launcher/Panels/SnapshotButton.h"
#include "Launcher/Window/LauncherSpaceView.h"
#include "support/Display.h"

#include <QVBoxLayout>
#include <QWindow>

#include <atomic>
#include <thread>

namespace vl::test {
namespace {

class LauncherSpaceDragDesktop : public PanelsFixture {
protected:
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        PanelsFixture::SetUp();
        shelf = std::make_unique<SnapshotShelf>(*store);
    }
    void TearDown() override {
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shelf.reset();
        if (model) PanelsFixture::TearDown();
    }
    std::unique_ptr<SnapshotShelf> shelf;
    std::unique_ptr<QWidget> host;
};

TEST_F(LauncherSpaceDragDesktop, ATileDraggedOverTwoOthersLandsInTheSecondPlaceItPassed) {
    for (const char* name : {"A", "B", "C", "D"})
        shelf->add(name);
    model->setLauncherMode(LauncherMode::spaceSorting);
    host = std::make_unique<QWidget>();
    host->setWindowTitle("launcher space view");
    auto* layout = new QVBoxLayout(host.get());
    auto* view = new LauncherSpaceView(*env, shelf->manager, {}, host.get());
    layout->addWidget(view);
    host->move(300, 150);
    host->show();
    ASSERT_TRUE(waitUntil([&] { return host->windowHandle() && host->windowHandle()->isExposed(); }));
    pumpFor(200);
    ASSERT_EQ(view->tiles().size(), 4);
    SnapshotButton* dragged = view->tiles().at(0);
    const QPoint from = dragged->mapToGlobal(dragged->rect().center());
    const QPoint to = view->tiles().at(2)->mapToGlobal(view->tiles().at(2)->rect().center());

    std::atomic<bool> done = false;
    std::thread hand(dragWithXTest, toDesktopPixels(from), toDesktopPixels(to), std::ref(done));
    const bool landed = waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return done.load();
        },
        15000);
    hand.join();
    ASSERT_TRUE(landed);
    EXPECT_TRUE(waitUntil([&] { return shelf->names() == QStringList({"B", "C", "A", "D"}); }));
    // The dragged tile lived through its own drag and sits in its new place.
    EXPECT_EQ(view->tiles().at(2), dragged);

    EXPECT_EQ(shelf->storedOrder(), (QStringList{"B0", "C1", "A2", "D3"}));
}

} // namespace
} // namespace vl::test
