#pragma once

#include "Gestures/GestureHooks.h"
#include "Gestures/SwiftKeyboardAction.h"
#include "Gestures/SwiftShortcut.h"
#include "Input/Windows/SwiftCloseMode.h"
#include "Input/Windows/SwiftMaximizeMode.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <array>
#include <map>
#include <optional>
#include <vector>

class QAbstractButton;
class QComboBox;
class QStackedWidget;
class QVBoxLayout;

namespace vl {

class ModeButtonLabel;
class ShortcutButtonLabel;

// The keyboard bindings a settings page edits: per action (in action-number order) the
// index into the offered modifiers, none for "Disabled"; and the two window-action modes.
struct SwiftKeyboardBindings {
    std::array<std::optional<int>, 9> actions;
    SwiftMaximizeMode maxMode = SwiftMaximizeMode::max;
    SwiftCloseMode closeMode = SwiftCloseMode::standard;

    std::optional<int>& of(SwiftKeyboardAction action) { return actions[std::size_t(action)]; }
    const std::optional<int>& of(SwiftKeyboardAction action) const { return actions[std::size_t(action)]; }

    // Read from the settings keys.
    static SwiftKeyboardBindings load(const std::vector<SwiftShortcut>& opts);
    friend bool operator==(const SwiftKeyboardBindings&, const SwiftKeyboardBindings&) = default;
};

struct SwiftKeyboardShortcutColors {
    QColor minimize; // minimize and restore rows
    QColor maximize; // maximize row and its modes
    QColor close;    // close row and its modes
    QColor features; // the features tab
};

// The keyboard tab's section binding a modifier double tap to each action and each stored
// launcher link, on three tabs: window actions, features, links. A modifier belongs to at
// most one action or link: taking it for one takes it from the other. Every change is
// stored here and announced with "SwiftKeyboardConfigChanged".
class SwiftKeyboardShortcutSection final : public QWidget {
    Q_OBJECT
public:
    enum Tab { windowTab = 0, featuresTab = 1, linksTab = 2 };

    SwiftKeyboardShortcutSection(SwiftKeyboardShortcutColors colors, qreal fz,
                                 std::vector<SwiftShortcut> opts, SwiftKeyboardBindings bindings,
                                 std::optional<QString> selectedSubTab = {}, QWidget* parent = nullptr);

    // Every modifier but Disabled, in declaration order.
    static std::vector<SwiftShortcut> defaultOptions();

    const SwiftKeyboardBindings& bindings() const { return bindings_; }
    // The page's values changed elsewhere; stores nothing.
    void setBindings(const SwiftKeyboardBindings& bindings);
    int selectedTab() const { return selectedTab_; }
    void setSelectedTab(int tab);

    // Runs each time the section is shown: the sub-tab, the link bindings, then the link list
    // (sorted off the main thread).
    void loadData();
    // Stored links only (id -1 dropped), by panel and then by place in the panel.
    static std::vector<GestureLink> loadLinks(std::vector<GestureLink> links);

    // A modifier button: the same modifier again turns the action off.
    void selectShortcut(int index, SwiftKeyboardAction action);
    std::optional<int> linkShortcut(const GestureLink& link) const;
    void setLinkShortcut(const GestureLink& link, std::optional<int> value);
    void setMaximizeMode(SwiftMaximizeMode mode);
    void setCloseMode(SwiftCloseMode mode);
    // The settings window's content area on screen; none without a window.
    static std::optional<QRectF> settingsWindowFrame();

    const std::map<qint64, int>& linkShortcuts() const { return linkShortcuts_; }
    const std::vector<GestureLink>& sortedLinks() const { return sortedLinks_; }

    QAbstractButton* tabButton(int tab) const { return tabButtons_[std::size_t(tab)]; }
    ShortcutButtonLabel* shortcutButton(SwiftKeyboardAction action, int index) const;
    ModeButtonLabel* modeButton(SwiftMaximizeMode mode) const;
    ModeButtonLabel* modeButton(SwiftCloseMode mode) const;
    QComboBox* linkPicker(qint64 linkId) const;

signals:
    void bindingsChanged(const vl::SwiftKeyboardBindings& bindings);
    void linksLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildTabColumn();
    QWidget* buildActionTab(const std::vector<SwiftKeyboardAction>& actions);
    QWidget* buildLinksTab();
    void addActionRow(QVBoxLayout* layout, SwiftKeyboardAction action);
    void setSortedLinks(std::vector<GestureLink> links);
    void rebuildLinkRows();
    // Takes the modifier from every action but `except`, in action-number order.
    void clearActionsHolding(int index, std::optional<SwiftKeyboardAction> except);
    void writeAction(SwiftKeyboardAction action);
    void changed();
    // Brings every button, mode and picker in line with the state, and the enable tests.
    void refresh();

    SwiftKeyboardShortcutColors colors_;
    qreal fz_;
    std::vector<SwiftShortcut> opts_;
    SwiftKeyboardBindings bindings_;
    std::optional<QString> selectedSubTab_;

    int selectedTab_ = windowTab;
    std::map<qint64, int> linkShortcuts_;
    std::vector<GestureLink> sortedLinks_;

    std::array<QAbstractButton*, 3> tabButtons_{};
    QStackedWidget* pages_ = nullptr;
    std::array<std::vector<ShortcutButtonLabel*>, 9> shortcutButtons_;
    std::vector<ModeButtonLabel*> maximizeModeButtons_;
    std::vector<ModeButtonLabel*> closeModeButtons_;
    QVBoxLayout* linkRows_ = nullptr;
    std::map<qint64, QComboBox*> linkPickers_;
};

} // namespace vl
