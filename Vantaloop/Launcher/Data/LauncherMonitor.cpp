/*
 * Turns the links' shortcuts into a list of unique, usable key combinations and acts on key
 * presses that match one. setLinkShortcuts builds that list, claimAll claims its entries with the
 * input manager, and findLinkShortcut searches it for each key-down event. Claims are held only
 * while the listener is registered, so either order of setting shortcuts and registering works.
 * The hooks should be set before both, because a refused or held shortcut counts as told even when
 * there is no notify hook to tell it.
 */
#include "Launcher/Data/LauncherMonitor.h"

#include "Base/Clock.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Input/InputEventManager.h"
#include "Input/Keyboard.h"
#include "Launcher/Data/ShortcutRules.h"

#include <QPointer>

#include <algorithm>
#include <map>

namespace vl {

// Created on first use and not deleted, so the destructor does not run for this instance at exit.
LauncherMonitor& LauncherMonitor::shared() {
    static LauncherMonitor* instance = new LauncherMonitor(InputEventManager::shared());
    return *instance;
}

LauncherMonitor::LauncherMonitor(InputEventManager& manager, QObject* parent)
    : QObject(parent), manager_(manager) {}

LauncherMonitor::~LauncherMonitor() {
    removeKeyboardListener();
}

void LauncherMonitor::setLinkShortcuts(const QHash<QString, LinkShortcut>& shortcuts) {
    // QHash has no stable order, so the paths are sorted to give a conflict the same winner on
    // every run: if "/a" and "/b" share a combination, "/a" keeps it.
    QStringList paths = shortcuts.keys();
    std::sort(paths.begin(), paths.end());
    linkShortcuts_.clear();
    std::map<std::pair<quint16, quint64>, QString> owners;
    QSet<QString> refused;
    auto tell = [&](const QString& path, const QString& message) {
        refused.insert(path);
        if (!toldRefused_.contains(path) && hooks_.notify) hooks_.notify(message);
    };
    const auto nameOf = [this](const QString& path) {
        return hooks_.linkName ? hooks_.linkName(path) : path;
    };
    for (const QString& path : paths) {
        LinkShortcut shortcut = shortcuts.value(path);
        // Masked before the checks and before storing, because findLinkShortcut masks the event's
        // flags and then compares for equality; an extra stored bit would stop the shortcut from
        // matching.
        shortcut.flags &= kShortcutModifierMask;
        // The texts are made only for a refusal: most lists have none.
        const auto keys = [&shortcut] { return Keyboard::shortcutText(shortcut.keyCode, shortcut.flags); };
        if (!shortcutrules::isUsable(shortcut.keyCode, shortcut.flags)) {
            tell(path, localized("launcher.shortcut.refused_bare").arg(keys(), nameOf(path)));
            continue;
        }
        const auto key = std::make_pair(shortcut.keyCode, shortcut.flags);
        if (auto owner = owners.find(key); owner != owners.end()) {
            tell(path, localized("launcher.shortcut.taken").arg(keys(), nameOf(path), nameOf(owner->second)));
            continue;
        }
        owners.emplace(key, path);
        linkShortcuts_.emplace_back(path, shortcut);
    }
    // Replaced rather than added to: a path accepted this time drops out, and is told again if it
    // is refused later.
    toldRefused_ = refused;
    if (isRegistered()) claimAll();
}

void LauncherMonitor::claimAll() {
    claims_.clear();
    QSet<QString> held;
    for (const auto& [path, shortcut] : linkShortcuts_) {
        claims_.push_back(manager_.claimKey({shortcut.keyCode, shortcut.flags}));
        // A claim that is not available stays in the list, and its shortcut stays in
        // linkShortcuts_, so it still matches if the key press does arrive.
        if (claims_.back().isAvailable()) continue;
        held.insert(path);
        if (toldHeld_.contains(path) || !hooks_.notify) continue;
        const QString name = hooks_.linkName ? hooks_.linkName(path) : path;
        hooks_.notify(localized("launcher.shortcut.held_elsewhere")
                          .arg(Keyboard::shortcutText(shortcut.keyCode, shortcut.flags), name));
    }
    toldHeld_ = held; // told again only after it was free once
    // Listeners hear only of a changed set of paths, not of each new round of claims.
    if (held == heldElsewhere_) return;
    heldElsewhere_ = std::move(held);
    emit heldShortcutsChanged();
}

void LauncherMonitor::registerListener() {
    removeKeyboardListener();
    // The listener may outlive this object; the guarded pointer then lets the event pass through
    // unchanged.
    QPointer<LauncherMonitor> self(this);
    keyDownListener_ = manager_.addKeyboardListener(
        {KeyboardEventType::keyDown}, [self](EventType type, const InputEvent& event) -> const InputEvent* {
            return self ? self->handleKeyEvent(type, event) : &event;
        });
    claimAll();
}

void LauncherMonitor::removeKeyboardListener() {
    claims_.clear();
    if (!keyDownListener_) return;
    manager_.removeKeyboardListener(keyDownListener_);
    keyDownListener_.reset();
}

std::optional<QString> LauncherMonitor::findLinkShortcut(quint16 keyCode, quint64 flags) const {
    const quint64 masked = flags & kShortcutModifierMask;
    for (const auto& [path, shortcut] : linkShortcuts_)
        if (shortcut.keyCode == keyCode && shortcut.flags == masked) return path;
    return std::nullopt;
}

// Returning the event passes it on, and returning null keeps it back. The opening is queued so
// that the listener returns first; the path is copied because the shortcut list may be rebuilt
// before the task runs.
const InputEvent* LauncherMonitor::handleKeyEvent(EventType, const InputEvent& event) {
    const auto path = findLinkShortcut(event.keyCode, event.flags);
    if (!path) return &event;
    if (hooks_.otherKeyDown) hooks_.otherKeyDown(Clock::shared().now());
    MainQueue::async(this, [this, path = *path] {
        if (hooks_.hideLauncher) hooks_.hideLauncher();
        if (hooks_.openLink) hooks_.openLink(path);
    });
    return nullptr;
}

} // namespace vl
