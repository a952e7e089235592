/*
 * Asks the platform service to blur what lies behind a window, and keeps that request in step with
 * the window's size. A one-off call goes straight to set, which converts the region to device
 * pixels. A lasting one goes through keep, whose event filter rebuilds the rounded region and
 * calls set at each show or resize.
 */
#include "Components/BehindWindowBlur.h"

#include "Platform/BlurBehind.h"

#include <QEvent>
#include <QPainterPath>
#include <QWidget>

#include <cmath>

namespace vl::BehindWindowBlur {

namespace {

// Lives as a child of the window and asks again whenever it is shown or resized.
class Keeper final : public QObject {
public:
    Keeper(QWidget* window, double radius, std::function<bool()> wanted)
        : QObject(window), window_(window), radius_(radius), wanted_(std::move(wanted)) {
        // The window is also the parent, so the filter is deleted together with it and window_
        // can't outlive its target.
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::Resize)) apply();
        // The event is only observed; returning true would keep the window from handling its own
        // show or resize.
        return false;
    }

private:
    void apply() {
        if (!window_->testAttribute(Qt::WA_TranslucentBackground) || !available()) return;
        // The condition is evaluated afresh each time, and a missing one counts as yes. A no still
        // reaches set, which withdraws an earlier request.
        const bool on = !wanted_ || wanted_();
        set(window_, on, roundedRegion(window_->size(), radius_));
    }

    QWidget* window_;
    double radius_;
    std::function<bool()> wanted_;
};

} // namespace

bool available() {
    return BlurBehind::shared()->available();
}

void set(QWidget* window, bool on, const QRegion& region) {
    if (!window) return;
    auto blur = BlurBehind::shared();
    // Checked before winId, which would otherwise create a native window for nothing.
    if (!blur->available()) return;
    const WindowNumber number = WindowNumber(window->winId());
    if (!on) {
        blur->clear(number);
        return;
    }
    const double scale = window->devicePixelRatioF();
    std::vector<QRect> pixels;
    // Origins round down and sizes round up: at scale 1.5, x 3 and width 5 become 4 and 8.
    for (const QRect& r : region)
        pixels.push_back(QRect(int(std::floor(r.x() * scale)), int(std::floor(r.y() * scale)),
                               int(std::ceil(r.width() * scale)), int(std::ceil(r.height() * scale))));
    blur->request(number, pixels);
}

void keep(QWidget* window, double cornerRadius, std::function<bool()> wanted) {
    // Each call adds another keeper and leaves earlier ones in place, so call it once per window.
    if (window) new Keeper(window, cornerRadius, std::move(wanted));
}

QRegion roundedRegion(QSize size, double cornerRadius) {
    // An empty size gives an empty region, which set takes to mean the whole window.
    if (size.isEmpty()) return {};
    if (cornerRadius <= 0) return QRegion(QRect(QPoint(0, 0), size));
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), cornerRadius, cornerRadius);
    return QRegion(path.toFillPolygon().toPolygon());
}

} // namespace vl::BehindWindowBlur
