#pragma once

#include "Base/Clock.h"
#include "Base/SettingsStore.h"
#include "Platform/AppOpener.h"
#include "Platform/Sim/SimAppOpener.h"
#include "Platform/Sim/SimDesktop.h"
#include "Space/SpaceManager.h"
#include "Store/SpaceTable.h"

#include <QCoreApplication>
#include <QRectF>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace vl::test {

// Runs what was queued on the main thread (and what that queues in turn).
inline void drainEvents() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Snapshots kept in a list, as the engine's store: a new one gets the next free id.
inline SpaceManager::Store memoryStore(QList<SpaceTable>& stored) {
    return {[&stored] { return stored; },
            [&stored](const SpaceTable& space) {
                SpaceTable copy = space;
                if (copy.id == 0) {
                    qint64 last = 0;
                    for (const SpaceTable& s : stored)
                        last = std::max(last, s.id);
                    copy.id = last + 1;
                }
                stored.removeIf([&](const SpaceTable& s) { return s.id == copy.id; });
                stored.append(copy);
            },
            [&stored](qint64 id) { stored.removeIf([id](const SpaceTable& s) { return s.id == id; }); },
            {}};
}

// A simulated desktop of two screens side by side, the right one lower and larger, with a
// manual clock, simulated installed applications and a settings file of the test's own.
class SpaceDesktopTest : public ::testing::Test {
protected:
    static constexpr int editorPid = 100;
    static constexpr int termPid = 200;
    static constexpr int otherPid = 300;

    void SetUp() override {
        desktop = std::make_shared<sim::SimDesktop>();
        clock = std::make_shared<ManualClock>();
        opener = std::make_shared<SimAppOpener>();
        WindowSystem::setShared(desktop);
        Clock::setShared(clock);
        AppOpener::setShared(opener);
        SettingsStore::useFile(settingsDir.filePath("defaults.json"));
        clock->advance(1.0);
        desktop->addScreen({0, 0, 1440, 900}, {0, 25, 1440, 875});
        desktop->addScreen({1440, 200, 1920, 1080}, {1440, 200, 1920, 1080});
    }
    void TearDown() override {
        drain();
        AppOpener::setShared(nullptr);
        WindowSystem::setShared(nullptr);
        Clock::setShared(nullptr);
        SettingsStore::useFile({});
    }

    void addApp(std::int32_t pid, const QString& id, const QString& name) {
        desktop->addApp({pid, id, name, "/usr/bin/" + name.toLower(), RunningApp::Policy::Regular});
    }
    WindowNumber addWindow(std::int32_t pid, const QString& title, const QRectF& frame,
                           bool minimized = false) {
        sim::SimWindow w;
        w.pid = pid;
        w.title = title;
        w.frame = frame;
        w.minimized = minimized;
        return desktop->addWindow(w);
    }
    QRectF frameOf(WindowNumber id) {
        const auto* w = desktop->find(id);
        return w ? w->frame : QRectF();
    }

    static void drain() { drainEvents(); }
    // Moves the clock in poll-sized steps so each tick sees what the previous one did.
    void advance(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.1) {
            clock->advance(0.1);
            drain();
        }
    }

    QStringList actions(const QString& word) const {
        QStringList lines;
        for (const auto& line : desktop->actionLog())
            if (line.startsWith(word + " ")) lines.append(line);
        return lines;
    }

    // A snapshot of the two screens as they are.
    static SpaceTable twoScreenSnapshot(QList<WindowSnapshot> windows) {
        SpaceTable space;
        space.id = 1;
        space.name = "Work";
        space.screens = {{0, QRectF(0, 0, 1440, 900), true}, {1, QRectF(1440, 200, 1920, 1080), false}};
        space.windows = std::move(windows);
        return space;
    }
    static WindowSnapshot saved(const QString& id, const QRectF& relative, qint64 screen,
                                std::optional<QString> title = std::nullopt, QStringList paths = {}) {
        WindowSnapshot w;
        w.bundleIdentifier = id;
        w.appName = id.section('.', -1);
        w.relativeFrame = relative;
        w.screenIndex = screen;
        w.title = std::move(title);
        w.projectPaths = std::move(paths);
        return w;
    }

    QTemporaryDir settingsDir;
    std::shared_ptr<sim::SimDesktop> desktop;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<SimAppOpener> opener;
};

} // namespace vl::test

// Readable failure messages for Qt strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QRectF& rect, std::ostream* out) {
    *out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[' << list.join(" | ").toStdString() << ']';
}
QT_END_NAMESPACE
