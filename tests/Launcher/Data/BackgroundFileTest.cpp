#include "Launcher/Data/BlockingWork.h"
#include "Launcher/Data/CappedImage.h"
#include "Launcher/Data/LauncherBackground.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

using namespace vl;

namespace {

class BackgroundFile : public ::testing::Test {
protected:
    void SetUp() override {
        removeLauncherBackgroundImage(); // a clean slate in the test's own data folder
    }
    QString picture(const QString& name, QColor colour) {
        const QString path = dir.filePath(name);
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // What a load hands back once its worker (if any) has answered.
    static BackgroundPicture loaded() {
        QObject context;
        std::optional<BackgroundPicture> answer;
        loadLauncherBackgroundImage(&context, [&](const BackgroundPicture& picture) { answer = picture; });
        EXPECT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(BackgroundPicture{});
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(BackgroundFile, SavingCopiesThePictureAndLoadingServesTheCache) {
    EXPECT_FALSE(launcherBackgroundImageExists());
    EXPECT_TRUE(loaded().image.isNull());
    EXPECT_EQ(saveLauncherBackgroundImage(picture("red.png", Qt::red)), std::nullopt);
    EXPECT_TRUE(launcherBackgroundImageExists());
    EXPECT_EQ(QColor(loaded().image.pixel(1, 1)), QColor(Qt::red));
    QFile::remove(launcherBackgroundImagePath());
    EXPECT_FALSE(loaded().image.isNull()); // cached: the file is not read again

    EXPECT_EQ(saveLauncherBackgroundImage(picture("green.png", Qt::green)), std::nullopt);
    EXPECT_EQ(QColor(cachedLauncherBackgroundImage().pixel(1, 1)), QColor(Qt::green));
}

// A photo far larger than any screen is kept at the size that covers the largest screen, as
// saved and as read again by a later run; the file keeps every pixel. A small one stays as it is.
TEST_F(BackgroundFile, APictureIsKeptAtTheSizeTheLauncherDrawsIt) {
    const QSize screen = launcherBackgroundDrawnSize();
    ASSERT_FALSE(screen.isEmpty());
    const QSize photo(screen.width() * 4, screen.height() * 3); // wider than the screen's shape
    const QString path = dir.filePath("photo.png");
    QImage big(photo, QImage::Format_RGB32);
    big.fill(Qt::blue);
    ASSERT_TRUE(big.save(path, "PNG"));
    const QSize covering = photo.scaled(screen, Qt::KeepAspectRatioByExpanding);
    ASSERT_LT(covering.width(), photo.width());

    ASSERT_EQ(saveLauncherBackgroundImage(path), std::nullopt);
    EXPECT_EQ(cachedLauncherBackgroundImage().size(), covering) << "as saved";
    EXPECT_EQ(QImage(launcherBackgroundImagePath()).size(), photo) << "the stored file";
    const BackgroundPicture read = readLauncherBackgroundFile(launcherBackgroundImagePath(), screen);
    EXPECT_EQ(read.image.size(), covering) << "as read by a later run";
    EXPECT_EQ(QColor(read.image.pixel(5, 5)), QColor(Qt::blue));

    ASSERT_EQ(saveLauncherBackgroundImage(picture("red.png", Qt::red)), std::nullopt);
    EXPECT_EQ(cachedLauncherBackgroundImage().size(), QSize(4, 4));
}

TEST_F(BackgroundFile, ANonImageIsRefusedAndTheStoredPictureStays) {
    ASSERT_EQ(saveLauncherBackgroundImage(picture("red.png", Qt::red)), std::nullopt);
    const QString text = dir.filePath("notes.txt");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    const auto error = saveLauncherBackgroundImage(text);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain, "ImageBackground");
    QFile stored(launcherBackgroundImagePath());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QImage::fromData(stored.readAll()).isNull());
}

TEST_F(BackgroundFile, ChoosingTheStoredFileItselfLosesNothing) {
    ASSERT_EQ(saveLauncherBackgroundImage(picture("red.png", Qt::red)), std::nullopt);
    EXPECT_EQ(saveLauncherBackgroundImage(launcherBackgroundImagePath()), std::nullopt);
    QFile stored(launcherBackgroundImagePath());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(QColor(QImage::fromData(stored.readAll()).pixel(1, 1)), QColor(Qt::red));
}

TEST_F(BackgroundFile, RemovingAMissingFileFailsAndForgetsThePicture) {
    ASSERT_EQ(saveLauncherBackgroundImage(picture("red.png", Qt::red)), std::nullopt);
    EXPECT_EQ(removeLauncherBackgroundImage(), std::nullopt);
    EXPECT_FALSE(launcherBackgroundImageExists());
    EXPECT_TRUE(loaded().image.isNull());
    EXPECT_TRUE(removeLauncherBackgroundImage().has_value());

    // Deleted behind our back: the removal fails, and the cached picture goes all the same (it
    // was kept, and served to whatever loaded next, a later test's launcher among them).
    ASSERT_EQ(saveLauncherBackgroundImage(picture("red.png", Qt::red)), std::nullopt);
    ASSERT_TRUE(QFile::remove(launcherBackgroundImagePath()));
    EXPECT_FALSE(cachedLauncherBackgroundImage().isNull());
    EXPECT_TRUE(removeLauncherBackgroundImage().has_value());
    EXPECT_TRUE(cachedLauncherBackgroundImage().isNull());
    EXPECT_TRUE(loaded().image.isNull());
}

// The settings' removal runs on a worker; naming the stored file makes no folder, the write does.
TEST_F(BackgroundFile, TheFolderIsMadeByTheWriteAndARemovalRunsOnAWorker) {
    const QString folder = QFileInfo(launcherBackgroundImagePath()).absolutePath();
    ASSERT_TRUE(QDir(folder).removeRecursively()); // the test's own home
    EXPECT_FALSE(launcherBackgroundImagePath().isEmpty());
    EXPECT_FALSE(QDir(folder).exists()) << "the path alone made the folder";

    QObject context;
    std::optional<std::optional<BackgroundError>> saved;
    saveLauncherBackgroundImage(picture("red.png", Qt::red), &context,
                                [&](const std::optional<BackgroundError>& error) { saved = error; });
    ASSERT_TRUE(test::waitUntil([&] { return saved.has_value(); }));
    EXPECT_EQ(*saved, std::nullopt);
    EXPECT_TRUE(launcherBackgroundImageExists());

    const int onMainBefore = blockingwork::countOnMainThread();
    for (const bool fileThere : {true, false}) {
        SCOPED_TRACE(fileThere ? "stored file" : "nothing stored");
        std::optional<std::optional<BackgroundError>> removed;
        removeLauncherBackgroundImage(&context,
                                      [&](const std::optional<BackgroundError>& error) { removed = error; });
        EXPECT_FALSE(removed.has_value()) << "removed here, not on a worker";
        ASSERT_TRUE(test::waitUntil([&] { return removed.has_value(); }));
        // As before: a missing file is a failure the settings keep quiet about.
        EXPECT_EQ(removed->has_value(), !fileThere);
        EXPECT_FALSE(launcherBackgroundImageExists());
        EXPECT_TRUE(cachedLauncherBackgroundImage().isNull());
    }
    EXPECT_EQ(blockingwork::countOnMainThread(), onMainBefore) << "a file removed on the interface thread";
    EXPECT_TRUE(loaded().image.isNull());
}

// The stored file as a later run finds it: read and decoded on a worker, under the limits.
TEST_F(BackgroundFile, TheStoredFileIsReadOnAWorkerAndRefusedPastTheLimits) {
    const QString stored = launcherBackgroundImagePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(stored).absolutePath())); // as a save left it
    auto writePicture = [&](QSize size) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(stored, "PNG"));
    };
    auto writeBytes = [&](const QByteArray& bytes) {
        QFile file(stored);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    struct Case {
        const char* name;
        std::function<void()> write;
        bool picture;
        bool refused; // too large: the user is told
    };
    const Case cases[] = {
        {"a normal picture",
         [&] {
             writePicture({640, 400});
         },
         true, false},
        {"a file over 64 MB",
         [&] {
             writePicture({8, 8});
             QFile file(stored); // sparse: the size counts, nothing is written
             ASSERT_TRUE(file.resize(cappedimage::kMaxFileBytes + 1));
         },
         false, true},
        {"16,385 px on a side",
         [&] {
             writePicture({cappedimage::kMaxSide + 1, 1});
         },
         false, true},
        {"16,384 px on a side",
         [&] {
             writePicture({cappedimage::kMaxSide, 1});
         },
         true, false},
        {"a corrupt file", [&] { writeBytes(QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(600, 'x')); }, false,
         false},
        {"a missing file", [&] { QFile::remove(stored); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeLauncherBackgroundImage(); // forget the cache
        c.write();
        const int onMainBefore = blockingwork::countOnMainThread();
        const BackgroundPicture picture = loaded();
        EXPECT_EQ(blockingwork::countOnMainThread(), onMainBefore) << "read on the interface thread";
        EXPECT_EQ(!picture.image.isNull(), c.picture);
        EXPECT_EQ(!picture.refusal.isEmpty(), c.refused);
        if (c.refused) {
            EXPECT_TRUE(picture.refusal.contains("64 MB")) << picture.refusal.toStdString();
        }
        // Later loads come from the cache, without reading the file or repeating the message.
        const BackgroundPicture again = loaded();
        EXPECT_EQ(again.image.cacheKey(), picture.image.cacheKey());
        EXPECT_TRUE(again.refusal.isEmpty());
    }
}

TEST_F(BackgroundFile, AChosenPictureOverTheLimitsIsRefusedAndTheStoredOneStays) {
    ASSERT_EQ(saveLauncherBackgroundImage(picture("red.png", Qt::red)), std::nullopt);
    QImage wide(cappedimage::kMaxSide + 1, 2, QImage::Format_ARGB32);
    wide.fill(Qt::green);
    const QString widePath = dir.filePath("wide.png");
    ASSERT_TRUE(wide.save(widePath, "PNG"));
    const QString hugePath = picture("huge.png", Qt::green);
    {
        QFile huge(hugePath);
        ASSERT_TRUE(huge.resize(cappedimage::kMaxFileBytes + 1));
    }
    for (const QString& chosen : {widePath, hugePath}) {
        const auto error = saveLauncherBackgroundImage(chosen);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->domain, "ImageBackground");
        EXPECT_EQ(error->code, 3);
        EXPECT_EQ(QColor(cachedLauncherBackgroundImage().pixel(1, 1)), QColor(Qt::red));
    }
    QFile stored(launcherBackgroundImagePath());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(QColor(QImage::fromData(stored.readAll()).pixel(1, 1)), QColor(Qt::red));
}
