#include "Settings/OnboardingWin.h"

#include "Base/Localization.h"
#include "Base/SettingsStore.h"
#include "Components/SettingsWindowHolder.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vl {

namespace {
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

OnboardingWin& OnboardingWin::shared() {
    static OnboardingWin instance;
    return instance;
}

void OnboardingWin::show(bool firstRun) {
    if (window_) {
        window_->show();
        window_->raise();
        window_->activateWindow();
        return;
    }
    auto* window = new QWidget();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QApplication::applicationName());
    auto* stack = new QStackedWidget(window);
    (new QVBoxLayout(window))->addWidget(stack);

    auto* welcome = new QWidget(stack);
    auto* welcomeLayout = new QVBoxLayout(welcome);
    welcomeLayout->addWidget(plainLabel(localized("vantaloop.onboarding.welcome.title"), welcome));
    auto* next = new QPushButton(localized("vantaloop.onboarding.next"), welcome);
    welcomeLayout->addWidget(next);

    auto* config = new QWidget(stack);
    auto* configLayout = new QVBoxLayout(config);
    auto* status = plainLabel({}, config);
    configLayout->addWidget(status);
    auto* launch = new QPushButton(localized("vantaloop.onboarding.launch"), config);
    configLayout->addWidget(launch);

    auto refresh = [this, status, launch] {
        const bool trusted = hooks_.isTrusted && hooks_.isTrusted();
        status->setText(trusted
                            ? localized("vantaloop.onboarding.permission.granted")
                            : localized("vantaloop.onboarding.permission.missing") + "\n" +
                                  (hooks_.missingCapabilities ? hooks_.missingCapabilities() : QString()));
        launch->setEnabled(trusted);
    };
    refresh();

    stack->addWidget(welcome);
    stack->addWidget(config);
    stack->setCurrentWidget(firstRun ? welcome : config);
    QObject::connect(next, &QPushButton::clicked, stack, [stack, config, refresh] {
        refresh();
        stack->setCurrentWidget(config);
    });
    QObject::connect(launch, &QPushButton::clicked, window, [this] { finish(); });

    window->resize(520, 360);
    window_ = window;
    presentCenteredUnderPointer(window);
}

void OnboardingWin::finish() {
    if (!hooks_.isTrusted || !hooks_.isTrusted()) return;
    SettingsStore::shared().setValue("appFirstRun", false);
    if (window_) window_->close();
    if (hooks_.onFinished) hooks_.onFinished();
}

} // namespace vl
