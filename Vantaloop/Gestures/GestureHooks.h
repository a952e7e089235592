#pragma once

#include "Input/Windows/HiddenWindow.h"
#include "Input/Windows/WindowData.h"
#include "Store/LinkType.h"

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vl {

class DatabaseManager;

// One launcher link as the gestures list and open it. A value: safe to hand between threads.
struct GestureLink {
    qint64 id = -1; // -1: an installed application that is no stored link
    QString path;
    qint64 panelId = -1;
    qint64 orderIndex = 0;
    QString name;
    std::optional<QString> title;
    QImage icon; // null: none
    LinkType linkType = LinkType::application;
    friend bool operator==(const GestureLink&, const GestureLink&) = default;
};

// What the gestures ask of the other features. The controller fills these at start; a hook
// left empty reads as a feature that is off (or absent) and does nothing.
struct GestureHooks {
    // Launcher data: every link the launcher knows, and opening one by its path.
    std::function<std::vector<GestureLink>()> links;
    std::function<void(const QString& path)> openLink;

    // Launcher window.
    std::function<bool()> isLauncherEnabled;
    std::function<bool()> isLauncherShowingSearch; // shown, and in its search mode
    std::function<void()> hideLauncher;            // fading out
    std::function<void()> toggleLauncher;          // launcher mode, no debounce
    std::function<void()> toggleSpaceView;         // the launcher's space mode, no debounce

    std::function<bool()> isSpaceEnabled;

    // Slide.
    std::function<bool()> isSlideEnabled;
    std::function<std::vector<std::shared_ptr<HiddenWindow>>()> slidWindows;
    std::function<void(const WindowData&)> slideWindow;
    std::function<void(const std::shared_ptr<HiddenWindow>&)> unslideWindow; // back where it was shown

    // Switcher.
    std::function<bool()> isSwitcherEnabled;
    std::function<bool()> isSwitcherShown;
    std::function<bool()> isSwitcherLoading;
    std::function<void()> hideSwitcher; // animated as the switcher itself decides
    // Loads the windows off the main thread and opens the panel at the pointer in select mode
    // (it stays open until a window is chosen or the panel is dismissed).
    std::function<void()> openSwitcherForSelection;
    // The mouse gestures' openers: during a stroke (switch mode) the panel opens at the anchor on
    // the side the direction ("Up", "Down", "Left", "Right") says; without one, in select mode.
    std::function<void(const std::optional<QString>& direction, const QPointF& anchor)> openSwitcherForStroke;
    std::function<void(const QPointF& point)> hoverSwitcherItem;
    std::function<void(const QPointF& point)> finishSwitcher; // activates the item there (or the hovered one)

    // The keyboard gestures' link table; unset entries go to the shared store.
    std::function<QHash<qint64, QString>()> keyboardLinks;
    std::function<void(qint64 linkId, const QString& shortcut)> setKeyboardLink;
    std::function<void(qint64 linkId)> deleteKeyboardLink;

    // The store the mouse gestures read and write (links, exclusions); unset: the shared one.
    DatabaseManager* store = nullptr;

    // Points the link-table entries at one store.
    void useStore(DatabaseManager& database);
};

GestureHooks& gestureHooks();

// Each call goes to the hook when set, else to the default (or does nothing).
namespace gesture {
bool call(const std::function<bool()>& hook); // false when unset
std::vector<GestureLink> links();
QHash<qint64, QString> keyboardLinks();
void setKeyboardLink(qint64 linkId, const QString& shortcut);
void deleteKeyboardLink(qint64 linkId);
DatabaseManager& store();
// The mouse gestures' link table: link id -> gesture text.
QHash<qint64, QString> mouseLinks();
} // namespace gesture

} // namespace vl
