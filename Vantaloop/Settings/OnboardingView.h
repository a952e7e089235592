#pragma once

#include "Settings/OnboardingHooks.h"

#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;

namespace vl {

class ConfigPage;
class WelcomePage;

// The onboarding window's content: the welcome page (first run) and the configuration page,
// stacked; only the current one is shown and takes input (clicks, keys and Tab stops). There is no way back
// to the welcome page.
class OnboardingView final : public QWidget {
    Q_OBJECT
public:
    OnboardingView(bool showWelcome, const OnboardingHooks& hooks, std::function<void()> onComplete,
                   QWidget* parent = nullptr);

    int currentPage() const { return currentPage_; }
    // The welcome page's button: cross-fades to the configuration page in 0.3 s.
    void showConfiguration();

    // The height the window can give it (its work area less the frame): the pages, which centre
    // their content, take no more than 600 points and no less than that content needs.
    void fitHeight(int available);
    // The current page from its top, with its main button in sight when the window scrolls.
    void revealCurrentPage();
    // The keyboard on the current page's main button: Return and Space press it.
    void focusMainButton();

    WelcomePage* welcomePage() const { return welcome_; }
    ConfigPage* configPage() const { return config_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int currentPage_;
    WelcomePage* welcome_;
    ConfigPage* config_;
    QGraphicsOpacityEffect* welcomeOpacity_;
    QGraphicsOpacityEffect* configOpacity_;
};

} // namespace vl
