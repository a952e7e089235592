#include "Settings/AppSettingWin.h"

#include "Base/Localization.h"
#include "Base/SettingsStore.h"
#include "BuildInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vl {

namespace {
QWidget* generalPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    auto* autoUpdate = new QCheckBox(localized("vantaloop.settings.general.auto_check_update"), page);
    autoUpdate->setChecked(SettingsStore::shared().boolOr("appAutoCheckUpdate", true));
    QObject::connect(autoUpdate, &QCheckBox::toggled, page,
                     [](bool on) { SettingsStore::shared().setValue("appAutoCheckUpdate", on); });
    layout->addWidget(autoUpdate);
    layout->addStretch();
    return page;
}

QWidget* aboutPage(QWidget* parent) {
    auto* label =
        new QLabel(QStringLiteral(VL_BUILD_APP_NAME) + " " + QStringLiteral(VL_BUILD_APP_VERSION), parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

AppSettingWin::AppSettingWin()
    : SettingsWindowHolder("AppSetting", "vantaloop.statusbar.menu.app_settings", [this](QWidget* parent) {
          auto* tabs = new QTabWidget(parent);
          tabs->addTab(generalPage(tabs), localized("vantaloop.struct.settings.tab.general"));
          tabs->addTab(aboutPage(tabs), localized("vantaloop.struct.settings.tab.about"));
          tabs->setCurrentIndex(tab_ == "about" ? 1 : 0);
          return tabs;
      }) {}

AppSettingWin& AppSettingWin::shared() {
    static AppSettingWin instance;
    return instance;
}

void AppSettingWin::show(const QString& tab) {
    if (!tab.isEmpty()) tab_ = tab;
    if (auto* existing = window())
        if (auto* tabs = existing->findChild<QTabWidget*>()) tabs->setCurrentIndex(tab_ == "about" ? 1 : 0);
    SettingsWindowHolder::show();
}

} // namespace vl
