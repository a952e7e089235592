/*
 * Downloads one file over HTTP and reports the end through finished(). start() creates the file
 * and sends the request, onReadyRead() appends what arrives, and onFinished() writes the rest and
 * closes the file. Errors and cancel() go through fail(), which stops the reply and removes the
 * file. `done_` marks the end on both paths and is not cleared again, so one object serves one
 * download.
 */
#include "Updater/ArchiveDownload.h"

#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cmath>

namespace vl::update {

ArchiveDownload::ArchiveDownload(QNetworkAccessManager& network, const QUrl& url, qint64 expectedSize,
                                 const QString& filePath,
                                 const std::function<void(QNetworkRequest&)>& prepareRequest,
                                 double stallSeconds)
    : network_(network), url_(url), expectedSize_(expectedSize), stallSeconds_(stallSeconds), file_(filePath),
      prepareRequest_(prepareRequest) {}

// Dropping the object midway emits no finished signal. The disconnect comes first because abort()
// makes the reply emit its own finished signal, which would reach an object being destroyed.
ArchiveDownload::~ArchiveDownload() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    if (!done_ && ownsFile_) file_.remove();
}

void ArchiveDownload::start() {
    // NewOnly: a file of that name that we did not make is left alone. Unbuffered, so a full
    // disk shows at the write that meets it.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        // `ownsFile_` is still false, so fail() does not remove the file that was already there.
        fail("vantaloop.update.error.download_failed", file_.errorString());
        return;
    }
    ownsFile_ = true;
    QNetworkRequest request(url_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Qt takes milliseconds: 30 seconds become 30000. When the time runs out Qt aborts the reply,
    // which onFinished() sees as a cancelled operation.
    request.setTransferTimeout(int(std::lround(stallSeconds_ * 1000)));
    // Called last, so it can override the settings above.
    if (prepareRequest_) prepareRequest_(request);
    reply_ = network_.get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &ArchiveDownload::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &ArchiveDownload::onFinished);
    emit progress(0.0);
}

void ArchiveDownload::cancel() {
    if (!done_) fail("vantaloop.update.error.download_failed", QStringLiteral("cancelled"));
}

void ArchiveDownload::onReadyRead() {
    if (done_ || !reply_) return;
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        fail("vantaloop.update.error.download_failed", QStringLiteral("HTTP %1").arg(status));
        return;
    }
    const QByteArray chunk = reply_->readAll();
    received_ += chunk.size();
    // Checked before writing, so the surplus never reaches the disk. With 1000 bytes expected and
    // 900 received, a chunk of 200 makes 1100 and ends the download.
    if (received_ > expectedSize_) {
        fail("vantaloop.update.error.archive_size_mismatch");
        return;
    }
    // A short write is retried: the retry meets the error (a full disk) that cut it short.
    for (qint64 written = 0; written < chunk.size();) {
        const qint64 step = file_.write(chunk.constData() + written, chunk.size() - written);
        if (step <= 0) {
            failWrite();
            return;
        }
        written += step;
    }
    emit progress(double(received_) / double(expectedSize_));
}

void ArchiveDownload::onFinished() {
    if (done_ || !reply_) return;
    // Nothing else cancels the reply: cancel() and fail() disconnect it first.
    if (reply_->error() == QNetworkReply::OperationCanceledError) {
        fail("vantaloop.update.error.download_timed_out", QLocale().toString(std::lround(stallSeconds_)));
        return;
    }
    if (reply_->error() != QNetworkReply::NoError) {
        fail("vantaloop.update.error.download_failed", reply_->errorString());
        return;
    }
    // Picks up bytes still buffered and applies the status check to a reply with no body, which
    // may not have signalled readyRead. A body shorter than expected passes here; UpdateManager
    // hands the file to verifyArchive() with the manifest's size.
    onReadyRead();
    if (done_) return;
    file_.close();
    done_ = true;
    reply_->deleteLater();
    emit finished({});
}

void ArchiveDownload::failWrite() {
    if (file_.error() == QFileDevice::ResourceError) {
        // Read before fail() removes the file. With 500 MB expected and 200 MB written, the
        // message names 300 MB; the floor of 1 byte keeps the amount positive.
        const qint64 written = file_.size();
        fail("vantaloop.update.error.disk_full",
             QLocale().formattedDataSize(std::max<qint64>(expectedSize_ - written, 1)),
             QFileInfo(file_.fileName()).absolutePath());
        return;
    }
    fail("vantaloop.update.error.download_failed", file_.errorString());
}

void ArchiveDownload::fail(const QString& key, const QString& description, const QString& more) {
    // Set first, so anything that calls back in finds the download over. The signal goes out last,
    // with the reply stopped and the partial file dealt with.
    done_ = true;
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    file_.close();
    if (ownsFile_) file_.remove();
    emit finished({key, description, more});
}

} // namespace vl::update
