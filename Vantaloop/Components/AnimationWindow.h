#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <memory>

namespace vl {

class ClockAnimation;

// The one place where a window fades in or out. show() raises it from alpha 0.3 to 1 and makes
// it active; hide() fades it to 0.3, takes it off screen and leaves it fully opaque for its
// next appearance. Fades only when asked, with a duration, and when a compositor shows them;
// otherwise the window switches at once. Main thread.
class AnimationWindow {
public:
    static AnimationWindow& shared();
    ~AnimationWindow();

    // The completion may tear the window down. Unless `toFront`, the window is only shown: it is
    // neither raised nor made active, before or after its fade.
    void show(QWidget* window, std::function<void()> completion, bool animated, double duration,
              bool toFront = true);
    void hide(QWidget* window, std::function<void()> completion, bool animated, double duration);

    bool isFading(const QWidget* window) const { return fades_.count(window) != 0; }

    static constexpr double hiddenAlpha = 0.3;

private:
    AnimationWindow() = default;
    ClockAnimation& fadeFor(QWidget* window);
    void forget(const QWidget* window);
    void stopFade(const QWidget* window);

    std::map<const QWidget*, std::unique_ptr<ClockAnimation>> fades_;
};

// A borderless window that still takes keyboard input and may be the active window (the
// launcher window, the switcher panel, the snapshot loader).
class BorderlessKeyWindow : public QWidget {
    Q_OBJECT
public:
    explicit BorderlessKeyWindow(QWidget* parent = nullptr, Qt::WindowFlags extra = {});
};

} // namespace vl
