#include "Settings/WelcomePage.h"

#include "Base/AppIdentity.h"
#include "Base/Localization.h"
#include "Components/CommonButton.h"
#include "Components/KitStyle.h"
#include "Services/ImageHelpers.h"

#include <QConicalGradient>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vl {

namespace {
constexpr int glowDiameter = 220;
constexpr int iconSide = 160;
constexpr int blurRadius = 50;
constexpr double turnMs = 8000; // one full turn
// The glow is soft all over: a step of 1/8 s (5.6 degrees) changes no pixel by more than a few
// levels of 255, so 8 steps a second look as smooth as a repaint on every display frame; each
// step only looks up the pixels of a picture drawn once.
constexpr int frameIntervalMs = 1000 / 8;
// Half-degree steps: finer than a pixel at the glow's edge.
constexpr int turnSteps = 720;
} // namespace

WelcomeGlow::WelcomeGlow(QWidget* parent) : QWidget(parent) {
    setFixedSize(glowDiameter + 2 * blurRadius, glowDiameter + 2 * blurRadius);
    setAttribute(Qt::WA_TranslucentBackground);
}

WelcomeGlow::~WelcomeGlow() = default;

void WelcomeGlow::startAnimation() {
    if (tick_) return;
    tick_ = new QTimer(this);
    tick_->setInterval(frameIntervalMs);
    connect(tick_, &QTimer::timeout, this, [this] {
        // Each turn starts again at 0, which looks the same as 360.
        angle_ = std::fmod(startAngle_ + double(clock_.elapsed()) * 360.0 / turnMs, 360.0);
        update();
    });
    clock_.start();
    tick_->start();
}

bool WelcomeGlow::isTurning() const {
    return tick_ && tick_->isActive();
}

void WelcomeGlow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (tick_ && !tick_->isActive()) {
        clock_.restart();
        tick_->start();
    } else {
        startAnimation();
    }
}

void WelcomeGlow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Nothing of it can be seen: the wheel stops turning and repainting until shown again.
    if (tick_ && tick_->isActive()) {
        tick_->stop();
        startAngle_ = angle_;
    }
}

void WelcomeGlow::changeEvent(QEvent* event) {
    // The wheel takes the accent colour of the palette.
    if (event->type() == QEvent::PaletteChange) frame_ = QImage();
    QWidget::changeEvent(event);
}

QImage WelcomeGlow::drawWheel(const QSize& size, qreal pixelRatio, const QColor& accent) {
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(QPointF(0, 0), QSizeF(size)).center();
    // Qt's angles run counter-clockwise; the picture is turned clockwise when drawn.
    QConicalGradient wheel(centre, 0);
    wheel.setColorAt(0.0, kit::withOpacity(accent, 0.4));
    wheel.setColorAt(0.25, kit::withOpacity(accent, 0.2));
    wheel.setColorAt(0.5, QColor(160, 80, 220, 77));
    wheel.setColorAt(0.75, kit::withOpacity(accent, 0.2));
    wheel.setColorAt(1.0, kit::withOpacity(accent, 0.4));
    // The soft edge of a blurred circle: concentric rings fading out past the radius.
    const qreal radius = glowDiameter / 2.0;
    painter.setPen(Qt::NoPen);
    constexpr int rings = 12;
    for (int i = rings; i >= 0; --i) {
        const qreal r = radius - blurRadius / 2.0 + blurRadius * i / qreal(rings);
        painter.setOpacity(1.0 / (rings + 1) * 2.2);
        painter.setBrush(wheel);
        painter.drawEllipse(centre, r, r);
    }
    return image;
}

void WelcomeGlow::prepareTurn(const QImage& wheel) {
    // The wheel at angle 0 read in polar form: one row of angles per whole radius.
    const int side = std::min(wheel.width(), wheel.height());
    const double centre = side / 2.0;
    const int radii = int(std::ceil(centre * std::sqrt(2.0))) + 1;
    polar_.assign(size_t(radii) * turnSteps, 0);
    // Read between pixel centres (bilinear), as each pixel of a frame stands at its centre.
    const auto at = [&wheel](int x, int y) -> QRgb {
        if (x < 0 || y < 0 || x >= wheel.width() || y >= wheel.height()) return 0;
        return reinterpret_cast<const QRgb*>(wheel.constScanLine(y))[x];
    };
    for (int r = 0; r < radii; ++r)
        for (int step = 0; step < turnSteps; ++step) {
            const double theta = 2 * M_PI * step / turnSteps;
            const double fx = centre + r * std::cos(theta) - 0.5, fy = centre + r * std::sin(theta) - 0.5;
            const int x = int(std::floor(fx)), y = int(std::floor(fy));
            const double wx = fx - x, wy = fy - y;
            const QRgb corners[4] = {at(x, y), at(x + 1, y), at(x, y + 1), at(x + 1, y + 1)};
            const double weights[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
            double channels[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                channels[0] += weights[k] * qAlpha(corners[k]);
                channels[1] += weights[k] * qRed(corners[k]);
                channels[2] += weights[k] * qGreen(corners[k]);
                channels[3] += weights[k] * qBlue(corners[k]);
            }
            polar_[size_t(r) * turnSteps + step] =
                qRgba(int(std::lround(channels[1])), int(std::lround(channels[2])),
                      int(std::lround(channels[3])), int(std::lround(channels[0])));
        }
    // The outermost radius with any colour: pixels beyond it stay clear in every frame.
    int reach = 0;
    for (int r = 0; r < radii; ++r)
        for (int step = 0; step < turnSteps; ++step)
            if (qAlpha(polar_[size_t(r) * turnSteps + step]) != 0) reach = r;
    // Where each pixel inside it reads from: its radius row and its angle.
    pixelOf_.clear();
    rowOf_.clear();
    angleOf_.clear();
    for (int y = 0; y < wheel.height(); ++y)
        for (int x = 0; x < wheel.width(); ++x) {
            const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
            const int r = int(std::lround(std::hypot(dx, dy)));
            if (r > reach) continue;
            double theta = std::atan2(dy, dx);
            if (theta < 0) theta += 2 * M_PI;
            pixelOf_.push_back(std::uint32_t(y * wheel.width() + x));
            rowOf_.push_back(std::uint32_t(r) * turnSteps);
            angleOf_.push_back(std::uint16_t(int(std::lround(theta / (2 * M_PI) * turnSteps)) % turnSteps));
        }
    frame_ = QImage(wheel.size(), QImage::Format_ARGB32_Premultiplied);
    frame_.setDevicePixelRatio(wheel.devicePixelRatio());
    frame_.fill(Qt::transparent);
}

void WelcomeGlow::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    if (frame_.isNull() || frame_.devicePixelRatio() != ratio)
        prepareTurn(drawWheel(size(), ratio, kit::accent(this)));
    // Turned clockwise on screen: each pixel shows what lay that far counter-clockwise of it.
    const int back = turnSteps - int(std::lround(angle_ / 360.0 * turnSteps)) % turnSteps;
    auto* out = reinterpret_cast<QRgb*>(frame_.bits());
    const size_t pixels = pixelOf_.size();
    for (size_t i = 0; i < pixels; ++i) {
        int step = angleOf_[i] + back;
        if (step >= turnSteps) step -= turnSteps;
        out[pixelOf_[i]] = polar_[rowOf_[i] + size_t(step)];
    }
    QPainter(this).drawImage(QPointF(0, 0), frame_);
}

WelcomePage::WelcomePage(qreal fz, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->addStretch();

    glow_ = new WelcomeGlow(this);
    const QIcon appIcon = appIconImage();
    if (!appIcon.isNull()) {
        auto* icon = new QLabel(glow_);
        icon->setPixmap(appIcon.pixmap(iconSide, iconSide));
        icon->setGeometry((glow_->width() - iconSide) / 2, (glow_->height() - iconSide) / 2, iconSide,
                          iconSide);
    }
    column->addWidget(glow_, 0, Qt::AlignHCenter);
    column->addSpacing(10 - blurRadius);

    auto* greeting = new QLabel(localized("vantaloop.onboarding.welcome").arg(AppIdentity::appName()), this);
    greeting->setObjectName("greeting");
    greeting->setTextFormat(Qt::PlainText);
    greeting->setAlignment(Qt::AlignCenter);
    greeting->setWordWrap(true);
    greeting->setFont(kit::systemFont(fz + 22, QFont::DemiBold));
    column->addWidget(greeting);
    column->addSpacing(60);

    start_ = new CommonButton(localized("vantaloop.onboarding.start"), ButtonStyle::primary,
                              ButtonSize::large, this);
    connect(start_, &QAbstractButton::clicked, this, &WelcomePage::next);
    column->addWidget(start_, 0, Qt::AlignHCenter);
    column->addStretch();
}

QString WelcomePage::greeting() const {
    return findChild<QLabel*>("greeting")->text();
}

} // namespace vl
