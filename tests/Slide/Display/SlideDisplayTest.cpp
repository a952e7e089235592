#include "Base/Localization.h"
#include "Base/SettingsStore.h"
#include "Input/Display/X11TestDesktop.h"
#include "Input/InputEventManager.h"
#include "Input/Windows/Display/DesktopClients.h"
#include "Input/Windows/WindowFind.h"
#include "Platform/X11/X11InputSource.h"
#include "Slide/Slide.h"
#include "Slide/SlideMonitor.h"
#include "support/Display.h"

#include <QTemporaryDir>

#include <cmath>

using namespace vl;
using namespace vl::test;

namespace {

constexpr std::uint8_t kXSpace = 57 + 8;
// openbox keeps about 36 points of a window on screen at the sides (23 at the bottom) and
// clamps moves beyond that, so the margin here is wider than that.
constexpr double kMargin = 40;

class SlideDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        SettingsStore::useFile(dir.filePath("defaults.json"));
        SettingsStore::shared().setValue("slideMargin", kMargin);
        Slide::writeMissingDefaults();
        system = x11::X11WindowSystem::open();
        ASSERT_NE(system, nullptr);
        WindowSystem::setShared(system);
        source = x11::X11InputSource::create();
        ASSERT_TRUE(source) << "XInput 2.2 and XTest are needed";
        InputEventManager::shared().setSource(source);
        waiter = std::make_unique<ChangeWaiter>();
        monitor = std::make_unique<SlideMonitor>();
        monitor->setRecordPath({});
        monitor->setToastSink([this](const QString& text, double) { toasts << text; });
        monitor->start();
    }
    void TearDown() override {
        if (monitor) monitor->stop();
        monitor.reset();
        InputEventManager::shared().removeAllListeners();
        InputEventManager::shared().setSource(nullptr);
        client.reset();
        source.reset();
        WindowSystem::setShared(nullptr);
        SettingsStore::useFile({});
    }

    // Keeps the pointer moving by a point around (x, y) until the condition holds: the tap
    // hands on at most one plain move per "slideDelay".
    bool hoverUntil(int x, int y, const std::function<bool()>& condition) {
        int step = 0;
        return waiter->waitFor([&] {
            injector.moveTo(x, y + (step++ % 2));
            return condition();
        });
    }

    // An xterm near the left edge, once the window manager lists it as the active window.
    std::optional<WindowData> openXterm(const QString& title) {
        client = std::make_unique<XtermClient>(title, 5, 150);
        std::optional<WindowData> window;
        const bool shown = waiter->waitFor([&] {
            for (auto& d : WindowFind::allWindows(false, true))
                if (d.title == title) window = d;
            return window && system->activeWindow() == window->wid;
        });
        if (!shown) return std::nullopt;
        waiter->follow(window->wid);
        return window;
    }

    std::optional<QRectF> frame(WindowNumber wid) {
        const auto info = system->window(wid);
        return info ? std::optional(info->bounds) : std::nullopt;
    }

    QTemporaryDir dir;
    std::shared_ptr<x11::X11WindowSystem> system;
    std::shared_ptr<x11::X11InputSource> source;
    std::unique_ptr<ChangeWaiter> waiter;
    std::unique_ptr<SlideMonitor> monitor;
    std::unique_ptr<XtermClient> client;
    Injector injector;
    QStringList toasts;
};

} // namespace

TEST_F(SlideDisplayTest, ShortcutSlidesAnXtermToTheLeftEdgeAndThePointerRevealsAndHidesIt) {
    const auto window = openXterm("vl-slide");
    ASSERT_TRUE(window) << "the xterm never showed";
    const QRectF shown = window->bounds;
    ASSERT_LE(shown.left(), 15);

    injector.moveTo(int(shown.center().x()), int(shown.center().y()));
    injector.key(kXShiftL, true);
    injector.tap(kXSpace);
    injector.key(kXShiftL, false);
    ASSERT_TRUE(pumpUntil([&] { return monitor->hiddenWindows().size() == 1; }, 3000)) << "shortcut not seen";
    EXPECT_EQ(monitor->hiddenWindows()[0]->dockInfo.mainDockArea, DockAreaType::left);

    // Away from the window: it slides off the left edge with the margin showing.
    const QRectF hidden(kMargin - shown.width(), shown.y(), shown.width(), shown.height());
    const bool slid = hoverUntil(900, 500, [&] {
        const auto f = frame(window->wid);
        return f && std::abs(f->right() - kMargin) <= 2 && std::abs(f->y() - hidden.y()) <= 2;
    });
    ASSERT_TRUE(slid) << "at " << frame(window->wid).value_or(QRectF()).x() << " toasts "
                      << toasts.join("; ").toStdString();

    // The pointer at the left edge along the window reveals it.
    EXPECT_TRUE(hoverUntil(0, int(shown.center().y()), [&] {
        const auto f = frame(window->wid);
        return f && std::abs(f->x() - shown.x()) <= 2 && std::abs(f->y() - shown.y()) <= 2;
    })) << "not revealed";

    // And away again hides it.
    EXPECT_TRUE(hoverUntil(900, 500, [&] {
        const auto f = frame(window->wid);
        return f && std::abs(f->right() - kMargin) <= 2;
    })) << "not hidden again";
    EXPECT_FALSE(toasts.contains(localized("slide.message.refused")));

    monitor->stop();
    EXPECT_TRUE(waiter->waitFor([&] {
        const auto f = frame(window->wid);
        return f && std::abs(f->x() - shown.x()) <= 2;
    })) << "not put back on stop";
}

TEST_F(SlideDisplayTest, MarginTheWindowManagerWillNotAllowIsRefusedAndTheWindowPutBack) {
    SettingsStore::shared().setValue("slideMargin", 10.0);
    const auto window = openXterm("vl-slide-refused");
    ASSERT_TRUE(window) << "the xterm never showed";
    monitor->slideWindow(*window);
    ASSERT_EQ(monitor->hiddenWindows().size(), 1u);
    EXPECT_TRUE(hoverUntil(900, 500, [&] { return monitor->hiddenWindows().empty(); }));
    EXPECT_TRUE(toasts.contains(localized("slide.message.refused")));
    EXPECT_TRUE(waiter->waitFor([&] {
        const auto f = frame(window->wid);
        return f && std::abs(f->x() - window->bounds.x()) <= 2;
    }));
}
