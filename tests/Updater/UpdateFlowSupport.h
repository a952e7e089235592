/*
 * Gives the update tests a complete release on a local server and an environment that points an
 * UpdateManager at it. A test calls serve(), or serveManifest() with its own bytes, then builds a
 * manager from environment() and calls checked() to find the release. The hooks capture this
 * object, so it must stay in place and outlive the manager.
 */
#pragma once

#include "TestCertificate.h"
#include "UpdateTestKeys.h"
#include "Updater/UpdateManager.h"
#include "support/LocalHttpServer.h"
#include "support/Wait.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTemporaryDir>

namespace vl::test {

// A release served from a local server: a signed manifest naming an https archive address,
// which the manager's request hook sends to the same local server instead. Given a test
// certificate, the server speaks https and the hook trusts that certificate.
struct ServedRelease {
    explicit ServedRelease(const TestCertificate* certificate = nullptr)
        : tls(certificate), server(certificate ? std::optional(certificate->server()) : std::nullopt) {}

    // Borrowed and may be null; the certificate must outlive this object, since the request hook
    // reads it for each request.
    const TestCertificate* tls;
    UpdateTestKeys keys;
    LocalHttpServer server;
    QTemporaryDir cache;
    QByteArray archive = QByteArray(5000, 'a');
    QList<QString> installed; // archives handed to the installer
    int dialogsShown = 0;

    // The digest's source and the size are separate arguments, so a manifest can also disagree
    // with the archive that is served.
    QByteArray manifest(const QString& version, const QByteArray& digestOf, qint64 size) const {
        QJsonObject object{
            {"version", version},
            {"url", "https://updates.example.test/app.tar.xz"},
            {"date", "2026-12-01"},
            {"minOSVersion", "12"},
            {"sha256",
             QString::fromLatin1(QCryptographicHash::hash(digestOf, QCryptographicHash::Sha256).toHex())},
            {"size", size},
            {"notes", QJsonObject{{"en", "Faster search.\nFewer crashes."}, {"de", "Schneller."}}}};
        return QJsonDocument(object).toJson();
    }
    void serve(const QString& version = "2.0") { serveManifest(manifest(version, archive, archive.size())); }
    // The signature is made over exactly the bytes served. All three answers are set anew, so a
    // test that wants a different one has to set it after this call.
    void serveManifest(const QByteArray& manifestBytes) {
        server.answer("/vantaloop/update.json", {200, manifestBytes});
        server.answer("/vantaloop/update.json.sig", {200, keys.sign(manifestBytes)});
        server.answer("/app.tar.xz", {200, archive});
    }
    UpdateManager::Environment environment() {
        UpdateManager::Environment e;
        e.site = [this] { return server.base(); };
        e.publicKey = keys.publicKey();
        e.systemVersion = "12.0";
        e.systemId = "debian";
        e.appVersion = "1.5";
        e.cacheFolder = cache.path();
        e.prepareRequest = [this](QNetworkRequest& request) {
            // Only the path is kept: the archive's address becomes the local base followed by
            // /app.tar.xz.
            request.setUrl(QUrl(server.base() + request.url().path()));
            if (tls) request.setSslConfiguration(tls->client());
        };
        e.showDialog = [this] { ++dialogsShown; };
        e.install = [this](const QString& archivePath, const update::UpdateManifest&) {
            installed << archivePath;
        };
        return e;
    }
    // False when the wait runs out, the check fails or nothing newer is found. Tests assert it
    // before they dereference updateAvailable().
    static bool checked(UpdateManager& manager) {
        manager.checkForUpdates(false);
        return waitUntil([&] { return manager.state() != UpdateManager::State::checking; }) &&
               manager.updateAvailable().has_value();
    }
};

} // namespace vl::test
