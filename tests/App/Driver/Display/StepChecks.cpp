#include "StepChecks.h"

#include "Model/Invariants.h"
#include "support/XTestInput.h"

#include <QElapsedTimer>

#include <algorithm>
#include <iostream>

namespace vl::driver {

namespace {
constexpr uint8_t kEscape = 9;
}

void StepChecks::noteDrag(const std::vector<OurWindow>& before, const std::vector<OurWindow>& after) {
    for (const auto& now : after)
        for (const auto& then : before)
            if (now.id == then.id && now.rect.topLeft() != then.rect.topLeft()) movedByUser_.insert(now.id);
}

QStringList StepChecks::windowsNow() {
    auto ours = probe_.windows();
    for (auto& w : ours)
        w.movedByUser = movedByUser_.contains(w.id);
    return transientsBeneathTheirWindows(ours, probe_.stacking()) + windowsOffScreen(ours, probe_.monitors());
}

QStringList StepChecks::windows() {
    if (windowsNow().isEmpty()) return {};
    test::settleFor(500);
    return windowsNow();
}

QStringList StepChecks::log() {
    return qtWarnings(app_.newOutput());
}

QStringList StepChecks::memory() {
    const qint64 resident = app_.residentKilobytes();
    peakResident_ = std::max(peakResident_, resident);
    if (resident <= limits_.residentKilobytes) return {};
    return {QStringLiteral("resident memory %1 MB is over %2 MB")
                .arg(resident / 1024)
                .arg(limits_.residentKilobytes / 1024)};
}

QStringList StepChecks::trayMenu() {
    if (!player_.uncoverTrayIcon())
        return {QStringLiteral(
            "the tray icon stays covered (our windows or another program's over it) or our menu stays open")};
    // Nothing is in the click's way now: one click must bring the menu.
    QElapsedTimer sinceClick;
    sinceClick.start();
    const auto menu = player_.openTrayMenu(test::scaledWait(limits_.trayMenuMs));
    slowestTrayMenuMs_ = std::max(slowestTrayMenuMs_, int(sinceClick.elapsed()));
    if (!menu) {
        // What the app is busy with at the deadline, then whether the menu comes late or not at all
        // (no menu of ours was open before the click).
        std::cout << "the app's threads when the tray menu was due:\n"
                  << app_.threadStacks().toStdString() << std::endl;
        const auto icon = probe_.trayIcon();
        const bool late =
            icon && test::spinUntil([&] { return probe_.newMenuAt({}, icon->center()).has_value(); }, 5000);
        return {QStringLiteral("the tray menu did not open within %1 ms (%2)")
                    .arg(limits_.trayMenuMs)
                    .arg(late ? QStringLiteral("it came %1 ms after the click, the stacks read meanwhile")
                                    .arg(sinceClick.elapsed())
                              : QStringLiteral("nor within 5 s more"))};
    }
    const auto closed = [&] {
        for (const auto& w : probe_.windows())
            if (w.id == menu->id) return false;
        return true;
    };
    // The menu takes the keyboard a moment after it maps; an Escape the window manager
    // took (its window switcher, after an Alt+Tab chord) is pressed again.
    for (int escape = 0; escape < 2 && !closed(); ++escape) {
        test::settleFor(250);
        player_.pressKey(kEscape);
        test::spinUntil(closed, 1000);
    }
    if (!closed()) return {QStringLiteral("the tray menu did not close on Escape")};
    return {};
}

} // namespace vl::driver
