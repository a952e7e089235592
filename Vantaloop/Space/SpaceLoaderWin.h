#pragma once

#include "Base/Clock.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace vl {

// A spinner of twelve spokes, the front one opaque and the others fading behind it; it turns
// while animating and stands still otherwise.
class SpaceLoaderView final : public QWidget {
    Q_OBJECT
public:
    explicit SpaceLoaderView(QWidget* parent = nullptr);
    void setAnimating(bool animating);
    bool isAnimating() const { return timer_.isActive(); }
    int phase() const { return phase_; }
    QSize sizeHint() const override { return {180, 180}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TimerHandle timer_;
    int phase_ = 0;
};

// The small floating window shown while a snapshot is restored: centred on the screen under
// the pointer, it never takes focus (keystrokes of the restore go to other applications) and
// lets every click through.
class SpaceLoaderWin {
public:
    static SpaceLoaderWin& shared();
    ~SpaceLoaderWin();

    void show(bool animated);
    // The window goes on the next turn of the main queue, unless a show came in between.
    void hide(bool animated);

    bool isAnimating() const { return animating_; }
    QWidget* window() const { return window_.data(); }
    // Ours: the loader's window number, or its exact current title. Safe on any thread.
    static bool isOwnWindow(std::uint64_t windowNumber, const std::optional<QString>& title = std::nullopt);
    static QString windowTitle();

private:
    SpaceLoaderWin() = default;
    void build();

    QPointer<QWidget> window_;
    QPointer<SpaceLoaderView> view_;
    bool animating_ = false;
    int generation_ = 0;
};

} // namespace vl
