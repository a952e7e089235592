#include "Base/FileNameBytes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vl;

namespace {

struct NameCase {
    const char* what;
    QByteArray bytes;
    bool raw;          // holds bytes that are not UTF-8
    const char* shown; // as people read it, UTF-8
};

const NameCase kNames[] = {
    {"plain ASCII", "notes.txt", false, "notes.txt"},
    {"UTF-8", "caf\xc3\xa9.txt", false, "caf\xc3\xa9.txt"},
    {"a four-byte character", "\xf0\x9f\x98\x80.txt", false, "\xf0\x9f\x98\x80.txt"},
    // U+10080: its low surrogate lies where stray bytes are kept, yet it is a character.
    {"a pair whose low half looks kept", "\xf0\x90\x82\x80", false, "\xf0\x90\x82\x80"},
    {"spaces and percent signs", "50% off %41 now.txt", false, "50% off %41 now.txt"},
    {"a Latin-1 byte", "caf\xe9.txt", true, "caf\xef\xbf\xbd.txt"},
    {"a lone continuation byte", "\x80lone.txt", true, "\xef\xbf\xbdlone.txt"},
    {"a sequence cut short at the end", "cut\xc3", true, "cut\xef\xbf\xbd"},
    {"an overlong slash",
     "a\xc0\xaf"
     "b",
     true,
     "a\xef\xbf\xbd\xef\xbf\xbd"
     "b"},
    {"an encoded surrogate", "s\xed\xb2\x80", true, "s\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    {"Latin-1 beside UTF-8 and a percent sign", "\xe9t\xc3\xa9 100%.txt", true,
     "\xef\xbf\xbdt\xc3\xa9 100%.txt"},
};

// Every name comes back to its bytes through a QString, a file: URL and the file system; a
// UTF-8 name reads exactly as Qt reads it.
TEST(FileNameBytes, EveryNameKeepsItsBytesThroughTextUrlsAndTheFileSystem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.what);
        const QString name = filenames::fromBytes(c.bytes);
        EXPECT_EQ(filenames::toBytes(name), c.bytes);
        EXPECT_EQ(filenames::keepsRawBytes(name), c.raw);
        EXPECT_EQ(filenames::shown(name), QString::fromUtf8(c.shown));
        if (!c.raw) {
            EXPECT_EQ(name, QString::fromUtf8(c.bytes));
            EXPECT_EQ(filenames::toBytes(name), name.toUtf8());
        }

        const QByteArray pathBytes = folder + '/' + c.bytes;
        const int fd = ::open(pathBytes.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "x", 1), 1);
        ::close(fd);
        const QString path = filenames::fromBytes(pathBytes);

        // As another program hands the file over: a file: URL with the bytes percent-encoded.
        const QByteArray url = filenames::fileUrl(path);
        if (!c.raw) {
            EXPECT_EQ(url, QUrl::fromLocalFile(path).toEncoded());
        }
        EXPECT_EQ(filenames::fromFileUrl(QUrl::fromEncoded(url)), path) << url.constData();
        EXPECT_EQ(filenames::fromFileUrl(QUrl::fromEncoded("file://" + pathBytes.toPercentEncoding("/"))),
                  path);

        const filenames::Status status = filenames::status(path);
        EXPECT_TRUE(status.exists);
        EXPECT_FALSE(status.isDir);
        EXPECT_TRUE(status.modified.has_value());
        EXPECT_EQ(filenames::parentOf(path), dir.path());
        const auto file = filenames::openForReading(path);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->readAll(), "x");
        ASSERT_EQ(::unlink(pathBytes.constData()), 0);
        EXPECT_FALSE(filenames::status(path).exists);
        EXPECT_EQ(filenames::openForReading(path), nullptr);
    }
}

TEST(FileNameBytes, OnlyLocalFileUrlsGiveAPath) {
    EXPECT_EQ(filenames::fromFileUrl(QUrl("https://example.test/caf%E9")), std::nullopt);
    EXPECT_EQ(filenames::fromFileUrl(QUrl("sftp://host/tmp/x")), std::nullopt);
    EXPECT_EQ(filenames::parentOf("/top"), "/");
    EXPECT_TRUE(filenames::status("/").isDir);
    EXPECT_FALSE(filenames::status(QString()).exists);
}

// The system reads a path up to its first NUL: "<folder>/passwd%00.png" would stat, open and
// show as "<folder>/passwd". Such a path exists for none of the helpers; it shows its NUL.
TEST(FileNameBytes, APathHoldingANulIsNoFileAndShowsItsNul) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString hidden = dir.filePath("passwd");
    QFile file(hidden);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const auto path =
        filenames::fromFileUrl(QUrl::fromEncoded(QUrl::fromLocalFile(hidden).toEncoded() + "%00.png"));
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, hidden + QChar(0) + ".png"); // as the URL says; refused by whoever takes it
    EXPECT_TRUE(filenames::holdsNul(*path));
    EXPECT_FALSE(filenames::holdsNul(hidden));
    EXPECT_FALSE(filenames::status(*path).exists);
    EXPECT_EQ(filenames::openForReading(*path), nullptr);
    EXPECT_EQ(filenames::shown(*path), hidden + QChar(0x2400) + ".png");
    EXPECT_TRUE(filenames::status(hidden).exists);
}

} // namespace

// A path as Qt's file dialog reads it (U+FFFD for bytes that are not UTF-8) finds the file's own
// bytes, in the folder part too; where two names read the same, or none does, it stays as read.
TEST(FileNameBytes, APathReadLossilyFindsTheNameOnDiskWhenOnlyOneReadsSo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    ASSERT_EQ(::mkdir(root + "/d\xe9j\xe0", 0700), 0);
    for (const QByteArray& name : {QByteArray("/d\xe9j\xe0/caf\xe9.txt"), QByteArray("/twin\xe9"),
                                   QByteArray("/twin\xe8"), QByteArray("/plain.txt")}) {
        const int fd = ::open(root + name, O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const QString base = dir.path();
    const struct {
        QString read;
        QByteArray onDisk;
    } cases[] = {
        {base + QStringLiteral("/d\uFFFDj\uFFFD/caf\uFFFD.txt"), root + "/d\xe9j\xe0/caf\xe9.txt"},
        {base + "/plain.txt", root + "/plain.txt"},
        {base + QStringLiteral("/twin\uFFFD"), (base + QStringLiteral("/twin\uFFFD")).toUtf8()},
        {base + QStringLiteral("/gone\uFFFD"), (base + QStringLiteral("/gone\uFFFD")).toUtf8()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filenames::toBytes(filenames::onDisk(c.read)).toHex(), c.onDisk.toHex())
            << c.read.toStdString();
    ::unlink(root + "/d\xe9j\xe0/caf\xe9.txt");
    ::rmdir(root + "/d\xe9j\xe0");
    ::unlink(root + "/twin\xe9");
    ::unlink(root + "/twin\xe8");
}
