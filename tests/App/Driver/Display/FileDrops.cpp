/*
 * Plays one drag and drop from another program with synthetic X input, then judges it by the links
 * the app has stored. A play makes a real file, starts a separate drag-source program with that
 * file's URL, and follows it by the words it prints: ready, dragging, finished. Pointer moves,
 * button changes and the double tap each end in a pause, since both programs must keep up with the
 * script. A step that cannot be carried out returns an empty list, just as a drop with nothing
 * wrong does; a returned string is a fault.
 */
#include "FileDrops.h"

#include "StoreReader.h"
#include "support/Wait.h"
#include "support/XTestInput.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include <xcb/xtest.h>

#include <algorithm>
#include <iostream>

namespace vl::driver {

FileDrops::FileDrops(x11::XConnection& x, DesktopProbe& probe, AppSession& app)
    : x_(x), probe_(probe), app_(app) {}

void FileDrops::moveTo(QPoint at) {
    // XCB buffers requests, so without the flush the move could still be unsent while the pause
    // runs out.
    xcb_test_fake_input(x_.get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x_.root(), int16_t(at.x()),
                        int16_t(at.y()), 0);
    x_.flush();
    test::settleFor(30);
}

void FileDrops::button(bool down) {
    // Detail 1 is the left button. A press needs its release on the way out of play, or the server
    // keeps the button down for later steps.
    xcb_test_fake_input(x_.get(), down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE,
                        0, 0, 0);
    x_.flush();
    test::settleFor(30);
}

std::optional<OurWindow> FileDrops::biggestWindow() {
    // On equal areas the earlier window stays, as the comparison is strict. With no target the
    // result is empty, which callers have to handle.
    std::optional<OurWindow> biggest;
    for (const OurWindow& w : probe_.targets())
        if (!biggest || w.rect.width() * w.rect.height() > biggest->rect.width() * biggest->rect.height())
            biggest = w;
    return biggest;
}

void FileDrops::doubleTapSuper() {
    constexpr uint8_t kSuperL = 133;
    for (int i = 0; i < 2; ++i) {
        // Each tap is released before the next press, so two taps arrive and not one long hold.
        xcb_test_fake_input(x_.get(), XCB_KEY_PRESS, kSuperL, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        x_.flush();
        test::settleFor(30);
        xcb_test_fake_input(x_.get(), XCB_KEY_RELEASE, kSuperL, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        x_.flush();
        test::settleFor(60);
    }
}

QStringList FileDrops::play(const Step& step) {
    const auto skipped = [](const char* why) {
        std::cout << "  no drop: " << why << std::endl;
        return QStringList();
    };
    // Under a pointer grab the button events would go to the client that holds it. Checked before
    // the counter, the file or the process is touched.
    if (probe_.grabs().pointer) return skipped("another client holds the pointer");

    QDir home(app_.home());
    home.mkpath(QStringLiteral("Dropped things"));
    const QString folder = home.filePath(QStringLiteral("Dropped things"));
    const bool nul = step.count == 0;
    // The number makes each play's file name new, so a link left by an earlier drop is not taken
    // for this one's.
    ++made_;
    // The file a NUL would reach, and the file an override's name hides the end of.
    const QString reached = folder + QStringLiteral("/secret %1").arg(made_);
    const QString misleading =
        folder + QStringLiteral("/") + QChar(0x202E) + QStringLiteral("gnp.%1.exe").arg(made_);
    const QString made = nul ? reached : misleading;
    {
        QFile file(made);
        if (file.open(QIODevice::WriteOnly)) file.write("dropped\n");
    }
    // "%00.png" is added after the encoding: inside fromLocalFile its '%' would turn into "%25"
    // and the URL would hold no NUL.
    const QByteArray url =
        QUrl::fromLocalFile(made).toEncoded() + (nul ? QByteArrayLiteral("%00.png") : QByteArray());

    // The other program's window in a corner of the screen; a click there hides the launcher, which
    // a person brings back mid-drag with its double tap (the default, Super), as the drop's target.
    const QRect screen = probe_.screen();
    const QPoint corner(screen.left() + 20, screen.bottom() - 180);
    QProcess source;
    source.start(QStringLiteral(VL_TEST_DRAG_SOURCE_EXE),
                 {QString::fromLatin1(url), QString::number(corner.x()), QString::number(corner.y())});
    QByteArray said;
    const auto heard = [&](const char* what, int ms) {
        // Output gathers in `said` across calls, so a word that came together with an earlier one
        // is still found.
        return test::spinUntil(
            [&] {
                said += source.readAllStandardOutput();
                return said.contains(what);
            },
            ms);
    };
    // Called on each way out once the source has been started.
    const auto end = [&] {
        source.kill();
        source.waitForFinished(3000);
    };
    if (!source.waitForStarted(5000) || !heard("ready", 10000)) {
        end();
        return {QStringLiteral("the drag source did not show its window")};
    }
    // The line is "ready x y width height": "ready 20 900 200 100" gives the window's middle,
    // (120, 950). With another number of parts a point near the requested corner is used.
    const QList<QByteArray> parts = said.mid(said.indexOf("ready")).split('\n').first().split(' ');
    const QPoint from = parts.size() == 5 ? QPoint(parts[1].toInt() + parts[3].toInt() / 2,
                                                   parts[2].toInt() + parts[4].toInt() / 2)
                                          : corner + QPoint(60, 60);
    // The launcher (or another window of ours) over the other program's: put away first, as a
    // person would, with Escape.
    const auto covered = [&] {
        const auto windows = probe_.windows();
        return std::any_of(windows.begin(), windows.end(),
                           [&](const OurWindow& w) { return w.rect.contains(from); });
    };
    // Two tries at most. If the point is still covered, the drag never starts and the wait for
    // "dragging" skips the step.
    for (int i = 0; i < 2 && covered(); ++i) {
        constexpr uint8_t kEscape = 9;
        xcb_test_fake_input(x_.get(), XCB_KEY_PRESS, kEscape, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(x_.get(), XCB_KEY_RELEASE, kEscape, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        x_.flush();
        test::spinUntil([&] { return !covered(); }, 2000);
    }
    const auto refusals = [&] {
        return app_.outputTail(1 << 20).count(QStringLiteral("Refused a dropped file"));
    };
    // Earlier drops may have logged refusals too, so the count is compared with this one. It only
    // shapes the log line and is no fault.
    const qsizetype refusedBefore = refusals();
    moveTo(from);
    button(true);
    // A drag starts once the pointer has moved some way with the button held. The four moves end
    // at (24, -12) from the start, where `dragged` picks the path up again.
    for (int i = 1; i <= 4; ++i)
        moveTo(from + QPoint(6 * i, -3 * i));
    // The button is released before the source is killed, so the next step does not begin with it
    // held.
    if (!heard("dragging", 3000)) {
        button(false);
        end();
        return skipped("a window of ours covers the other program's window");
    }
    test::settleFor(300); // the launcher hides on the press outside it
    // Windows under 300 by 200 do not count as the launcher, so a small one left open does not
    // stop the double tap.
    const auto launcherShown = [&] {
        const auto biggest = biggestWindow();
        return biggest && biggest->rect.width() >= 300 && biggest->rect.height() >= 200;
    };
    if (!launcherShown()) {
        doubleTapSuper();
        test::spinUntil(launcherShown, 5000);
    }
    // The step's x and y are thousandths of the window's size: x = 250 in a window 800 wide lands
    // 200 from its left edge. Without a window the drop goes to the screen's centre.
    const auto target = biggestWindow();
    const QPoint at = target ? QPoint(target->rect.left() + target->rect.width() * step.x / 1000,
                                      target->rect.top() + target->rect.height() * step.y / 1000)
                             : screen.center();
    const QPoint dragged = from + QPoint(24, -12);
    // Multiplying before dividing makes the twelfth move land exactly on `at`.
    for (int i = 1; i <= 12; ++i)
        moveTo(dragged + (at - dragged) * i / 12);
    // The x offsets run 0, 1, 0, 1, so the pointer keeps really moving; the release comes one
    // pixel right of `at`.
    for (int i = 0; i < 4; ++i) // the drop site answers its position messages
        moveTo(at + QPoint(i % 2, 0));
    button(false);
    // The source hands over the data when the target asks for it, so it must live until the drop
    // is done.
    const bool finished = heard("finished", 10000);
    end();

    QStringList faults;
    if (!finished) faults << QStringLiteral("the drag from another program never finished");
    const auto stored = app_.settledStore();
    QStringList paths;
    if (stored && stored->count(QStringLiteral("links")))
        // A row is its fields joined by '|': id, then path (which may hold '|' itself), then eleven more.
        for (const QString& row : stored->at(QStringLiteral("links"))) {
            const QStringList fields = row.split(QLatin1Char('|'));
            // The first piece and the last twelve are cut off and the rest is the path. 14 pieces
            // leave one; 15 leave two, joined again as "a|b".
            if (fields.size() >= 14) paths << fields.mid(1, fields.size() - 13).join(QLatin1Char('|'));
        }
    // A text read from the database ends at a NUL: a stored "secret N\0.png" reads as the file it reaches.
    if (nul && paths.contains(reached))
        faults << QStringLiteral("a dropped URL whose path holds a NUL was stored as a link to \"%1\"")
                      .arg(reached);
    // Looks for the visible part of the name under a different path, such as one that lost the
    // override. The "gnp." in front keeps number 3 from matching "gnp.13.exe".
    if (!nul)
        for (const QString& path : paths)
            if (path.contains(QStringLiteral("gnp.%1.exe").arg(made_)) && path != misleading)
                faults << QStringLiteral("the file \"%1\" was stored as \"%2\"").arg(misleading, path);
    std::cout << "  dropped " << (nul ? "a URL with a NUL" : "a name with an override") << " at " << at.x()
              << "," << at.y() << (paths.contains(made) ? ": linked" : ": not linked")
              << (refusals() > refusedBefore ? ", refused with a line in the log" : "")
              << (faults.isEmpty() ? "" : ": FAULT") << std::endl;
    return faults;
}

} // namespace vl::driver
