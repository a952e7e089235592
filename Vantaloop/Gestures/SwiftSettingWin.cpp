#include "Gestures/SwiftSettingWin.h"

#include <QVBoxLayout>

namespace vl {

SwiftSettingWin::SwiftSettingWin()
    : SettingsWindowHolder({}, "vantaloop.struct.feature.swift.title", [](QWidget* parent) {
          auto* page = new QWidget(parent);
          auto* layout = new QVBoxLayout(page);
          layout->addWidget(makeEnableSwitchPage(page, "swift.settings.keyboard", "swiftKeyboard", true,
                                                 "SwiftKeyboardConfigChanged"));
          layout->addWidget(makeEnableSwitchPage(page, "swift.settings.mouse", "swiftMouse", true,
                                                 "SwiftMouseConfigChanged"));
          return page;
      }) {}

SwiftSettingWin& SwiftSettingWin::shared() {
    static SwiftSettingWin instance;
    return instance;
}

void SwiftSettingWin::show(const QString& tab, const QString&) {
    tab_ = tab;
    SettingsWindowHolder::show();
}

} // namespace vl
