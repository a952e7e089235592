#pragma once

#include "Base/NotificationCenter.h"
#include "Switcher/SwitcherWindowInfo.h"

#include <QObject>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vl {

// The switcher's model: the windows of one opening, the selected and hovered item, and the
// load that builds the list off the main thread. Main thread only.
class SwitcherManager final : public QObject {
    Q_OBJECT
public:
    static SwitcherManager& shared();

    // What an opener asks for (the shortcut, the keyboard gesture, the mouse gesture).
    struct Opening {
        bool isSelectMode = false;
        bool sortByWindowOrder = false;
        std::optional<QString> direction;
        bool mouseMode = false;
        std::optional<QPointF> point; // global top-left coordinates
        bool autoSelect = false;
    };
    static Opening shortcutOpening() { return {false, true, std::nullopt, false, std::nullopt, true}; }

    // Builds the other applications' windows (off the main thread) and hands them over.
    using Deliver = std::function<void(std::vector<SwitcherWindowInfo>)>;
    using Loader = std::function<void(bool sortByWindowOrder, Deliver deliver)>;
    // Replaces the loader (tests); nullptr restores the background one.
    void setLoader(Loader loader);

    // The panel; the model asks it to show and hide. Set by the panel's holder.
    struct Panel {
        std::function<bool()> isShown;
        std::function<void(bool mouseMode, std::optional<QPointF> point, std::optional<QString> direction)>
            show;
        std::function<void(std::function<void()> completion)> hide;
        // The panel's frame in global top-left coordinates, for hit tests.
        std::function<std::optional<QRectF>()> frame;
    };
    void setPanel(Panel panel) { panel_ = std::move(panel); }

    // Reads the windows ahead of a shortcut opening (its modifiers went down), so that the
    // opening shows at once; nothing when the list read last is still fresh. A list stays fresh
    // until the window system reports a change of the windows or of one it holds (where it
    // cannot report the latter, for a second), and an opening shows only a fresh one.
    void readAhead();
    // Starts a load unless the panel is shown or a load runs; false when nothing started.
    bool open(const Opening& opening);
    void hide(std::function<void()> completion = {});
    void finish(std::optional<QPointF> point = std::nullopt);
    void activateWindow(std::optional<int> index = std::nullopt);
    void hoverItem(const QPointF& point);
    std::optional<int> itemIndex(const QPointF& point) const;

    bool isShown() const { return panel_.isShown && panel_.isShown(); }
    bool isLoading() const { return isLoading_; }
    bool isSelectMode() const { return isSelectMode_; }
    bool pendingFinish() const { return pendingFinish_; }
    int selectedIndex() const { return selectedIndex_; }
    std::optional<int> hoveredIndex() const { return hoveredIndex_; }
    const std::vector<SwitcherWindowInfo>& windows() const { return windows_; }
    std::optional<QString> direction() const { return direction_; }
    void setSelectedIndex(int index);
    void setHoveredIndex(std::optional<int> index);
    // Item frames in panel coordinates, written by the panel.
    void setItemFrames(std::map<int, QRectF> frames) { itemFrames_ = std::move(frames); }

    // The selection one on, wrapping; from none the first item.
    void selectNext();

signals:
    void changed();

private:
    SwitcherManager() = default;
    void applyLoadedWindows(quint64 loadId, std::vector<SwitcherWindowInfo> list, const Opening& opening);
    void load(bool sortByWindowOrder, Deliver deliver);
    // Starts a read unless the list kept is fresh.
    void startReadAhead();
    bool readAheadIsFresh() const;
    // Hands a copy of the fresh list to `deliver` (now, or when it arrives); false when there is
    // none. The list stays kept for the openings after.
    bool takeReadAhead(bool sortByWindowOrder, Deliver& deliver);
    void readAheadArrived(quint64 id, std::vector<SwitcherWindowInfo> list);

    struct ReadAhead {
        quint64 id = 0;
        double startedAt = 0; // Clock seconds
        bool arrived = false;
        bool stale = false;   // the windows changed after the read began
        bool watched = false; // changes of the listed windows are reported: no lifetime
        std::vector<SwitcherWindowInfo> list;
        Deliver waiting;                    // an opening that came while the list was being read
        std::weak_ptr<WindowSystem> system; // the one that was read
        Observation changes;
        std::optional<Observation> listedChanges;
    };
    std::unique_ptr<ReadAhead> readAhead_;

    Loader loader_;
    Panel panel_;
    std::vector<SwitcherWindowInfo> windows_;
    std::map<int, QRectF> itemFrames_;
    int selectedIndex_ = 0;
    std::optional<int> hoveredIndex_;
    std::optional<QString> direction_;
    bool isSelectMode_ = false;
    bool isLoading_ = false;
    bool pendingFinish_ = false;
    quint64 currentLoad_ = 0; // 0: none
    quint64 nextLoad_ = 0;
};

} // namespace vl
