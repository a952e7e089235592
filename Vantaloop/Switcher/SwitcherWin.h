#pragma once

#include "Base/NotificationCenter.h"
#include "Switcher/SwitcherView.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vl {

class MouseListener;

// The switcher panel's holder. The borderless panel window is built once (ahead of the first
// opening, or at it) and kept: every opening lays it out again for the loaded list, places it
// (centred on the screen under the pointer for the keyboard, at the pointer for the mouse
// gesture) and shows it; closing only hides it. It closes on a click outside it and when
// another feature announces itself.
class SwitcherWin final {
public:
    static SwitcherWin& shared();

    // Makes this the panel the switcher's model shows and hides (done once when built).
    void attach();
    void show(bool mouseMode, std::optional<QPointF> point, std::optional<QString> direction);
    void hide(std::function<void()> completion = {});
    // Hides the panel at once; nothing when it is not shown. The controller calls it when
    // the active desktop changes.
    void close();
    bool isShown() const { return shown_; }
    // Builds the hidden panel window now, so the first opening only shows it.
    void prepare();
    // Hides the panel and lets its window go (the feature stopped); the next opening builds it again.
    void release();
    // The panel window while it exists, shown or not.
    QWidget* window() const { return window_.data(); }
    SwitcherView* view() const { return view_.data(); }
    static bool isOwnWindow(std::uint64_t windowId);

private:
    SwitcherWin();
    QWidget& ensureWindow();
    void registerWindow();
    // The visible frame of the screen the panel opens on, in points.
    static std::optional<QRectF> visibleFrame(bool mouseMode, std::optional<QPointF> point);
    void place(bool mouseMode, std::optional<QPointF> point, const std::optional<QString>& direction,
               const std::optional<QRectF>& visible);
    void startMouseListener();
    void stopMouseListener();

    QPointer<QWidget> window_;
    QPointer<SwitcherView> view_;
    std::uint64_t registeredId_ = 0; // the window's id in the own-window registry
    bool shown_ = false;
    std::uint64_t opening_ = 0; // counts openings, so a queued hide never hides a later one
    std::shared_ptr<MouseListener> mouseListener_;
    Observation functionExecuted_;
    Observation gestureStarted_;
};

} // namespace vl
