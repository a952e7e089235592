#include "Settings/OnboardingView.h"

#include "Components/CommonButton.h"
#include "Settings/ConfigPage.h"
#include "Settings/WelcomePage.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace vl {

namespace {
QGraphicsOpacityEffect* opacityOf(QWidget* page, bool visible) {
    auto* effect = new QGraphicsOpacityEffect(page);
    effect->setOpacity(visible ? 1.0 : 0.0);
    page->setGraphicsEffect(effect);
    // The page in the back is hidden outright: no clicks, no Tab stops, no painting.
    page->setVisible(visible);
    return effect;
}

QPropertyAnimation* fade(QGraphicsOpacityEffect* effect, qreal to, QObject* owner) {
    auto* animation = new QPropertyAnimation(effect, "opacity", owner);
    animation->setDuration(300);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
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
    if (currentPage_ == 1) welcome_->setEnabled(false);
    connect(welcome_, &WelcomePage::next, this, &OnboardingView::showConfiguration);
    setFocusPolicy(Qt::StrongFocus);
}

void OnboardingView::showConfiguration() {
    if (currentPage_ == 1) return;
    currentPage_ = 1;
    // The fading page takes no input at once (a focused start button would otherwise still
    // answer Space) and is hidden when it has faded out.
    welcome_->setEnabled(false);
    welcome_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    config_->show();
    connect(fade(welcomeOpacity_, 0.0, this), &QAbstractAnimation::finished, welcome_, &QWidget::hide);
    fade(configOpacity_, 1.0, this);
    config_->refreshPermission();
    revealCurrentPage();
    focusMainButton();
}

void OnboardingView::focusMainButton() {
    QWidget* button = currentPage_ == 0 ? static_cast<QWidget*>(welcome_->startButton())
                                        : static_cast<QWidget*>(config_->launchButton());
    // Left where the disabled page put it, the keyboard went to the first control of the new page,
    // which takes Space for itself.
    button->setFocus(Qt::OtherFocusReason);
}

void OnboardingView::fitHeight(int available) {
    const int least = std::max(welcome_->minimumSizeHint().height(), config_->minimumSizeHint().height());
    setFixedSize(800, std::clamp(available, std::max(1, least), 600));
}

void OnboardingView::revealCurrentPage() {
    QWidget* button = currentPage_ == 0 ? static_cast<QWidget*>(welcome_->startButton())
                                        : static_cast<QWidget*>(config_->launchButton());
    for (QWidget* holder = parentWidget(); holder; holder = holder->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(holder)) {
            area->verticalScrollBar()->setValue(0);
            area->ensureWidgetVisible(button, 0, 20);
            return;
        }
    }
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
