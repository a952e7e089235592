#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace vl {

// Why saving or removing the launcher background failed.
struct BackgroundError {
    QString domain; // "ImageBackground", or "File" for the file system's own failures
    int code = 0;
    QString message;
};

// The program's copy of the chosen background picture: "Launcher.bg" in the program's data
// folder, holding the picture file's bytes unchanged. A one-picture cache serves the loads.
// Main thread only.
QString launcherBackgroundImagePath(); // empty when the data folder cannot be found
QImage loadLauncherBackgroundImage();  // null when there is none
// Refuses a file that is no picture; writes a temporary file and renames it over the stored
// one, so a failure keeps the previous background. Choosing the stored file itself keeps it.
std::optional<BackgroundError> saveLauncherBackgroundImage(const QString& chosenFile);
std::optional<BackgroundError> removeLauncherBackgroundImage();
bool launcherBackgroundImageExists();

} // namespace vl
