#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

namespace vl {

// A picture of a window, shown over it while Qt makes the window's native window anew (as
// when the page engine's view first comes into a shown window): without it the window would
// vanish until the new one has drawn. Takes no focus and no part in the window manager.
class BrowserWindowStandIn final : public QWidget {
    Q_OBJECT
public:
    explicit BrowserWindowStandIn(QWidget* window);

    // Runs `painted` on the turn after the picture is on screen (once).
    void whenPainted(std::function<void()> painted);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    bool painted_ = false;
    std::function<void()> whenPainted_;
};

} // namespace vl
