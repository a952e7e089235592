#pragma once

#include "Base/NotificationCenter.h"
#include "Switcher/SwitcherView.h"

#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vl {

class MouseListener;

// The switcher panel's holder: builds the borderless panel at every opening, places it
// (centred for the keyboard, at the pointer for the mouse gesture), closes it on a click
// outside it and when another feature announces itself, and drops it at every hide.
class SwitcherWin final {
public:
    static SwitcherWin& shared();

    void show(bool mouseMode, std::optional<QPointF> point, std::optional<QString> direction);
    void hide(std::function<void()> completion = {});
    // Hides the panel at once; nothing when it does not exist. The controller calls it when
    // the active desktop changes.
    void close();
    QWidget* window() const { return window_.data(); }
    SwitcherView* view() const { return view_.data(); }
    static bool isOwnWindow(std::uint64_t windowId);

private:
    SwitcherWin();
    void place(bool mouseMode, std::optional<QPointF> point, const std::optional<QString>& direction);
    void startMouseListener();
    void stopMouseListener();

    QPointer<QWidget> window_;
    QPointer<SwitcherView> view_;
    std::shared_ptr<MouseListener> mouseListener_;
    Observation functionExecuted_;
};

} // namespace vl
