// A snapshot of two monitors restored after the right one was unplugged while this process ran,
// through the engine the launcher's snapshot tiles and the tray menu call: each xterm goes back
// to its own place, and the ones saved on the missing monitor are left where they are; docked
// again, every one goes back to its own place.
#include "Input/Windows/Display/DesktopClients.h"
#include "Platform/Linux/DesktopAppResolver.h"
#include "Platform/Linux/InstalledApps.h"
#include "Platform/X11/X11WindowSystem.h"
#include "Space/LiveDesktop.h"
#include "Space/SpaceManager.h"
#include "support/Display.h"
#include "support/InstalledEntry.h"
#include "support/Monitors.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vl;

namespace {

// The frame the X server gives the window now, read on a connection of the test's own.
QRectF serverFrame(x11::X11WindowSystem& system, WindowNumber window) {
    const auto info = system.window(window);
    return info ? info->bounds : QRectF();
}

// xterm sizes go by character cells: a frame comes back within one cell.
bool near(const QRectF& a, const QRectF& b) {
    return std::abs(a.x() - b.x()) <= 2 && std::abs(a.y() - b.y()) <= 2 &&
           std::abs(a.width() - b.width()) <= 14 && std::abs(a.height() - b.height()) <= 20;
}

std::string text(const QRectF& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

} // namespace

TEST(SpaceRestoreTwoMonitorsDisplay, WithTheRightMonitorGoneEachWindowKeepsItsOwnPlace) {
    VL_REQUIRE_TWO_MONITORS();
    const auto all = test::monitors();
    const QRect left = all[0].frame, right = all[1].frame;
    QTemporaryDir dataDir;
    const auto apps = test::installedEntry(dataDir.path(), QStringLiteral("vl-restore-term"),
                                           "Name=Restore Term\nStartupWMClass=XTerm\nExec=xterm\n");
    ASSERT_NE(apps, nullptr);
    auto system = x11::X11WindowSystem::open();
    ASSERT_NE(system, nullptr);
    system->setAppResolver(makeDesktopAppResolver(apps));
    WindowSystem::setShared(system);
    ChangeWaiter waiter;

    struct Term {
        QString title;
        std::unique_ptr<XtermClient> client;
        WindowNumber number = 0;
        QRectF saved;
    };
    std::vector<Term> terms;
    const auto findTitled = [&](const QString& title) -> WindowNumber {
        const LiveDesktop desktop = LiveDesktop::read(*system);
        for (const auto& w : desktop.windows())
            if (w.title == title) return w.number;
        return 0;
    };
    // A and B on the left monitor, C and D on the right; opened A, D, B, C, as a user opens
    // terminals now here, now there.
    const QPoint places[] = {
        {left.x() + 60, 80}, {left.x() + 700, 400}, {right.x() + 60, 120}, {right.x() + 600, 420}};
    terms.resize(4);
    for (const int i : {0, 3, 1, 2}) {
        Term& term = terms[size_t(i)];
        term.title = QStringLiteral("vl-restore-%1").arg(QChar('a' + i));
        term.client = std::make_unique<XtermClient>(term.title, places[i].x(), places[i].y());
        ASSERT_TRUE(waiter.waitFor([&] { return (term.number = findTitled(term.title)) != 0; }))
            << term.title.toStdString();
    }

    // Saved as from the New Snapshot dialog: the windows it listed, under a name.
    QList<SpaceTable> stored;
    SpaceManager manager({[&] { return stored; }, [&](const SpaceTable& s) { stored.append(s); }, {}, {}},
                         {});
    manager.addSnapshot(QStringLiteral("docked"), SpaceScreen::all, SpaceFocusMode::keep,
                        SpaceManager::captureWindows(SpaceScreen::all));
    ASSERT_EQ(stored.size(), 1);
    ASSERT_EQ(stored[0].screens.size(), 2);
    ASSERT_EQ(stored[0].windows.size(), 4);
    for (Term& term : terms)
        term.saved = serverFrame(*system, term.number);

    // The user moves the two windows of the left monitor, then undocks.
    system->setFrame(terms[0].number, QRectF(left.x() + 300, 500, 500, 300));
    system->setFrame(terms[1].number, QRectF(left.x() + 900, 100, 500, 300));
    ASSERT_TRUE(waiter.waitFor([&] { return serverFrame(*system, terms[1].number).y() < 200; }));
    bool finished = false;
    QObject::connect(&manager, &SpaceManager::restoreFinished, [&] { finished = true; });
    // Chosen from the snapshot list.
    const auto restoreAndWait = [&] {
        finished = false;
        return manager.restoreSpace(manager.spaces().front()) == SpaceManager::RestoreStart::started &&
               waiter.waitFor([&] { return finished; }, 20000);
    };
    {
        test::MonitorUnplugged unplugged(all[1]);
        ASSERT_TRUE(unplugged.gone());
        ASSERT_TRUE(waiter.waitFor([&] { return system->screens().size() == 1; }));
        // The window manager pulls the right monitor's windows until part of them shows.
        ASSERT_TRUE(waiter.waitFor([&] {
            return QRectF(left).intersects(serverFrame(*system, terms[2].number)) &&
                   QRectF(left).intersects(serverFrame(*system, terms[3].number));
        }));
        std::vector<QRectF> beforeRestore;
        for (const Term& term : terms)
            beforeRestore.push_back(serverFrame(*system, term.number));

        ASSERT_TRUE(restoreAndWait());
        for (size_t i = 0; i < terms.size(); ++i) {
            const QRectF now = serverFrame(*system, terms[i].number);
            if (i < 2)
                EXPECT_TRUE(near(now, terms[i].saved)) << terms[i].title.toStdString() << " at " << text(now);
            else
                EXPECT_TRUE(near(now, beforeRestore[i]))
                    << terms[i].title.toStdString() << " moved to " << text(now);
        }
    }

    // Docked again: every window goes back to its own place.
    ASSERT_TRUE(waiter.waitFor([&] { return system->screens().size() == 2; }));
    ASSERT_TRUE(restoreAndWait());
    for (const Term& term : terms) {
        const QRectF now = serverFrame(*system, term.number);
        EXPECT_TRUE(near(now, term.saved)) << term.title.toStdString() << " docked, at " << text(now);
    }
    WindowSystem::setShared(nullptr);
}
