/*
 * Puts a simulated desktop, a simulated input source and a manual clock behind the program's
 * shared instances, starts the feature on them and takes everything out again after each test. A
 * test places windows, then presses a chord and moves the pointer through helpers that deliver the
 * input and run the Qt event queue, so queued effects have landed before it checks anything. Time
 * passes only when the clock is advanced, which is why toast fades need an explicit wait. Because
 * the shared instances outlive a test, the simulated parts go in before the feature starts and
 * come out after it has stopped.
 */
#pragma once

#include "Base/Clock.h"
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Components/Toast.h"
#include "Input/InputEventManager.h"
#include "Magnet/GridType.h"
#include "Magnet/Magnet.h"
#include "Magnet/MagnetMonitor.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimInput.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

// The Magnet feature started on a simulated desktop: one 1440 x 900 screen with a 25-point panel
// on top, the shared input manager fed by simulated input, a manual clock, and the settings at
// their defaults except that no grid is on.
class MagnetSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop = std::make_shared<vl::sim::SimDesktop>();
        desktop->addScreen({0, 0, 1440, 900}, {0, 25, 1440, 875});
        desktop->addApp({kPid, QStringLiteral("org.example.editor"), QStringLiteral("Editor"),
                         QStringLiteral("/usr/bin/editor"), vl::RunningApp::Policy::Regular});
        vl::WindowSystem::setShared(desktop);
        clock = std::make_shared<vl::ManualClock>();
        vl::Clock::setShared(clock);
        clock->advance(10);
        input = std::make_shared<vl::sim::SimInput>();
        vl::InputEventManager::shared().setSource(input);

        auto& store = vl::SettingsStore::shared();
        // Removed, not set, so the feature begins with its own defaults for the switch, the chords
        // and the tip.
        for (const QString key : {"magnet", "magnetDragShortcut", "magnetResizeShortcut", "magnetTip"})
            store.remove(key);
        // Stored as false explicitly, because 8x8, 10x10 and 12x12 are on by default and their
        // lines would pull the windows of tests that expect free movement.
        for (const vl::GridType type : vl::kAllGridTypes)
            store.setValue(vl::gridKey(type), false);
        // Observed before the start, so that announcements made during it are collected too. The
        // callback writes into this fixture, and TearDown ends the observation.
        executed =
            vl::NotificationCenter::shared().observe("FunctionExecuted", [this](const QVariantMap& info) {
                sources.append(info.value("source").toString());
            });
        vl::Magnet::shared().start();
    }

    // The feature stops first, while the simulated desktop, input and clock are still installed,
    // and the queue is run so that work posted by stopping still finds them. Only then are they
    // taken out.
    void TearDown() override {
        vl::Magnet::shared().stopIfRunning();
        drain();
        vl::InputEventManager::shared().removeAllListeners();
        vl::InputEventManager::shared().setSource(nullptr);
        executed.reset();
        vl::WindowSystem::setShared(nullptr);
        vl::Clock::setShared(nullptr);
    }

    static vl::MagnetMonitor& monitor() { return vl::MagnetMonitor::shared(); }

    // Every window belongs to the one simulated app, so a toast about it names Editor. The
    // returned number is the handle for frameOf() and for later lookups on the desktop.
    vl::WindowNumber addWindow(const QRectF& frame, bool fullScreen = false, bool maximized = false) {
        vl::sim::SimWindow w;
        w.pid = kPid;
        w.title = QStringLiteral("Document");
        w.frame = frame;
        w.fullScreen = fullScreen;
        w.maximized = maximized;
        return desktop->addWindow(w);
    }
    // The id must belong to a window still on the desktop, since the lookup result is dereferenced
    // directly.
    QRectF frameOf(vl::WindowNumber id) { return desktop->find(id)->frame; }

    // The modifiers held after a change; returns whether the program swallowed the change.
    bool hold(std::uint64_t flags) {
        // The flags are the complete modifier state after the change, not the difference. The
        // changed key is reported as Control for every chord and for the release as well.
        const bool swallowed = input->flagsChanged(vl::ModifierKey::Control, flags);
        drain();
        return swallowed;
    }
    bool release() { return hold(0); }
    void move(const QPointF& point) {
        // The desktop's pointer moves before the event goes out, so code that asks the desktop for
        // the position and code that reads the event see the same point.
        desktop->setPointer(point);
        input->mouse(vl::EventType::MouseMoved, point);
        drain();
    }
    // Only switches grids on; those already on stay on. The notification is needed because a
    // running feature does not pick up stored grid choices by itself.
    void setGrids(std::initializer_list<vl::GridType> types) {
        for (const vl::GridType type : types)
            vl::SettingsStore::shared().setValue(vl::gridKey(type), true);
        vl::NotificationCenter::shared().post("MagnetConfigChanged");
    }
    // Lets the toast's fades run to their end.
    void settle() {
        // The first pass lets queued work start the fade, the clock then jumps half a second, and
        // the second pass delivers what that triggered.
        drain();
        clock->advance(0.5);
        drain();
    }
    static bool toastShown() {
        // A panel that is still visible but faded to zero opacity counts as not shown, and so does
        // a missing panel.
        auto* panel = vl::ToastWin::shared().panel();
        return panel && panel->isVisible() && panel->windowOpacity() > 0;
    }
    static QString toastText() {
        auto* view = vl::ToastWin::shared().view();
        return view ? view->message() : QString();
    }
    // Some listener hears plain pointer movements.
    static bool listensToMoves() {
        for (const auto& listener : vl::InputEventManager::shared().mouseListeners())
            for (const auto type : listener->eventTypes)
                if (type == vl::MouseEventType::moved) return true;
        return false;
    }

    static void drain() {
        // Handling one event can post another, so the queue is run several times. The fixed count
        // also ends the loop when events keep producing new ones.
        for (int i = 0; i < 6; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    static constexpr std::int32_t kPid = 42;
    static constexpr std::uint64_t kCtrlAlt = vl::EventFlags::Control | vl::EventFlags::Option;
    static constexpr std::uint64_t kAltShift = vl::EventFlags::Option | vl::EventFlags::Shift;

    std::shared_ptr<vl::sim::SimDesktop> desktop;
    std::shared_ptr<vl::ManualClock> clock;
    std::shared_ptr<vl::sim::SimInput> input;
    vl::Observation executed;
    QStringList sources;
};
