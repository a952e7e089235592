#pragma once

#include "Base/Clock.h"
#include "Base/SettingsStore.h"
#include "Input/InputEventManager.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimOverlayStacking.h"
#include "Slide/SlideMonitor.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A simulated 1920x1080 desktop (a 30-point panel at the bottom) with a manual clock, its own
// settings file and a fresh slide monitor whose messages are collected instead of shown; input
// pads are made on the simulated stacking.
class SlideFixture : public ::testing::Test {
protected:
    void SetUp() override {
        vl::SettingsStore::useFile(dir.filePath("defaults.json"));
        desktop = std::make_shared<vl::sim::SimDesktop>();
        clock = std::make_shared<vl::ManualClock>();
        stacking = std::make_shared<vl::sim::SimOverlayStacking>(*desktop);
        vl::WindowSystem::setShared(desktop);
        vl::OverlayStacking::setShared(stacking);
        vl::Clock::setShared(clock);
        clock->advance(1.0);
        desktop->addScreen({0, 0, 1920, 1080}, {0, 0, 1920, 1050});
        desktop->addApp(
            {100, "org.example.Editor", "Editor", "/usr/bin/editor", vl::RunningApp::Policy::Regular});
        monitor = std::make_unique<vl::SlideMonitor>();
        monitor->setRecordPath(recordPath());
        monitor->setToastSink([this](const QString& text, double) { toasts << text; });
    }
    void TearDown() override {
        monitor->stop();
        monitor.reset();
        drain();
        vl::InputEventManager::shared().removeAllListeners();
        vl::OverlayStacking::setShared(nullptr);
        vl::WindowSystem::setShared(nullptr);
        vl::Clock::setShared(nullptr);
        vl::SettingsStore::useFile({});
    }

    QString recordPath() const { return dir.filePath("slid-windows.json"); }

    vl::WindowNumber addWindow(const QRectF& frame) {
        vl::sim::SimWindow w;
        w.pid = 100;
        w.title = "Doc";
        w.frame = frame;
        const auto id = desktop->addWindow(w);
        drain();
        return id;
    }
    QRectF frameOf(vl::WindowNumber id) { return desktop->find(id)->frame; }

    // The shortcut pressed with the pointer at the point; true when it was swallowed.
    bool pressShortcut(const QPointF& pointer, std::uint64_t flags = vl::EventFlags::Shift) {
        desktop->setPointer(pointer);
        vl::InputEvent event;
        event.type = vl::EventType::KeyDown;
        event.keyCode = 49;
        event.flags = flags;
        const bool swallowed = monitor->handleKeyEvent(vl::EventType::KeyDown, event) == nullptr;
        drain();
        return swallowed;
    }
    void movePointer(const QPointF& pointer) {
        desktop->setPointer(pointer);
        monitor->handleMouseMove(pointer);
        drain();
    }
    // Lets timers and queued work run for that long, 0.05 s at a time.
    void pass(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.05) {
            clock->advance(0.05);
            drain();
        }
    }
    static void drain() {
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    QTemporaryDir dir;
    std::shared_ptr<vl::sim::SimDesktop> desktop;
    std::shared_ptr<vl::sim::SimOverlayStacking> stacking; // our input pads
    std::shared_ptr<vl::ManualClock> clock;
    std::unique_ptr<vl::SlideMonitor> monitor;
    QStringList toasts;
};
