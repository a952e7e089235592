/*
 * Runs one waiting sheet for the whole application. show() and hide() only queue work on the main
 * queue, where presentSheet and endSheet build and remove the panel. loadingAlert_ is the state
 * both test: while it is set a further show does nothing, and while it is empty a hide does
 * nothing. Shows are not counted, so the first hide ends the sheet for everyone who asked for it.
 */
#include "Components/LoadingAlert.h"

#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Components/AlertSupport.h"
#include "Components/WindowLevel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace vl {

namespace {

// The loading panel cannot be dismissed by the user: no Escape, no close from the window
// manager. The application's own close (a quit closes every window first) goes through: a
// refusal there would cancel the quit.
class LoadingPanel final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    bool closing = false;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) return event->accept();
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        // A spontaneous close comes from the window system; one made by the application's own code
        // is not spontaneous and passes.
        if (!closing && event->spontaneous()) return event->ignore();
        QMessageBox::closeEvent(event);
    }
};

// Made on first use and then kept; the QPointer turns null if the widget is destroyed, and the
// next call makes another. With no screen it sits at 0, 0.
QWidget* placeholderWindow() {
    static QPointer<QWidget> placeholder;
    if (!placeholder) {
        placeholder = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        placeholder->setAttribute(Qt::WA_DontShowOnScreen);
        placeholder->setWindowOpacity(0.0);
        QPoint origin;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) origin = screen->geometry().center();
        placeholder->setGeometry(QRect(origin, QSize(1, 1)));
    }
    return placeholder;
}

// Centred on its parent's screen, or the pointer's when it has no window to go on.
void centreOnUsersScreen(QWidget& window, const QWidget* parent) {
    // The size has to settle first, since the corner is worked out from it: a 300 x 140 window on
    // a 1920 x 1040 work area at 0, 0 lands at about 810, 450.
    window.adjustSize();
    // screenAt gives null for a point on no screen, so each lookup falls through to the next.
    QScreen* screen = parent ? QGuiApplication::screenAt(parent->frameGeometry().center()) : nullptr;
    if (!screen) screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame(QPoint(), window.size());
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

} // namespace

LoadingAlert& LoadingAlert::shared() {
    static LoadingAlert* instance = new LoadingAlert();
    return *instance;
}

LoadingAlert::Scope& LoadingAlert::Scope::operator=(Scope&& other) noexcept {
    if (this != &other) {
        // Hides the alert this Scope held before taking over the other's. The exchange empties the
        // other Scope, so its destructor hides nothing.
        release();
        alert_ = std::exchange(other.alert_, nullptr);
    }
    return *this;
}

void LoadingAlert::Scope::release(std::function<void()> completion) {
    if (auto* alert = alert_.data()) {
        // Cleared before the hide, so a second release, such as the destructor's, does nothing.
        // Its completion is then dropped without being run.
        alert_ = nullptr;
        alert->hide(std::move(completion));
    }
}

void LoadingAlert::show(const QString& message) {
    MainQueue::async(this, [this, message] {
        // Tested when the queued call runs: of two shows in a row, the second finds the panel up
        // and its message is dropped.
        if (!isShowing()) presentSheet(message);
    });
}

LoadingAlert::Scope LoadingAlert::showScoped(const QString& message) {
    show(message);
    return Scope(this);
}

void LoadingAlert::hide(std::function<void()> completion) {
    MainQueue::async(this, [this, completion = std::move(completion)]() mutable {
        if (isShowing()) endSheet(std::move(completion));
    });
}

QWidget* LoadingAlert::parentWindow() {
    if (QWidget* found = AlertSupport::findParentWindow()) return found;
    return placeholderWindow();
}

void LoadingAlert::presentSheet(const QString& message) {
    QWidget* parent = parentWindow();
    auto* panel = new LoadingPanel(parent);
    panel->setIcon(QMessageBox::Information);
    panel->setTextFormat(Qt::PlainText);
    panel->setWindowTitle(QString());
    // This creates the informative label, so the lookup below has to come after it.
    panel->setInformativeText(message);
    // The message may name a link or a page: never read it as markup.
    if (auto* label = panel->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    QPushButton* cancel = AlertSupport::addButton(*panel, localized(QStringLiteral("quova.message.cancel")),
                                                  AlertSupport::secondButton);
    cancel->setEnabled(false);
    panel->setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    panel->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    WindowLevel::set(panel, WindowLevel::popUpMenu);
    // The placeholder counts as no parent, so the pointer's screen is chosen over the primary one,
    // where the placeholder sits.
    centreOnUsersScreen(*panel, parent == placeholderWindow() ? nullptr : parent);

    loadingAlert_ = panel;
    loadingParentWindow_ = parent;
    // Read before the next line raises the parent, so that endSheet can put the old level back.
    parentLevelBefore_ = WindowLevel::of(parent);
    WindowLevel::set(parent, WindowLevel::popUpMenu);
    AlertSupport::openAsSheet(*panel);
}

void LoadingAlert::endSheet(std::function<void()> completion) {
    if (auto* panel = static_cast<LoadingPanel*>(loadingAlert_.data())) {
        // Set before done(), so that no close on the way out is refused.
        panel->closing = true;
        panel->done(0);
        panel->deleteLater();
    }
    // The parent stood at the panel's level only while the sheet was up.
    if (loadingParentWindow_) WindowLevel::set(loadingParentWindow_, parentLevelBefore_);
    loadingAlert_ = nullptr;
    loadingParentWindow_ = nullptr;
    // Queued, so it runs after the state above is cleared and may show a new sheet itself.
    if (completion) MainQueue::async(std::move(completion));
}

} // namespace vl
