#pragma once

#include "Base/Clock.h"

#include <QWidget>

namespace vl {

// What a browser window shows in place of its page until the page engine is up: a turning
// spinner and "Loading…" in the theme's text colour, over the window's own background.
class BrowserLoadingView final : public QWidget {
    Q_OBJECT
public:
    explicit BrowserLoadingView(QWidget* parent = nullptr);

    bool isAnimating() const { return timer_.isActive(); }

    static constexpr int spokes = 12;
    static constexpr double frameInterval = 1.0 / 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int phase_ = 0;
    TimerHandle timer_;
};

} // namespace vl
