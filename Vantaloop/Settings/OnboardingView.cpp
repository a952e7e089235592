#include "Settings/OnboardingView.h"

#include "Components/CommonButton.h"
#include "Settings/ConfigPage.h"
#include "Settings/WelcomePage.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPropertyAnimation>

namespace vl {

namespace {
QGraphicsOpacityEffect* opacityOf(QWidget* page, bool visible) {
    auto* effect = new QGraphicsOpacityEffect(page);
    effect->setOpacity(visible ? 1.0 : 0.0);
    page->setGraphicsEffect(effect);
    // A page at opacity 0 takes no clicks.
    page->setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
    return effect;
}

void fade(QGraphicsOpacityEffect* effect, qreal to, QObject* owner) {
    auto* animation = new QPropertyAnimation(effect, "opacity", owner);
    animation->setDuration(300);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
} // namespace

OnboardingView::OnboardingView(bool showWelcome, const OnboardingHooks& hooks,
                               std::function<void()> onComplete, QWidget* parent)
    : QWidget(parent), currentPage_(showWelcome ? 0 : 1) {
    setFixedSize(800, 600);
    welcome_ = new WelcomePage(12, this);
    config_ = new ConfigPage(hooks, std::move(onComplete), this);
    welcomeOpacity_ = opacityOf(welcome_, currentPage_ == 0);
    configOpacity_ = opacityOf(config_, currentPage_ == 1);
    config_->raise();
    connect(welcome_, &WelcomePage::next, this, &OnboardingView::showConfiguration);
    setFocusPolicy(Qt::StrongFocus);
}

void OnboardingView::showConfiguration() {
    if (currentPage_ == 1) return;
    currentPage_ = 1;
    welcome_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    config_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    fade(welcomeOpacity_, 0.0, this);
    fade(configOpacity_, 1.0, this);
    config_->refreshPermission();
}

void OnboardingView::keyPressEvent(QKeyEvent* event) {
    // Return reaches the visible page's main button only.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (currentPage_ == 0)
            welcome_->startButton()->click();
        else
            config_->launchButton()->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingView::resizeEvent(QResizeEvent* event) {
    welcome_->setGeometry(rect());
    config_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

} // namespace vl
