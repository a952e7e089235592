#include "Launcher/Data/LauncherBackground.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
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
    QTemporaryDir dir;
};

} // namespace

TEST_F(BackgroundFile, SavingCopiesThePictureAndLoadingServesTheCache) {
    EXPECT_FALSE(launcherBackgroundImageExists());
    EXPECT_TRUE(loadLauncherBackgroundImage().isNull());
    EXPECT_EQ(saveLauncherBackgroundImage(picture("red.png", Qt::red)), std::nullopt);
    EXPECT_TRUE(launcherBackgroundImageExists());
    EXPECT_EQ(QColor(loadLauncherBackgroundImage().pixel(1, 1)), QColor(Qt::red));
    QFile::remove(launcherBackgroundImagePath());
    EXPECT_FALSE(loadLauncherBackgroundImage().isNull()); // cached: the file is not read again

    EXPECT_EQ(saveLauncherBackgroundImage(picture("green.png", Qt::green)), std::nullopt);
    EXPECT_EQ(QColor(loadLauncherBackgroundImage().pixel(1, 1)), QColor(Qt::green));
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

TEST_F(BackgroundFile, RemovingAMissingFileFailsAndChangesNothing) {
    ASSERT_EQ(saveLauncherBackgroundImage(picture("red.png", Qt::red)), std::nullopt);
    EXPECT_EQ(removeLauncherBackgroundImage(), std::nullopt);
    EXPECT_FALSE(launcherBackgroundImageExists());
    EXPECT_TRUE(loadLauncherBackgroundImage().isNull());
    EXPECT_TRUE(removeLauncherBackgroundImage().has_value());
}
