#pragma once

#include "Base/Clock.h"
#include "Input/Windows/SwiftManager.h"
#include "Input/Windows/WindowFind.h"
#include "Platform/Sim/SimDesktop.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// A simulated desktop with one 1440x900 screen (a 25-point panel on top) and a manual clock,
// installed as the process-wide window system for the test.
class SimDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop = std::make_shared<vl::sim::SimDesktop>();
        clock = std::make_shared<vl::ManualClock>();
        vl::WindowSystem::setShared(desktop);
        vl::Clock::setShared(clock);
        // Past any list the window-list cache still holds from an earlier test.
        clock->advance(1.0);
    }
    void TearDown() override {
        drain();
        vl::WindowSystem::setShared(nullptr);
        vl::Clock::setShared(nullptr);
    }

    void addMainScreen() { desktop->addScreen({0, 0, 1440, 900}, {0, 25, 1440, 875}); }

    void addApp(std::int32_t pid, const QString& id, const QString& name) {
        desktop->addApp({pid, id, name, "/usr/bin/" + name.toLower(), vl::RunningApp::Policy::Regular});
    }

    vl::WindowNumber addWindow(std::int32_t pid, const QString& title, const QRectF& frame) {
        vl::sim::SimWindow w;
        w.pid = pid;
        w.title = title;
        w.frame = frame;
        return desktop->addWindow(w);
    }

    // Runs what was queued on the main thread (and what that queues in turn).
    static void drain() {
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // The log lines that start with the given word.
    QStringList actions(const QString& word) const {
        QStringList lines;
        for (const auto& line : desktop->actionLog())
            if (line.startsWith(word + " ")) lines.append(line);
        return lines;
    }

    std::shared_ptr<vl::sim::SimDesktop> desktop;
    std::shared_ptr<vl::ManualClock> clock;
};

// The same desktop with a fresh window-action manager per test.
class SwiftManagerFixture : public SimDesktopTest {
protected:
    void SetUp() override {
        SimDesktopTest::SetUp();
        manager = std::make_unique<vl::SwiftManager>();
    }
    void TearDown() override {
        manager.reset();
        SimDesktopTest::TearDown();
    }

    // The record the window finder gives for a window, with its element.
    vl::WindowData record(vl::WindowNumber id) {
        for (const auto& d : vl::WindowFind::allWindows(true, false))
            if (d.wid == id) return d;
        ADD_FAILURE() << "window " << id << " not listed";
        return {};
    }

    std::unique_ptr<vl::SwiftManager> manager;
};
