#pragma once

#include <QString>

namespace vl {

// What the app knows about itself: the values embedded in the executable at build time,
// computed on first use and kept for the life of the process.
struct AppIdentity {
    static QString appName();    // "App" when the build gave none
    static QString appVersion(); // empty when the build gave none
    static QString bundleId();   // empty when the build gave none
    static QString bundleIdLowercased();
    static QString databaseFileName(); // appName + ".db"
    static QString logFileName();      // appName + ".log"
    static QString copyright();

    // The per-user data folder named after the bundle id; holds the database and the log.
    // Empty when the system names no per-user data location.
    static QString dataFolder();
    // The running executable, started again by a relaunch and at login.
    static QString executablePath();
};

} // namespace vl
