#pragma once

#include "Services/SettingsTab.h"

#include <QWidget>

#include <functional>

namespace vl {

// The app settings window's content: a sidebar with the tabs and the app's card (a click on it
// checks for updates where the build has an update site), and the page of the selected tab,
// built anew each time its tab is shown.
class AppSettingView final : public QWidget {
    Q_OBJECT
public:
    AppSettingView(SettingsTab initialTab, std::function<void()> checkForUpdates, QWidget* parent = nullptr);

    SettingsTab selectedTab() const { return selected_; }
    void selectTab(SettingsTab tab);
    QWidget* page() const { return page_; }
    QWidget* tabRow(SettingsTab tab) const;
    QWidget* footerCard() const { return footer_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsTab selected_;
    std::function<void()> checkForUpdates_;
    QWidget* pageArea_;
    QWidget* page_ = nullptr;
    QWidget* footer_;
};

} // namespace vl
