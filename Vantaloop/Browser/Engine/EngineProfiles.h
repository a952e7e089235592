#pragma once

#include "Browser/BrowserEngine.h"

#include <QHash>
#include <QList>
#include <QNetworkCookie>
#include <QObject>

#include <functional>
#include <vector>

class QWebEngineProfile;
class QWebEngineDownloadRequest;

namespace vl::engine {

// The engine of this process: the direct and the proxied profile, each with its own data
// folder and proxy-authentication cache, and the cookies each one holds. Clearing all data
// makes both anew on empty folders.
class EngineProfiles final : public QObject, public BrowserEngine {
    Q_OBJECT
public:
    explicit EngineProfiles(const BrowserEngineConfig& config);
    ~EngineProfiles() override;

    // Starts the engine in one go, once: its switches, then each route's profile. Pages and data
    // are only for an engine that is up. The application must have been made with
    // Qt::AA_ShareOpenGLContexts: the engine composites with the context that makes it share.
    void start();
    std::unique_ptr<BrowserPage> createPage(bool proxied, BrowserPage::Events events,
                                            QWidget* parent) override;
    void clearAllData(std::function<void(bool cleared)> done) override;

    static void deleteCookies(QWebEngineProfile* profile, const std::function<bool(const QString&)>& matches);
    // The domains of the cookies the profile holds, each once.
    static QStringList cookieDomains(QWebEngineProfile* profile);
    // The engine's own user agent, once it is up.
    QString engineUserAgent() const;

private:
    // The first profile starts the engine itself (it reads its switches then).
    void makeFirstProfile();
    void makeSecondProfile();
    bool isUp() const { return direct_ && proxied_; }
    // Clearing all data: the profiles are gone while their folders are removed.
    bool clearing() const { return !clearDone_.empty(); }
    // Removes the profiles' folders once the engine has closed every file in them (it does
    // that on threads of its own after the profiles are destroyed), or gives up after a while;
    // then makes the profiles anew and brings every page back onto them.
    void removeStorageOnceClosed(int checksLeft);
    void rebuildProfiles(bool cleared);
    void answerClearing(bool cleared);
    QString profileFolder(const QString& name) const;
    QWebEngineProfile* makeProfile(const QString& name);
    void handleDownload(QWebEngineDownloadRequest* request);
    // Where downloads run until the user has said where they go.
    QString stagingFolder() const;

    BrowserEngineConfig config_;
    QWebEngineProfile* direct_ = nullptr;
    QWebEngineProfile* proxied_ = nullptr;
    std::vector<std::function<void(bool cleared)>> clearDone_;
};

} // namespace vl::engine
