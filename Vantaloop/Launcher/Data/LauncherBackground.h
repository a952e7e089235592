#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vl {

// Why saving or removing the launcher background failed.
struct BackgroundError {
    QString domain; // "ImageBackground", or "File" for the file system's own failures
    int code = 0;   // for "ImageBackground": 1 no place, 2 not a picture, 3 too large
    QString message;
};

// The stored background as a worker read it.
struct BackgroundPicture {
    QImage image;    // null when there is none, or it was refused
    QString refusal; // for the user, when the stored file was refused (too large)
};

// The program's copy of the chosen background picture: "Launcher.bg" in the program's data
// folder, holding the picture file's bytes unchanged. A one-picture cache serves the loads; it
// holds the picture at the size the launcher draws it, not the file's own.
// Main thread only.
// Empty when the data folder cannot be found. Touches no file.
QString launcherBackgroundImagePath();
// Hands `done` the picture on the main thread: at once from the cache, else once a worker has
// read and decoded the stored file under the size limits (over 64 MB, or over 16,384 px on a
// side, is refused with a message). Skipped when `context` is gone by then.
void loadLauncherBackgroundImage(QObject* context, std::function<void(const BackgroundPicture&)> done);
// The picture loaded last; null when there is none or none was loaded yet. Never reads the disk.
QImage cachedLauncherBackgroundImage();
// The largest size the launcher draws its background at: the largest screen's visible area.
// Pictures are kept only at the size that covers it. Main thread.
QSize launcherBackgroundDrawnSize();
// Reads and decodes the stored file under the size limits, at the size that covers `cover`
// when it is larger. Blocking: for workers.
BackgroundPicture readLauncherBackgroundFile(const QString& path, QSize cover = {});
// Refuses a file that is no picture, or too large; writes a temporary file and renames it over
// the stored one, so a failure keeps the previous background. Choosing the stored file itself
// keeps it. Blocking: reads and decodes the chosen file here.
std::optional<BackgroundError> saveLauncherBackgroundImage(const QString& chosenFile);
// The same with the reading, decoding and copying on a worker; `done` follows on the main
// thread, the cache already set when it worked. Skipped when `context` is gone by then.
void saveLauncherBackgroundImage(const QString& chosenFile, QObject* context,
                                 std::function<void(const std::optional<BackgroundError>&)> done);
// Deletes the stored file and forgets the cached picture. Blocking. Removing a file that is
// not there fails, and forgets the cached picture all the same.
std::optional<BackgroundError> removeLauncherBackgroundImage();
// The same with the deletion on a worker; `done` follows on the main thread, the cache already
// forgotten when it worked. Skipped when `context` is gone by then.
void removeLauncherBackgroundImage(QObject* context,
                                   std::function<void(const std::optional<BackgroundError>&)> done);
bool launcherBackgroundImageExists();

} // namespace vl
