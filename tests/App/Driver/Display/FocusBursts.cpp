/*
 * Sends runs of shortcut key taps through XTEST and checks that the stored switch ends where the
 * number of taps puts it. The expected end is worked out from the state before the burst, so
 * play() first waits for a steady setting, a matching shortcut and a free keyboard, then sends,
 * then polls the settings and the windows. switchOff() relies on the same waits for a single
 * chord, pressed only if the switch is on.
 */
#include "FocusBursts.h"

#include "support/XTestInput.h"

#include <xcb/xtest.h>

#include <iostream>

namespace vl::driver {

namespace {

// X keycodes, which name physical keys and not symbols: the server's keyboard map decides what
// each one types.
constexpr uint8_t kControlL = 37, kAltL = 64, kF = 41, kTab = 23, kEscape = 9;
// The shortcut as stored: the key's virtual code and the Control and Option flags.
constexpr quint64 kFocusKey = 3, kFocusFlags = 0x40000 | 0x80000;

} // namespace

QJsonObject focusShortcutSetting() {
    // Both numbers are written as decimal text, the form shortcutIsCtrlAltF() compares with: the
    // flags become "786432" (262144 + 524288).
    return {
        {"focusShortcutKey", QJsonObject{{"type", "uint"}, {"value", QString::number(kFocusKey)}}},
        {"focusShortcutFlags", QJsonObject{{"type", "uint"}, {"value", QString::number(kFocusFlags)}}},
    };
}

std::optional<bool> FocusBursts::settledSwitch() {
    const auto read = [&]() -> std::optional<bool> {
        const QJsonValue value = app_.setting(QStringLiteral("focus"));
        return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
    };
    std::optional<bool> last = read();
    // At most six waits of 700 ms, about 4.2 s in all. Each wait is longer than the app's delay
    // before it writes, so two equal readings in a row mean no write was pending between them.
    for (int i = 0; i < 6; ++i) {
        test::settleFor(700);
        const auto now = read();
        // Two failed readings also compare equal, hence the test that there is a value at all.
        if (now && now == last) return now;
        last = now;
    }
    return std::nullopt;
}

bool FocusBursts::shortcutIsCtrlAltF() {
    const auto stored = [&](const char* key) {
        const QJsonValue value = app_.setting(QLatin1String(key));
        // The value may come back as text or as a number; a missing one turns into "0" and so
        // matches neither constant.
        return value.isString() ? value.toString() : QString::number(value.toInteger());
    };
    return stored("focusShortcutKey") == QString::number(kFocusKey) &&
           stored("focusShortcutFlags") == QString::number(kFocusFlags);
}

bool FocusBursts::overlayUp() {
    const auto monitors = probe_.monitors();
    for (const OurWindow& w : probe_.windows()) {
        if (!w.popup || w.takesInput) continue;
        for (const QRect& monitor : monitors) {
            const QRect shared = w.rect.intersected(monitor);
            // Nine tenths of the monitor's area, in whole numbers: on 1920x1080 a shared 1920x1000
            // gives 19200000 against 18662400 and counts. The cast comes first so that the
            // products are computed in 64 bits.
            if (qint64(shared.width()) * shared.height() * 10 >=
                qint64(monitor.width()) * monitor.height() * 9)
                return true;
        }
    }
    return false;
}

bool FocusBursts::keyboardFree(int ms) {
    return test::spinUntil([&] { return !probe_.grabs().keyboard; }, ms);
}

QStringList FocusBursts::play(const Step& step) {
    // An open menu of ours holds the keyboard: closed first, as a person would.
    for (int i = 0; i < 5 && !keyboardFree(200); ++i)
        player_.pressKey(kEscape);
    const auto before = settledSwitch();
    if (!before) return {QStringLiteral("Focus's switch is not in the settings file, or it keeps changing")};
    if (!shortcutIsCtrlAltF()) {
        std::cout << "  Focus's shortcut was recorded anew in its settings window: no burst" << std::endl;
        // An empty list means no fault: a burst that cannot be played is skipped, not failed.
        return {};
    }
    if (!keyboardFree(2000)) {
        std::cout << "  the keyboard stays held by another client: no burst" << std::endl;
        return {};
    }

    const auto key = [&](uint8_t code, bool down) {
        // Only queues the event; nothing is sure to reach the server until a flush.
        xcb_test_fake_input(x_.get(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
    };
    int presses = 0;
    for (int i = 0; i < step.count; ++i) {
        if (step.altTab && i > 0) {
            player_.pressKey(kTab, Alt);
            // The window manager cycles windows while Alt is held and lets the keyboard go at its
            // release; a release that came before its grab (on a loaded machine) leaves it waiting,
            // and a person taps Alt once more.
            if (!keyboardFree(1000)) {
                key(kAltL, true);
                key(kAltL, false);
                x_.flush();
                std::cout << "  the window manager held the keyboard after Alt+Tab: Alt tapped again"
                          << std::endl;
            }
            // Leaving here is harmless to the check: the modifiers are already up, and only taps
            // really sent are counted.
            if (!keyboardFree(2000)) break;
        }
        // Ctrl and Alt held, F tapped: with no pace, a run of taps under one hold of the modifiers.
        if (i == 0 || step.altTab || step.paceMs > 0) {
            key(kControlL, true);
            key(kAltL, true);
        }
        key(kF, true);
        key(kF, false);
        ++presses;
        const bool last = i + 1 == step.count;
        // Mirrors the condition for pressing, with the last tap added, so that no modifier stays
        // down after the burst.
        if (last || step.altTab || step.paceMs > 0) {
            key(kAltL, false);
            key(kControlL, false);
        }
        x_.flush();
        if (step.paceMs > 0) test::settleFor(step.paceMs);
    }
    x_.flush();

    // An odd number of taps flips the switch, an even one leaves it: from off, 3 taps end on and 4
    // end off.
    const bool expected = *before != (presses % 2 == 1);
    QStringList faults;
    const auto switchIs = [&](bool on) { return app_.setting(QStringLiteral("focus")) == QJsonValue(on); };
    if (!test::spinUntil([&] { return switchIs(expected); }, 3000))
        faults << QStringLiteral("Focus's switch stayed %1 after %2 presses of its shortcut from %3")
                      .arg(expected ? "off" : "on")
                      .arg(presses)
                      .arg(*before ? "on" : "off");
    else if (!expected && !test::spinUntil([&] { return !overlayUp(); }, 3000))
        faults << QStringLiteral("Focus is off but its overlay stays up");
    std::cout << "  Focus " << (*before ? "on" : "off") << " -> " << (expected ? "on" : "off") << " after "
              << presses << " presses; overlay " << (overlayUp() ? "up" : "down") << std::endl;
    return faults;
}

bool FocusBursts::switchOff() {
    const auto before = settledSwitch();
    if (!before) return false;
    if (*before) {
        if (!shortcutIsCtrlAltF() || !keyboardFree(2000)) return false;
        player_.pressKey(kF, Ctrl | Alt);
        if (!test::spinUntil([&] { return app_.setting(QStringLiteral("focus")) == QJsonValue(false); },
                             3000))
            return false;
    }
    return test::spinUntil([&] { return !overlayUp(); }, 3000);
}

} // namespace vl::driver
