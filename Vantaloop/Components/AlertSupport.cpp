#include "Components/AlertSupport.h"

#include "Components/LoadingAlert.h"
#include "Components/WindowLevel.h"
#include "Services/AppManager.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace vl {

namespace {
AlertAppActions& actions() {
    static AlertAppActions installed;
    return installed;
}
} // namespace

void setAlertAppActions(AlertAppActions installed) {
    actions() = std::move(installed);
}

void requestTerminate() {
    if (actions().terminate)
        actions().terminate();
    else
        AppManager::terminate();
}

void requestRestart(double delaySeconds) {
    if (actions().restart)
        actions().restart(delaySeconds);
    else
        AppManager::restart(delaySeconds);
}

namespace AlertSupport {

QWidget* findParentWindow() {
    auto qualifies = [](const QWidget* w) { return w && w->isVisible(); };
    // Qt has one active window, which stands for both the key and the main window.
    if (QWidget* active = QApplication::activeWindow(); qualifies(active)) return active;
    // A sheet or alert still open while no window of ours is active.
    if (QWidget* modal = QApplication::activeModalWidget(); qualifies(modal)) return modal;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isWindow() && qualifies(w) && WindowLevel::of(w) == WindowLevel::normal) return w;
    return nullptr;
}

QMessageBox* makePanel(QWidget* parent, const QString& title, bool setTitle, const QString& message) {
    auto* panel = new QMessageBox(parent);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setIcon(QMessageBox::Information);
    panel->setWindowTitle(QString());
    panel->setTextFormat(Qt::PlainText);
    if (setTitle) panel->setText(title);
    panel->setInformativeText(message);
    // Outside text may reach the message: never interpret it as markup.
    if (auto* label = panel->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    panel->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    return panel;
}

QPushButton* addButton(QMessageBox& panel, const QString& text, int response) {
    // Roles only place the buttons; the response code says which one was clicked.
    auto role = response == firstButton ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
    QPushButton* button = panel.addButton(text, role);
    button->setProperty("vlResponse", response);
    if (response == firstButton) panel.setDefaultButton(button);
    return button;
}

int responseOf(const QMessageBox& panel) {
    QAbstractButton* clicked = panel.clickedButton();
    return clicked ? clicked->property("vlResponse").toInt() : 0;
}

namespace {
void takeKeyboard(QMessageBox& panel) {
    panel.raise();
    panel.activateWindow();
}
} // namespace

void openAsSheet(QMessageBox& panel) {
    panel.setWindowModality(Qt::WindowModal);
    panel.open();
    takeKeyboard(panel);
}

void openAppModal(QMessageBox& panel) {
    panel.setWindowModality(Qt::ApplicationModal);
    panel.show();
    // Set on the shown window: the panel settles its own flags as it shows.
    WindowLevel::set(&panel, WindowLevel::popUpMenu);
    takeKeyboard(panel);
}

void afterLoadingAlert(std::function<void()> present) {
    if (LoadingAlert::shared().isShowing())
        LoadingAlert::shared().hide(std::move(present));
    else
        present();
}

} // namespace AlertSupport
} // namespace vl
