#pragma once

#include "Services/SettingsTab.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace vl {

class AppSettingView;

// Holder of the app settings window (general and about pages).
class AppSettingWin {
public:
    static AppSettingWin& shared();

    // The update check the about page and the sidebar card start (the update dialog, then
    // a check that does not open it again).
    void setCheckForUpdates(std::function<void()> check) { checkForUpdates_ = std::move(check); }

    // Opens the window on the tab, or brings a visible one to the front as it is. Posts
    // "FunctionExecuted" every time.
    void show(SettingsTab tab = SettingsTab::general);
    QWidget* window() const { return window_.data(); }
    AppSettingView* view() const;
    void windowWillClose(QWidget* closing);

private:
    AppSettingWin() = default;

    std::function<void()> checkForUpdates_;
    QPointer<QWidget> window_;
};

} // namespace vl
