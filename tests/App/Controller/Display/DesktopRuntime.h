#pragma once
// The app's runtime for a whole suite, in the test's process on the real test desktop, as a
// person's session has it: onboarding done, no update check, the tray menu built.
#include "App/Controller/AppRuntime.h"
#include "App/Controller/StatusBarView.h"
#include "App/Controller/StatusMenuModel.h"
#include "Base/SettingsStore.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/XConnection.h"
#include "Services/AppSettings.h"
#include "support/Display.h"
#include "support/RunningApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QWidget>

#include <memory>
#include <vector>

namespace vl::test {

// Nothing without a display.
inline AppRuntime* startDesktopRuntime() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return nullptr;
    auto& store = SettingsStore::shared();
    store.setValue(AppSettings::firstRunKey, false);
    store.setValue("appAutoCheckUpdate", false);
    auto* runtime = new AppRuntime;
    runtime->useDesktop(x11::makeDesktop());
    runtime->launch();
    spinUntil([runtime] { return runtime->statusBar() && runtime->statusBar()->menu(); }, 10000);
    return runtime;
}

// Every window closed, then the runtime shut down.
inline void stopDesktopRuntime(AppRuntime*& runtime) {
    if (!runtime) return;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) window->close();
    runtime->shutdown();
    delete runtime;
    runtime = nullptr;
}

// Triggers the tray menu's row for `action`, as a click on it does; false when no enabled row has it.
inline bool triggerTrayRow(AppRuntime& runtime, StatusMenuAction action) {
    const auto find = [action](const auto& self, const std::vector<StatusMenuRow>& rows) -> QString {
        for (const auto& row : rows) {
            if (row.kind == StatusMenuRow::Kind::Item && row.action == action) return row.title;
            if (const QString inner = self(self, row.submenu); !inner.isEmpty()) return inner;
        }
        return {};
    };
    const QString title = QString(find(find, runtime.statusBar()->rows())).replace("&", "&&");
    const auto trigger = [&title](const auto& self, QMenu* menu) -> bool {
        for (QAction* item : menu->actions()) {
            if (item->menu() && self(self, item->menu())) return true;
            if (!item->menu() && item->text() == title && item->isEnabled()) {
                item->trigger();
                return true;
            }
        }
        return false;
    };
    return !title.isEmpty() && trigger(trigger, runtime.statusBar()->menu());
}

// Every dialog of ours still shown, answered with Cancel.
inline void rejectOpenDialogs() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()) dialog->reject();
}

// A suite on one runtime of the app, each test with a connection of its own to the X server.
class DesktopRuntimeSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { runtime_ = startDesktopRuntime(); }
    static void TearDownTestSuite() { stopDesktopRuntime(runtime_); }
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        ASSERT_NE(runtime_, nullptr);
        x_ = x11::XConnection::open();
        ASSERT_NE(x_, nullptr);
    }

    static bool trayRow(StatusMenuAction action) { return triggerTrayRow(*runtime_, action); }

    inline static AppRuntime* runtime_ = nullptr;
    std::unique_ptr<x11::XConnection> x_;
};

} // namespace vl::test
