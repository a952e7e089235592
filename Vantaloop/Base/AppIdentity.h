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
    // The maker's web site and feedback address this build was made with; empty when none.
    static QString makerSite();
    static QString feedbackAddress();
    // Tests stand in for the build's addresses (empty restores them); the app never calls it.
    static void setMakerAddressesForTesting(const QString& site, const QString& feedback);

    // The per-user data folder named after the bundle id; holds the database and the log.
    // Empty when the system names no per-user data location.
    static QString dataFolder();
    // The running executable, started again by a relaunch.
    static QString executablePath();
    // The path that starts this app from outside, e.g. at login: for an installed tree
    // (<root>/versions/<version>/bin/<exe> with <root>/current naming a version) it is
    // <root>/current/bin/<exe>, which keeps naming the app after an update switches
    // "current"; otherwise the running executable itself.
    static QString stableExecutablePath();
    static QString stableExecutableFor(const QString& executable);
};

} // namespace vl
