#pragma once

#include "Base/Clock.h"
#include "Input/InputClaim.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vl {

class KeyboardListener;

// A spinner of twelve spokes, the front one opaque and the others fading behind it; it turns
// while animating and stands still otherwise. Below it: the application the restore waits for,
// and how to cancel. A click anywhere on it asks to cancel.
class SpaceLoaderView final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize size{240, 236};

    explicit SpaceLoaderView(QWidget* parent = nullptr);
    void setAnimating(bool animating);
    bool isAnimating() const { return timer_.isActive(); }
    int phase() const { return phase_; }
    // Empty: waiting for no application in particular.
    void setWaitingFor(const QString& appName);
    QString waitingText() const;
    QSize sizeHint() const override { return size; }

signals:
    void cancelRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TimerHandle timer_;
    int phase_ = 0;
    QString waitingFor_;
};

// The small floating window shown while a snapshot is restored: centred on the screen under
// the pointer, it never takes focus (keystrokes of the restore go to other applications).
// While it shows, Escape (claimed from other programs) or a click on it cancels the restore.
class SpaceLoaderWin {
public:
    static SpaceLoaderWin& shared();
    ~SpaceLoaderWin();

    void show(bool animated);
    // The window goes on the next turn of the main queue, unless a show came in between.
    void hide(bool animated);

    bool isAnimating() const { return animating_; }
    // What a click on the loader or Escape does while it shows.
    void setCancelHandler(std::function<void()> handler) { onCancel_ = std::move(handler); }
    void setWaitingFor(const QString& appName);
    QWidget* window() const { return window_.data(); }
    // Ours: the loader's window number, or its exact current title. Safe on any thread.
    static bool isOwnWindow(std::uint64_t windowNumber, const std::optional<QString>& title = std::nullopt);
    static QString windowTitle();

private:
    SpaceLoaderWin() = default;
    void build();
    void listenForEscape();
    void stopListeningForEscape();
    void requestCancel();

    QPointer<QWidget> window_;
    QPointer<SpaceLoaderView> view_;
    bool animating_ = false;
    int generation_ = 0;
    QString waitingFor_;
    std::function<void()> onCancel_;
    std::shared_ptr<KeyboardListener> escapeListener_;
    InputClaim escapeClaim_;
};

} // namespace vl
