#pragma once

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace vl::update {

// Streams one release archive into a file of ours. Only an HTTP 200 answer is kept, and
// the transfer stops as soon as it passes the expected size. On any failure the partial
// file is removed; the file is never replaced if it already exists.
class ArchiveDownload final : public QObject {
    Q_OBJECT
public:
    struct Failure {
        QString key;         // localization key
        QString description; // passed to the text as %1 where it has one
        QString more{};      // and as %2
    };

    // A transfer that receives nothing for `stallSeconds` ends as timed out.
    ArchiveDownload(QNetworkAccessManager& network, const QUrl& url, qint64 expectedSize,
                    const QString& filePath, const std::function<void(QNetworkRequest&)>& prepareRequest = {},
                    double stallSeconds = 30);
    ~ArchiveDownload() override;

    void start();
    void cancel();

signals:
    // Fraction of the expected size received so far, 0 to 1.
    void progress(double fraction);
    // Empty key: the whole body is in the file.
    void finished(const vl::update::ArchiveDownload::Failure& failure);

private:
    void fail(const QString& key, const QString& description = {}, const QString& more = {});
    // A write that failed: a full disk says how much more the rest of the download needs.
    void failWrite();
    void onReadyRead();
    void onFinished();

    QNetworkAccessManager& network_;
    QUrl url_;
    qint64 expectedSize_ = 0;
    qint64 received_ = 0;
    double stallSeconds_ = 30;
    QFile file_;
    bool ownsFile_ = false;
    bool done_ = false;
    std::function<void(QNetworkRequest&)> prepareRequest_;
    QPointer<QNetworkReply> reply_;
};

} // namespace vl::update
