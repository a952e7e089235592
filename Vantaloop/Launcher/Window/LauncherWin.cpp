#include "Launcher/Window/LauncherWin.h"

#include "Base/Clock.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Base/NotificationCenter.h"
#include "Base/OwnWindowRegistry.h"
#include "Components/SettingsWindowHolder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace vl {

namespace {
constexpr double debounceSeconds = 0.2;

// The borderless launcher surface; Escape hides it.
class LauncherSurface final : public QWidget {
public:
    LauncherSurface() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint) {
        setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(this);
        auto* title = new QLabel(localized("vantaloop.struct.feature.launcher.title"), this);
        title->setTextFormat(Qt::PlainText);
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
        resize(720, 460);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape)
            LauncherWin::shared().hide();
        else
            QWidget::keyPressEvent(event);
    }
};
} // namespace

LauncherWin& LauncherWin::shared() {
    static LauncherWin instance;
    return instance;
}

void LauncherWin::toggle(LauncherMode mode, bool debounce) {
    const double now = Clock::shared().monotonic();
    if (isShown()) {
        if (mode_ != mode) {
            mode_ = mode;
            return;
        }
        if (debounce && (now - lastShow_ < debounceSeconds || hiding_)) return;
        hide();
        return;
    }
    if (debounce && now - lastHide_ < debounceSeconds) return;
    show(mode);
}

void LauncherWin::show(LauncherMode mode) {
    mode_ = mode;
    hiding_ = false;
    lastShow_ = Clock::shared().monotonic();
    NotificationCenter::shared().post("FunctionExecuted",
                                      {{"source", localized("vantaloop.struct.feature.launcher.title")}});
    auto* window = new LauncherSurface();
    window->setWindowTitle(QApplication::applicationName());
    window_ = window;
    presentCenteredUnderPointer(window);
    OwnWindowRegistry::add(window->winId(), "Launcher", window->windowTitle());
}

void LauncherWin::hide() {
    if (!window_ || !window_->isVisible() || hiding_) return;
    lastHide_ = Clock::shared().monotonic();
    hiding_ = true;
    QPointer<QWidget> window = window_;
    MainQueue::async([this, window] {
        if (window) {
            OwnWindowRegistry::remove(window->winId());
            window->close();
        }
        hiding_ = false;
    });
}

void LauncherWin::close() {
    if (!window_) return;
    QPointer<QWidget> window = window_;
    window_.clear();
    hiding_ = false;
    OwnWindowRegistry::remove(window->winId());
    window->hide();
    window->deleteLater();
}

bool LauncherWin::isLauncherWindow(std::uint64_t windowNumber, const std::optional<QString>& title) const {
    // Answered from the registry, so other threads never wait on the main thread.
    return OwnWindowRegistry::containsRole(windowNumber, "Launcher") ||
           (title && OwnWindowRegistry::hasRoleTitled("Launcher", *title));
}

} // namespace vl
