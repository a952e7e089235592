#include "Settings/OnboardingWin.h"

#include "Base/AppIdentity.h"
#include "Base/Debug.h"
#include "Components/SettingsWindowHolder.h"
#include "Settings/OnboardingView.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QTimer>

namespace vl {

namespace {
// Tells the holder when it closes; deleted on close.
class OnboardingWindow final : public QWidget {
public:
    OnboardingWindow() {
        setAttribute(Qt::WA_DeleteOnClose);
        // Titled and closable; no minimize or maximize button, not resizable.
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
        setWindowTitle(AppIdentity::appName());
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        OnboardingWin::shared().windowWillClose(this);
        event->accept();
    }
    // It was centred by an assumed frame; the window manager's real one (thinner on a scaled
    // desktop) put its title bar against the top of the screen there. Once framed, it is centred
    // again by that frame, once.
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        if (centredByFrame_ || !isVisible() || frameGeometry() == geometry() || !screen()) return;
        centredByFrame_ = true;
        const QRect area = screen()->availableGeometry();
        QRect framed = frameGeometry();
        framed.moveCenter(area.center());
        framed = keptInside(framed, area);
        if (framed.topLeft() != frameGeometry().topLeft()) moveFrameTo(this, framed.topLeft());
    }

private:
    bool centredByFrame_ = false;
};
} // namespace

OnboardingWin& OnboardingWin::shared() {
    static OnboardingWin instance;
    return instance;
}

OnboardingView* OnboardingWin::view() const {
    return window_ ? window_->findChild<OnboardingView*>() : nullptr;
}

void OnboardingWin::show(bool firstRun) {
    if (window_ && window_->isVisible()) {
        bringBack(window_);
        return;
    }
    if (window_) window_->deleteLater(); // a hidden window held before is replaced
    auto* window = new OnboardingWindow();
    QPointer<QWidget> guard(window);
    auto* view = new OnboardingView(
        firstRun, hooks_,
        [guard] {
            if (guard) guard->close();
        },
        window);
    // On a small or scaled screen (960×540 points at twice the scale) the window fits the work area.
    if (const QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) {
        const QMargins frame = frameOf(window);
        view->fitHeight(screen->availableGeometry().height() - frame.top() - frame.bottom());
    }
    holdFixedSizePage(window, view);
    window_ = window;
    presentCenteredUnderPointer(window);
    view->focusMainButton();
    // Once laid out in its window: when it still scrolls, from the top with the button in sight.
    QTimer::singleShot(0, view, [view] { view->revealCurrentPage(); });
}

void OnboardingWin::windowWillClose(QWidget* closing) {
    if (!closing || closing != window_) return;
    window_.clear();
    const bool started = hooks_.isStarted && hooks_.isStarted();
    if (started) return;
    // Without onboarding finished there is no tray icon and nothing else to reach the app by.
    Debug::log("Onboarding closed before the start: quitting");
    if (hooks_.terminate) hooks_.terminate();
}

} // namespace vl
