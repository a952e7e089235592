#include "Settings/WelcomePage.h"

#include "Base/AppIdentity.h"
#include "Base/Localization.h"
#include "Components/CommonButton.h"
#include "Components/KitStyle.h"
#include "Services/ImageHelpers.h"
#include "Settings/GlowWheel.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace vl {

namespace {
constexpr int glowDiameter = 220;
constexpr int iconSide = 160;
constexpr int blurRadius = 50;
constexpr double turnMs = 8000; // one full turn
// The glow is soft all over: a step of 1/8 s (5.6 degrees) changes no pixel by more than a few
// levels of 255, so 8 steps a second look as smooth as a repaint on every display frame; each
// step only looks up the pixels of a wheel worked out once.
constexpr int frameIntervalMs = 1000 / 8;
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
        // Only the square the glow reaches: less to draw beneath it and to send to the screen.
        const int reach = glowDiameter / 2 + blurRadius / 2 + 1;
        update(QRect(rect().center() - QPoint(reach, reach), QSize(2 * reach + 1, 2 * reach + 1)));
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
    if (event->type() == QEvent::PaletteChange) wheel_.reset();
    QWidget::changeEvent(event);
}

void WelcomeGlow::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    if (!wheel_ || wheelRatio_ != ratio) {
        const qreal radius = glowDiameter / 2.0;
        wheel_ = std::make_unique<GlowWheel>(width(), ratio, radius - blurRadius / 2.0,
                                             radius + blurRadius / 2.0, kit::accent(this));
        wheelRatio_ = ratio;
    }
    QPainter(this).drawImage(QPointF(0, 0), wheel_->turned(angle_));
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
