#pragma once

#include "Browser/BrowserEngine.h"

#include <QHash>
#include <QList>
#include <QNetworkCookie>
#include <QObject>

class QWebEngineProfile;
class QWebEngineDownloadRequest;

namespace vl::engine {

// The engine of this process: the direct and the proxied profile, each with its own data
// folder and proxy-authentication cache, and the cookies each one holds.
class EngineProfiles final : public QObject, public BrowserEngine {
    Q_OBJECT
public:
    explicit EngineProfiles(const BrowserEngineConfig& config);
    ~EngineProfiles() override;

    bool startNextPiece() override;
    std::unique_ptr<BrowserPage> createPage(bool proxied, BrowserPage::Events events,
                                            QWidget* parent) override;
    void clearAllData(std::function<void()> done) override;

    static void deleteCookies(QWebEngineProfile* profile, const std::function<bool(const QString&)>& matches);

private:
    // The first profile starts the engine itself (it reads its switches then).
    void makeFirstProfile();
    void makeSecondProfile();
    bool isUp() const { return direct_ && proxied_; }
    QWebEngineProfile* makeProfile(const QString& name);
    void handleDownload(QWebEngineDownloadRequest* request);
    // Where downloads run until the user has said where they go.
    QString stagingFolder() const;

    BrowserEngineConfig config_;
    int started_ = 0; // pieces of the start done
    QWebEngineProfile* direct_ = nullptr;
    QWebEngineProfile* proxied_ = nullptr;
};

} // namespace vl::engine
