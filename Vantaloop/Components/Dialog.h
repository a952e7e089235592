#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vl {

class InstalledApps;

// The program's open panels. Each runs as a free-standing window at the caller's level (every
// caller passes 101), returns at once and answers exactly once on the main thread.
class Dialog {
public:
    struct InstalledApplication {
        QString name;            // shown as plain text
        QString desktopFilePath; // the application's identity: its .desktop file
        QString iconName;        // theme name or absolute path; looked up when the chooser shows
    };
    using ApplicationProvider = std::function<std::vector<InstalledApplication>()>;

    // The installed-applications list the chooser offers; the app installs it at start.
    static void setApplicationProvider(ApplicationProvider provider);
    // A provider over the desktop's installed applications, sorted by name.
    static ApplicationProvider providerFor(std::shared_ptr<const InstalledApps> apps);

    // One application; its .desktop file's URL. With a directory, the applications whose
    // .desktop file lies in it are offered (all when none does).
    static void chooseApplication(const std::optional<QString>& directory, int level,
                                  std::function<void(std::optional<QUrl>)> completion);
    // One file of the given types: MIME types ("image/png") or file extensions ("png").
    static void chooseFile(const QStringList& allowedTypes, int level,
                           std::function<void(std::optional<QUrl>)> completion);
    // Any mix of files and folders.
    static void chooseFilesOrFolders(int level, std::function<void(QList<QUrl>)> completion);

    // Name filters of the file chooser for the allowed types.
    static QStringList nameFilters(const QStringList& allowedTypes);
};

} // namespace vl
