#pragma once

#include "Gestures/GestureHooks.h"
#include "Gestures/SwiftKeyboardAction.h"
#include "Gestures/SwiftMouseGesture.h"
#include "Input/Windows/SwiftCloseMode.h"
#include "Input/Windows/SwiftMaximizeMode.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <map>
#include <vector>

class QAbstractButton;
class QComboBox;
class QStackedWidget;
class QVBoxLayout;

namespace vl {

class ModeButtonLabel;

// The mouse bindings a settings page edits: per action (in action-number order) its gesture,
// and the two window-action modes.
struct SwiftMouseBindings {
    std::array<SwiftMouseGesture, 9> actions{};
    SwiftMaximizeMode maxMode = SwiftMaximizeMode::max;
    SwiftCloseMode closeMode = SwiftCloseMode::standard;

    SwiftMouseGesture& of(SwiftKeyboardAction action) { return actions[std::size_t(action)]; }
    SwiftMouseGesture of(SwiftKeyboardAction action) const { return actions[std::size_t(action)]; }
    static SwiftMouseBindings load();
    friend bool operator==(const SwiftMouseBindings&, const SwiftMouseBindings&) = default;
};

// The mouse tab's section binding a right-button gesture to each action and each stored launcher
// link, on three tabs: window actions, features, links. A gesture belongs to at most one action
// or link: taking it for one takes it from the other. Outside the switcher's select mode the
// two-part gestures that begin with the switcher's straight direction are kept off every menu
// but the switcher's (a drag opens the switcher before they could end). Every change is stored
// here and announced with "SwiftMouseConfigChanged".
class SwiftMouseGestureSection final : public QWidget {
    Q_OBJECT
public:
    enum Tab { windowTab = 0, featuresTab = 1, linksTab = 2 };

    SwiftMouseGestureSection(qreal fz, QColor colorMaximize, QColor colorClose, SwiftMouseBindings bindings,
                             QWidget* parent = nullptr);

    // The gestures the menus leave out: empty in select mode ("switcherMode" = "select").
    static std::vector<SwiftMouseGesture> reservedGestures(SwiftMouseGesture switcherGesture);

    const SwiftMouseBindings& bindings() const { return bindings_; }
    void setBindings(const SwiftMouseBindings& bindings);
    int selectedTab() const { return selectedTab_; }
    void setSelectedTab(int tab);

    // Runs each time the section is shown: the link gestures, then the link list (sorted off the
    // main thread).
    void loadLinks();

    void selectGesture(SwiftMouseGesture gesture, SwiftKeyboardAction action);
    SwiftMouseGesture linkGesture(qint64 linkId) const;
    void setLinkGesture(qint64 linkId, SwiftMouseGesture gesture);
    void setMaximizeMode(SwiftMaximizeMode mode);
    void setCloseMode(SwiftCloseMode mode);

    const std::map<qint64, SwiftMouseGesture>& linkGestures() const { return linkGestures_; }
    const std::vector<GestureLink>& sortedLinks() const { return sortedLinks_; }
    QAbstractButton* tabButton(int tab) const { return tabButtons_[std::size_t(tab)]; }
    QComboBox* actionPicker(SwiftKeyboardAction action) const { return pickers_[std::size_t(action)]; }
    QComboBox* linkPicker(qint64 linkId) const;
    ModeButtonLabel* modeButton(SwiftMaximizeMode mode) const;
    ModeButtonLabel* modeButton(SwiftCloseMode mode) const;

signals:
    void bindingsChanged(const vl::SwiftMouseBindings& bindings);
    void linksLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildTabColumn();
    QWidget* buildActionTab(const std::vector<SwiftKeyboardAction>& actions);
    QWidget* buildLinksTab();
    QComboBox* makePicker(bool offersReserved);
    void fillPicker(QComboBox* picker, SwiftMouseGesture current, bool offersReserved);
    void setSortedLinks(std::vector<GestureLink> links);
    void rebuildLinkRows();
    // Takes the gesture from whoever else holds it (actions first, in action-number order).
    void releaseGesture(SwiftMouseGesture gesture, std::optional<SwiftKeyboardAction> except);
    bool releaseFromLinks(SwiftMouseGesture gesture, std::optional<qint64> except);
    void saveGestures();
    void changed();
    void refresh();

    qreal fz_;
    QColor colorMaximize_;
    QColor colorClose_;
    SwiftMouseBindings bindings_;
    int selectedTab_ = windowTab;
    std::map<qint64, SwiftMouseGesture> linkGestures_;
    std::vector<GestureLink> sortedLinks_;
    bool refreshing_ = false;

    std::array<QAbstractButton*, 3> tabButtons_{};
    QStackedWidget* pages_ = nullptr;
    std::array<QComboBox*, 9> pickers_{};
    std::vector<ModeButtonLabel*> maximizeModeButtons_;
    std::vector<ModeButtonLabel*> closeModeButtons_;
    QVBoxLayout* linkRows_ = nullptr;
    std::map<qint64, QComboBox*> linkPickers_;
};

} // namespace vl
