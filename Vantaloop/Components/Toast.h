#pragma once

#include "Components/ClockAnimation.h"

#include <QIcon>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace vl {

// Where the toast panel goes within its screen's available area.
struct ToastPosition {
    enum class Kind { topLeft, topRight, topCenter, bottomLeft, bottomRight, bottomCenter, center };
    Kind kind = Kind::bottomCenter;
    qreal margin = 50;

    static ToastPosition bottomCenter(qreal margin = 50) { return {Kind::bottomCenter, margin}; }
};

// The toast's content: an optional one-colour icon and the message, on a rounded material.
// A click fades the panel out over 0.3 s.
class ToastView final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 20;
    explicit ToastView(QWidget* parent = nullptr);
    void setContent(const QString& message, const QIcon& icon);
    QString message() const;
    // Its size at most `widest` wide: a message longer than that wraps onto more lines.
    QSize sizeWithin(int widest);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* iconLabel_;
    QLabel* messageLabel_;
};

// Owner of the one toast panel: a floating window that never takes focus, kept and reused.
class ToastWin final : public QObject {
    Q_OBJECT
public:
    static ToastWin& shared();
    // Any thread; true for the panel's window once it exists, shown or not.
    static bool isOwnWindow(std::uint64_t windowId);

    // duration: nothing means 3 s; ignored for a persistent toast. about: the frame (window-system
    // pixels) of the window the message speaks about, whose screen the toast goes on.
    void show(const QString& message, const QIcon& icon, std::optional<double> duration,
              ToastPosition position, bool persistent, const std::optional<QRectF>& about = std::nullopt);
    // Fades out over 0.05 s, then orders the panel out.
    void hide();

    QWidget* panel() const { return panel_; }
    ToastView* view() const { return view_; }
    bool currentIsPersistent() const { return currentIsPersistent_; }
    bool hasPendingHide() const { return pendingHide_.isActive(); }

    // Top-left corner of a panel of the given size within the available area.
    static QPointF origin(ToastPosition position, const QRectF& available, QSizeF panelSize);
    // The same, moved off the frames of open dialogs (a sheet's buttons stay in sight and
    // clickable): to the area's top, else beside a dialog; at the top when nothing is free.
    static QPointF originClearOf(ToastPosition position, const QRectF& available, QSizeF panelSize,
                                 const QList<QRectF>& dialogs);
    // The frames of our shown dialogs and modal windows, in points.
    static QList<QRectF> openDialogFrames();
    // The available area, in points, of the screen a toast goes on: the one holding most of the
    // window it speaks about, else the one under the pointer, else the main screen.
    static std::optional<QRectF> screenArea(const std::optional<QRectF>& about);

    static constexpr double fadeInDuration = 0.05;
    // Room kept between a panel that wraps its message and its screen's sides.
    static constexpr int sideRoom = 20;
    static constexpr double fadeOutDuration = 0.05;
    static constexpr double clickFadeDuration = 0.3;
    static constexpr double defaultDuration = 3.0;

protected:
    // Keeps the panel at its place when its size settles only as it shows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ToastWin() = default;
    void buildPanel();
    void fadeOut(double duration);
    void place();
    // Sized for the area of the screen it goes on (a long message wraps there), and placed.
    void fit();

    QPointer<QWidget> panel_;
    QPointer<ToastView> view_;
    bool currentIsPersistent_ = false;
    QRectF area_;
    std::optional<QRectF> about_;
    QMetaObject::Connection keeperConnection_;
    ToastPosition position_;
    ClockAnimation fade_;
    // Only the newest toast's hide is ever pending: each show replaces it.
    TimerHandle pendingHide_;
};

// The front end every caller uses.
class Toast {
public:
    // Main thread. With a title the text is "title: message". about: as for ToastWin::show.
    static void show(const std::optional<QString>& title, const QString& message, const QIcon& icon = {},
                     double duration = ToastWin::defaultDuration,
                     const std::optional<QRectF>& about = std::nullopt);
    // Any thread.
    static void showPersistent(const QString& message, const QIcon& icon = {},
                               const std::optional<QRectF>& about = std::nullopt);
    static void hide();
};

} // namespace vl
