#include "Settings/WelcomePage.h"

#include "Base/AppIdentity.h"
#include "Base/Localization.h"
#include "Components/CommonButton.h"
#include "Components/KitStyle.h"
#include "Services/ImageHelpers.h"

#include <QConicalGradient>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace vl {

namespace {
constexpr int glowDiameter = 220;
constexpr int iconSide = 160;
constexpr int blurRadius = 50;
} // namespace

WelcomeGlow::WelcomeGlow(QWidget* parent) : QWidget(parent) {
    setFixedSize(glowDiameter + 2 * blurRadius, glowDiameter + 2 * blurRadius);
    setAttribute(Qt::WA_TranslucentBackground);
}

WelcomeGlow::~WelcomeGlow() = default;

void WelcomeGlow::startAnimation() {
    if (turn_) return;
    turn_ = new QVariantAnimation(this);
    turn_->setStartValue(0.0);
    turn_->setEndValue(360.0);
    turn_->setDuration(8000);
    turn_->setLoopCount(-1); // each turn starts again at 0, which looks the same as 360
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        angle_ = value.toDouble();
        update();
    });
    turn_->start();
}

bool WelcomeGlow::isTurning() const {
    return turn_ && turn_->state() == QAbstractAnimation::Running;
}

void WelcomeGlow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (turn_ && turn_->state() == QAbstractAnimation::Paused)
        turn_->resume();
    else
        startAnimation();
}

void WelcomeGlow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Nothing of it can be seen: the wheel stops turning and repainting until shown again.
    if (turn_ && turn_->state() == QAbstractAnimation::Running) turn_->pause();
}

void WelcomeGlow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const QColor accent = kit::accent(this);
    // Qt's angles run counter-clockwise: turning the start back makes the wheel turn clockwise.
    QConicalGradient wheel(centre, -angle_);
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
