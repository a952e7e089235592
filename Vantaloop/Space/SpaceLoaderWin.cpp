#include "Space/SpaceLoaderWin.h"

#include "Base/AppIdentity.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Base/OwnWindowRegistry.h"
#include "Components/KitStyle.h"
#include "Input/Windows/ScreenManager.h"

#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace vl {

namespace {
const QString role = QStringLiteral("SpaceLoader");
constexpr int spokes = 12;
constexpr double frameInterval = 1.0 / 12.0;
} // namespace

SpaceLoaderView::SpaceLoaderView(QWidget* parent) : QWidget(parent) {
    setFixedSize(180, 180);
}

void SpaceLoaderView::setAnimating(bool animating) {
    if (animating == isAnimating()) return;
    if (!animating) {
        timer_.reset();
        return;
    }
    timer_ = Clock::shared().repeating(frameInterval, [this] {
        phase_ = (phase_ + 1) % spokes;
        update();
    });
}

void SpaceLoaderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(30, 30, -30, -30);
    kit::paintRoundedRect(painter, box, 22, palette().color(QPalette::Window), kit::secondary(this, 0.25),
                          1.0);
    const QColor color = kit::accent(this);
    painter.translate(box.center());
    for (int i = 0; i < spokes; ++i) {
        // The spoke at the phase is the head; the ones behind it fade out.
        const int age = (phase_ - i + spokes) % spokes;
        QColor spoke = color;
        spoke.setAlphaF(1.0 - 0.75 * age / double(spokes - 1));
        painter.save();
        painter.rotate(360.0 * i / spokes);
        kit::paintRoundedRect(painter, QRectF(-3, -38, 6, 16), 3, spoke);
        painter.restore();
    }
}

SpaceLoaderWin& SpaceLoaderWin::shared() {
    static SpaceLoaderWin instance;
    return instance;
}

SpaceLoaderWin::~SpaceLoaderWin() {
    if (window_ && QCoreApplication::instance()) delete window_.data();
}

QString SpaceLoaderWin::windowTitle() {
    return AppIdentity::appName() + localized("vantaloop.struct.feature.space.title") + "Loader";
}

void SpaceLoaderWin::build() {
    auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                            Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(windowTitle());
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new SpaceLoaderView(window);
    layout->addWidget(view);
    window->setFixedSize(180, 180);
    OwnWindowRegistry::add(window->winId(), role, window->windowTitle());
    const auto id = window->winId();
    QObject::connect(window, &QObject::destroyed, [id] { OwnWindowRegistry::remove(id); });
    window_ = window;
    view_ = view;
}

void SpaceLoaderWin::show(bool) {
    ++generation_;
    if (!window_) build();
    animating_ = true;
    view_->setAnimating(true);
    const auto screen = ScreenManager::screenUnderMouse();
    if (!screen || !ScreenManager::centerWindow(*window_, *screen)) window_->move(0, 0);
    window_->show();
    window_->raise();
}

void SpaceLoaderWin::hide(bool) {
    if (!window_) return;
    animating_ = false;
    view_->setAnimating(false);
    const int generation = generation_;
    MainQueue::async([this, generation] {
        // A show after this hide keeps the window.
        if (generation != generation_ || !window_) return;
        window_->close();
        window_.clear();
        view_.clear();
    });
}

bool SpaceLoaderWin::isOwnWindow(std::uint64_t windowNumber, const std::optional<QString>& title) {
    if (OwnWindowRegistry::containsRole(windowNumber, role)) return true;
    return title && OwnWindowRegistry::hasRoleTitled(role, *title);
}

} // namespace vl
