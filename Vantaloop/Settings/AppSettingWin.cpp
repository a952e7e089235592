/*
 * Opens the app settings in a window of their own and remembers it in one shared holder. A request
 * while the window is visible only raises it; otherwise a new window is built around a new view.
 * Closing reports back to the holder, so the next request starts afresh.
 */
#include "Settings/AppSettingWin.h"

#include "Base/AppIdentity.h"
#include "Base/Localization.h"
#include "Base/NotificationCenter.h"
#include "Components/SettingsWindowHolder.h"
#include "Settings/AppSettingView.h"

#include <QCloseEvent>

namespace vl {

namespace {
class AppSettingWindow final : public QWidget {
public:
    AppSettingWindow() {
        setAttribute(Qt::WA_DeleteOnClose);
        // Titled, closable and minimizable; not resizable.
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
        setWindowTitle(AppIdentity::appName() + " " + localized("vantaloop.appsettings.window.title"));
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        AppSettingWin::shared().windowWillClose(this);
        event->accept();
    }
};
} // namespace

AppSettingWin& AppSettingWin::shared() {
    static AppSettingWin instance;
    return instance;
}

AppSettingView* AppSettingWin::view() const {
    return window_ ? window_->findChild<AppSettingView*>() : nullptr;
}

void AppSettingWin::show(SettingsTab tab) {
    NotificationCenter::shared().post("FunctionExecuted", {{"source", "AppSetting"}});
    // Qt counts a minimized window as visible, so it is brought back and not rebuilt.
    if (window_ && window_->isVisible()) {
        bringBack(window_);
        return;
    }
    if (window_) window_->deleteLater();
    auto* window = new AppSettingWindow();
    auto* view = new AppSettingView(
        tab,
        [this] {
            // Looked up at the click, so a check set after the window was built is used too.
            if (checkForUpdates_) checkForUpdates_();
        },
        window);
    holdFixedSizePage(window, view);
    window_ = window;
    presentCenteredUnderPointer(window);
}

void AppSettingWin::windowWillClose(QWidget* closing) {
    // A replaced window that closes late must not make the holder forget its successor.
    if (closing && closing == window_) window_.clear();
}

} // namespace vl
