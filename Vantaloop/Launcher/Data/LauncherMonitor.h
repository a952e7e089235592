#pragma once

#include "Input/InputClaim.h"
#include "Input/InputListeners.h"
#include "Store/LinkShortcut.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vl {

class InputEventManager;

// Per-link global shortcuts: a key press equal to a link's shortcut hides the launcher
// window, opens the link and is kept from every application. Main thread only.
class LauncherMonitor : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The keyboard gestures learn that a non-modifier key went down (seconds since 1970).
        std::function<void(double time)> otherKeyDown;
        std::function<void()> hideLauncher;
        std::function<void(const QString& path)> openLink;
        std::function<QString(const QString& path)> linkName;
        std::function<void(const QString& message)> notify;
    };

    static LauncherMonitor& shared();
    explicit LauncherMonitor(InputEventManager& manager, QObject* parent = nullptr);
    ~LauncherMonitor() override;

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    Hooks& hooks() { return hooks_; }

    // Takes the shortcuts of all links. A shortcut without a modifier (function keys aside)
    // is refused, and of two links with one combination the first (by path) keeps it; the
    // owners of refused ones are told once.
    void setLinkShortcuts(const QHash<QString, LinkShortcut>& shortcuts);
    const std::vector<std::pair<QString, LinkShortcut>>& linkShortcuts() const { return linkShortcuts_; }

    // Registers the key-down listener and claims the combinations (dropping an earlier one).
    void registerListener();
    void removeKeyboardListener();
    bool isRegistered() const { return keyDownListener_ != nullptr; }

    // Links whose shortcut another program has grabbed: it cannot reach us. Their owners are
    // told once; the tiles mark the shortcut.
    bool isHeldElsewhere(const QString& path) const { return heldElsewhere_.contains(path); }

    const InputEvent* handleKeyEvent(EventType type, const InputEvent& event);

signals:
    void heldShortcutsChanged();

public:
    std::optional<QString> findLinkShortcut(quint16 keyCode, quint64 flags) const;

private:
    void claimAll();

    InputEventManager& manager_;
    Hooks hooks_;
    std::vector<std::pair<QString, LinkShortcut>> linkShortcuts_;
    std::shared_ptr<KeyboardListener> keyDownListener_;
    std::vector<InputClaim> claims_;
    QSet<QString> toldRefused_;
    QSet<QString> heldElsewhere_;
    QSet<QString> toldHeld_;
};

} // namespace vl
