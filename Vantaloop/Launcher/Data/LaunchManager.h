#pragma once

#include "Store/LinkType.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vl {

class BusActivation;
class DesktopEntries;
class InstalledApps;
struct DesktopEntryInfo;

// The outcome of a launch: success, or the reason.
struct LaunchResult {
    bool success = false;
    std::optional<QString> message;
};

// Installed applications (desktop entries), their names and icons, pictures of files and
// folders, and launching. Holds no state besides its environment; callable from any thread.
class LaunchManager {
public:
    struct Environment {
        std::shared_ptr<const InstalledApps> apps;
        std::shared_ptr<const DesktopEntries> entries; // also where applications/ and icons/ lie
        std::function<bool(const QString& program, const QStringList& args)> startDetached;
        // Starts a program without waiting for it (false when it did not start); `exited` runs
        // on the main thread with its exit code once it ends.
        std::function<bool(const QString& program, const QStringList& args,
                           std::function<void(int exitCode)> exited)>
            startWatched;
        // The terminal program and its options put before a terminal entry's command (empty: no
        // terminal to run it in); unset: "x-terminal-emulator -e".
        std::function<QStringList()> terminal;
        QString opener = QStringLiteral("xdg-open");
        // Activates DBusActivatable entries over the session bus; without it they start from Exec.
        std::shared_ptr<BusActivation> busActivation = nullptr;
    };

    static LaunchManager& shared();
    // Installs the desktop's applications and entries (the app at start, tests); starting
    // and opening default to detached processes and a watched opener.
    static void setSharedEnvironment(Environment environment);
    // Fills the unset process functions with the real ones.
    static Environment withProcesses(Environment environment);

    explicit LaunchManager(Environment environment);

    const Environment& environment() const { return env_; }

    // The installed applications' desktop-file paths, with the default folder application
    // appended when the list lacks it. Blocking; see findApplications for the async form.
    QStringList applicationPaths() const;
    // Runs applicationPaths on a worker; the completion runs on the main thread unless
    // `context` is gone by then.
    void findApplications(QObject* context, std::function<void(QStringList)> completion) const;

    // The entry's localized Name; the file name without ".desktop" when it has none. Reads the
    // entry: for workers.
    QString displayName(const QString& desktopPath) const;
    // Cached by (path, kind, size, modification time) for the life of the process.
    // Application: its theme icon (generic when none); folder and file: the MIME icon, a
    // file that is an image shows itself when thumbnails are on; web: null.
    QImage iconForFile(const QString& path, LinkType type) const;
    // The image file aspect-fit into the icon size; null when it is no image.
    QImage resizeIcon(const QString& path) const;
    // The picture of the path's kind (MIME or folder icon) at the icon size.
    QImage workspaceIcon(const QString& path) const;
    // A stored thumbnail of the path from the freedesktop cache; null when none.
    QImage thumbnail(const QString& path) const;

    // Whether a desktop entry lies in an applications folder of the data dirs.
    bool isInstalledEntry(const QString& desktopPath) const;
    // Starts the entry's Exec (through the terminal for Terminal=true), detached, no shell. A
    // DBusActivatable entry is activated over the session bus first; its Exec is started when
    // no bus takes the call, or later when the application could not be reached.
    LaunchResult launchApplication(const QString& desktopPath) const;
    // Opens a file or folder with its default application. Main thread; returns at once. The
    // opener is never waited for nor killed (without a desktop session it runs the handler in
    // the foreground); `completion` learns the outcome from its exit code when it ends, on the
    // main thread.
    void openPath(const QString& path, LinkType type, std::function<void(LaunchResult)> completion) const;

    // The argument list a desktop entry starts with (empty when Exec is missing or broken).
    QStringList launchArguments(const QString& desktopPath) const;

private:
    QStringList dataDirs() const;
    QStringList argumentsOf(const std::optional<DesktopEntryInfo>& entry) const;
    QImage uncachedIconForFile(const QString& path, LinkType type) const;

    Environment env_;
};

} // namespace vl
