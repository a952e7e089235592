/*
 * Checks the debug log through the real file at Debug::logFilePath(): line format, the cap on kept
 * lines, line breaks, undecodable content and failing writes. The fixture deletes that file before
 * and after each test, so a test that needs earlier content seeds it with writeFile. Entries then
 * go in through Debug::log, which also prints to standard output, or through
 * Debug::appendToLogFile, and the file is read back as bytes or lines.
 */
#include "Base/AppIdentity.h"
#include "Base/Debug.h"
#include "support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <csignal>
#include <sys/resource.h>

using namespace vl;

namespace {

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = Debug::logFilePath();
        QFile::remove(path);
    }
    void TearDown() override { QFile::remove(path); }

    // A file that cannot be opened reads as empty, so a missing log and an empty one look the same
    // here.
    QByteArray fileBytes() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QByteArray& bytes) const {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Splitting empty text still gives one empty string, so a size of 1 alone does not prove that
    // an entry was written.
    QStringList fileLines() const { return QString::fromUtf8(fileBytes()).split('\n'); }

    QString path;
};

TEST_F(DebugLogTest, LogFileSitsBesideTheDatabaseInTheDataFolder) {
    EXPECT_EQ(path, AppIdentity::dataFolder() + "/" + AppIdentity::appName() + ".log");
    EXPECT_TRUE(AppIdentity::dataFolder().endsWith("/" + AppIdentity::bundleId()));
}

TEST_F(DebugLogTest, LineFormatOnStandardOutputAndInTheFile) {
    test::ScopedManualClock clock(1'700'000'000.123);
    // Converted to local time before formatting, so the expectation holds in whatever time zone
    // the test runs.
    const QString expectedTime = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123LL, Qt::UTC)
                                     .toLocalTime()
                                     .toString("yyyy-MM-dd HH:mm:ss.zzz");
    ::testing::internal::CaptureStdout();
    Debug::log({QVariant("abc"), QVariant(1)}, " ", "\n");
    const std::string out = ::testing::internal::GetCapturedStdout();

    const QString expected = "[" + expectedTime + "] abc 1";
    EXPECT_EQ(QString::fromStdString(out), expected + "\n");
    // The first entry creates the file with exactly that line and no line feed after it.
    EXPECT_EQ(QString::fromUtf8(fileBytes()), expected);
    EXPECT_TRUE(QRegularExpression(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] abc 1$)")
                    .match(expected)
                    .hasMatch());
}

TEST_F(DebugLogTest, KeepsTheLastFiveHundredLines) {
    QStringList lines;
    for (int i = 0; i < Debug::maxLogLines; ++i)
        lines << QString("old %1").arg(i);
    // Fills the file exactly to the cap with no final line feed, so one more entry pushes out just
    // "old 0".
    writeFile(lines.join('\n').toUtf8());

    ::testing::internal::CaptureStdout();
    Debug::log("newest");
    ::testing::internal::GetCapturedStdout();

    const QStringList now = fileLines();
    ASSERT_EQ(now.size(), Debug::maxLogLines);
    EXPECT_EQ(now.front(), "old 1");
    EXPECT_TRUE(now.back().endsWith("] newest"));
}

TEST_F(DebugLogTest, LineBreaksInMessages) {
    ::testing::internal::CaptureStdout();
    Debug::log("one\ntwo");
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Standard output keeps the line feed; the file stores one line.
    EXPECT_NE(out.find("one\ntwo\n"), std::string::npos);
    ASSERT_EQ(fileLines().size(), 1);
    EXPECT_TRUE(fileLines().front().endsWith("] onetwo"));

    // A carriage return survives the first append and splits the line at the next one.
    ::testing::internal::CaptureStdout();
    Debug::log("three\rfour");
    Debug::log("five");
    ::testing::internal::GetCapturedStdout();
    // The file now holds the "onetwo" line, then "three", "four" and "five"; splitting on both
    // break characters gives four lines whichever of them separates "three" from "four".
    const QStringList lines = QString::fromUtf8(fileBytes()).split(QRegularExpression("[\r\n]"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[2], "four");
}

TEST_F(DebugLogTest, FileEndingWithLineFeedGainsAnEmptyLine) {
    // The final line feed leaves an empty last line, and the entry is joined on with a line feed
    // of its own, hence two in a row.
    writeFile("written by someone else\n");
    Debug::appendToLogFile("entry");
    EXPECT_EQ(fileBytes(), QByteArray("written by someone else\n\nentry"));
}

TEST_F(DebugLogTest, UnreadableLogIsStartedAfresh) {
    // The bytes FF and FE never occur in UTF-8, so the file does not decode as a whole and even
    // its valid first line is dropped.
    writeFile(QByteArray("valid line\n\xff\xfe broken utf-8"));
    Debug::appendToLogFile("entry after damage");
    EXPECT_EQ(fileBytes(), QByteArray("entry after damage"));
    Debug::appendToLogFile("next");
    EXPECT_EQ(fileBytes(), QByteArray("entry after damage\nnext"));
}

// A file-size limit fails writes past it as a full disk does (EFBIG instead of ENOSPC).
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        // By default SIGXFSZ ends the process; with it ignored, the write returns an error that
        // the code under test can handle.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit() {
        // The limit goes back first, so no write can meet it once the old signal handler is in
        // place.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(DebugLogTest, FailedWriteKeepsTheEarlierLines) {
    // Large enough that the rewrite leaves the write buffer before it is committed.
    QStringList lines;
    for (int i = 0; i < Debug::maxLogLines; ++i)
        lines << QString("earlier line %1 ").arg(i).leftJustified(80, '.');
    const QByteArray before = lines.join('\n').toUtf8();
    writeFile(before);
    // The limits stop the rewrite at its first byte, after 100 bytes and about halfway. Each pass
    // must leave the file untouched, as the next one starts from it.
    for (const rlim_t limit : {rlim_t(0), rlim_t(100), rlim_t(before.size() / 2)}) {
        SCOPED_TRACE(limit);
        {
            const ScopedFileSizeLimit full(limit);
            Debug::appendToLogFile("entry that does not fit");
        }
        EXPECT_EQ(fileBytes(), before);
    }
    Debug::appendToLogFile("entry once there is room");
    EXPECT_TRUE(fileLines().back().endsWith("entry once there is room"));
}

} // namespace
