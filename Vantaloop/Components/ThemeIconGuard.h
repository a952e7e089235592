#pragma once

#include "Services/ThemeIcons.h"

#include <QApplication>
#include <QFileDialog>

#include <utility>

class QAbstractFileIconProvider;

// Qt's own theme-icon lookups on the interface thread (and on a file dialog's folder reader),
// made under themeicons::qtIconLock so they never run beside the icon worker's.
namespace vl::kit {

// Puts the application style behind a proxy whose standard icons and pixmaps hold the lock; style
// sheets build on the application style, so they go through it too. Main thread; once is enough.
void guardStyleIcons();

// The application object. It delivers context-menu requests under the lock: text fields build
// their standard edit menu, with theme icons, as they get one.
class GuardedApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// File icons for file dialogs, looked up under the lock. Lives as long as the process, as the
// dialogs' folder readers may still ask it after their dialog is gone.
QAbstractFileIconProvider* guardedFileIconProvider();

// A new file dialog that looks its icons up under the lock. `setUp` sets its mode and options
// (a dialog told not to be native makes its folder model only then); it runs with the construction
// while the lock is held, so the dialog's folder reader cannot ask Qt's default provider beside
// the icon worker before the dialog has ours.
template <class Dialog = QFileDialog, class SetUp, class... Args>
Dialog* newFileDialog(SetUp&& setUp, Args&&... args) {
    const auto lock = themeicons::qtIconLock();
    auto* dialog = new Dialog(std::forward<Args>(args)...);
    std::forward<SetUp>(setUp)(*dialog);
    dialog->setIconProvider(guardedFileIconProvider());
    return dialog;
}

} // namespace vl::kit
