#pragma once

#include "App/Controller/FreedMemoryRelease.h"
#include "App/Controller/SingleInstance.h"
#include "App/Controller/StatusBarView.h"
#include "App/Controller/Vantaloop.h"
#include "Platform/Desktop.h"

#include <memory>

namespace vl {

// The running app: wires the controller to the real desktop, the store, the features and
// the tray, and owns them for the life of the process.
class AppRuntime final : public QObject {
    Q_OBJECT
public:
    AppRuntime();
    ~AppRuntime() override;

    enum class Claim { claimed, otherCopyRuns, failed };
    // otherCopyRuns when a copy already runs on this display (it was asked to handle a
    // reopen instead); failed when the socket could not be made.
    Claim claimSingleInstance();
    // Installs the desktop every part of the app talks to; before launch().
    void useDesktop(Desktop desktop);
    void launch();
    void releaseSingleInstance() { instance_.release(); }
    // The shutdown order; also runs when the event loop is about to quit. Does nothing
    // unless launch() ran.
    void shutdown();
    // After the event loop, once shutdown() ran: ends the process with `code` as soon as every
    // write is made (files being written, settings, the store closed), leaving what a full
    // teardown would still do (waiting for desktop reads that are running, closing windows and
    // connections, destructors, unloading libraries) to the process's exit. Returns when that
    // teardown has work a user would miss: the clipboard's hand-over. (The page engine's process
    // has ended by then: the shutdown order waits for it, bounded.)
    void endWithoutTeardownWhenSafe(int code);

    Vantaloop& controller() { return *controller_; }
    StatusBarView* statusBar() const { return statusBar_.get(); }

private:
    ControllerEnvironment environment();
    FeatureRegistry features();
    StatusMenuState menuState() const;
    void handleMenuAction(StatusMenuAction action, qint64 snapshotId);
    static bool hasVisibleWindows();

    Desktop desktop_;
    SingleInstance instance_;
    std::unique_ptr<StatusBarView> statusBar_;
    std::unique_ptr<Vantaloop> controller_;
    std::unique_ptr<FreedMemoryRelease> freedMemory_;
    bool launched_ = false;
    bool shutDown_ = false;
};

} // namespace vl
