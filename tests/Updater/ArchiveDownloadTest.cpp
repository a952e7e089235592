/*
 * Runs ArchiveDownload against a local HTTP server and checks both the reported failure and what
 * is left on disk. The helper run() starts one download, waits for it to finish and hands back an
 * Outcome, which the tests compare with the answer the server was set to give. Together they hold
 * the download to one rule: a file stays at the target path only if it is the complete archive or
 * was there before.
 */
#include "Updater/ArchiveDownload.h"
#include "FolderMount.h"

#include "support/LocalHttpServer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

using vl::update::ArchiveDownload;

namespace {

// An empty failure key stands for success, and it is also the initial value. A download that never
// ended would look like a good one, so finished has to be checked as well.
struct Outcome {
    bool finished = false;
    ArchiveDownload::Failure failure;
    QList<double> progress;
};

// The signals are connected before start(), so none can be missed. The result of the wait is not
// passed on; a caller learns of a timeout from finished staying false. The download object ends
// with this call.
Outcome run(QNetworkAccessManager& network, const QString& url, qint64 size, const QString& path) {
    Outcome outcome;
    ArchiveDownload download(network, QUrl(url), size, path);
    QObject::connect(&download, &ArchiveDownload::progress, [&](double p) { outcome.progress << p; });
    QObject::connect(&download, &ArchiveDownload::finished, [&](const ArchiveDownload::Failure& f) {
        outcome.finished = true;
        outcome.failure = f;
    });
    download.start();
    vl::test::waitUntil([&] { return outcome.finished; });
    return outcome;
}

} // namespace

TEST(ArchiveDownload, KeepsOnlyAComplete200BodyWithinTheSize) {
    LocalHttpServer server;
    QNetworkAccessManager network;
    QTemporaryDir dir;
    const QByteArray body(4000, 'x');
    server.answer("/ok", {200, body});
    server.answer("/missing", {404, "not here"});
    server.answer("/large", {200, QByteArray(8000, 'y')});
    server.answer("/error", {500, ""});

    struct Case {
        const char* path;
        qint64 size;
        const char* failureKey;
    };
    const Case cases[] = {
        {"/ok", 4000, ""},
        {"/missing", 4000, "vantaloop.update.error.download_failed"},
        {"/error", 4000, "vantaloop.update.error.download_failed"},
        {"/large", 4000, "vantaloop.update.error.archive_size_mismatch"},
    };
    for (const Case& c : cases) {
        // mid(1) drops the leading slash, so "/ok" is saved as "ok.tar.xz" and each case has a
        // file of its own.
        const QString file = dir.filePath(QString(c.path).mid(1) + ".tar.xz");
        const Outcome outcome = run(network, server.url(c.path), c.size, file);
        ASSERT_TRUE(outcome.finished) << c.path;
        EXPECT_EQ(outcome.failure.key, c.failureKey) << c.path;
        EXPECT_EQ(QFile::exists(file), QString(c.failureKey).isEmpty()) << c.path;
    }
    QFile kept(dir.filePath("ok.tar.xz"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), body);
}

TEST(ArchiveDownload, NeverOverwritesAFileItDidNotMake) {
    LocalHttpServer server;
    QNetworkAccessManager network;
    QTemporaryDir dir;
    server.answer("/ok", {200, "new"});
    const QString file = dir.filePath("theirs");
    {
        // The inner scope closes the file, so "old" is on disk before the download starts.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // The size 3 matches the body "new", so the file already there is the one thing that can make
    // this fail.
    const Outcome outcome = run(network, server.url("/ok"), 3, file);
    EXPECT_FALSE(outcome.failure.key.isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
}

// The disk fills up during the download (the space was there when it began): the file goes,
// and the failure says the disk is full, how much more the rest needs, and where.
TEST(ArchiveDownload, AFullDiskIsToldAsSuch) {
    LocalHttpServer server;
    QNetworkAccessManager network;
    QTemporaryDir dir;
    // The body is 1 MiB and the disk holds 256 KiB, so writing must fail partway. Declared after
    // the temporary folder, the mount is destroyed before it.
    const auto small = vl::test::FolderMount::smallDisk(dir.path(), 256 * 1024);
    if (!small->problem().isEmpty()) GTEST_SKIP() << small->problem().toStdString();
    server.answer("/big", {200, QByteArray(1024 * 1024, 'z')});
    const QString file = dir.filePath("big.tar.xz");
    // The announced size equals the body's, which rules out a size mismatch as the reason for the
    // failure.
    const Outcome outcome = run(network, server.url("/big"), 1024 * 1024, file);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.failure.key, "vantaloop.update.error.disk_full")
        << outcome.failure.description.toStdString();
    EXPECT_EQ(outcome.failure.more, dir.path());
    EXPECT_FALSE(outcome.failure.description.isEmpty());
    EXPECT_FALSE(QFile::exists(file));
}
