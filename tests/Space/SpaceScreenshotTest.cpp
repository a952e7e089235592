// Draws the Space windows in light and dark into <build>/screenshots for people to look at.
#include "SpaceTestSupport.h"

#include "Services/ThemePalettes.h"
#include "Space/SnapshotDialog.h"
#include "Space/SpaceLoaderWin.h"
#include "Space/SpaceManager.h"
#include "Space/SpaceSettingView.h"

#include <QApplication>
#include <QDir>
#include <QFile>

using namespace vl;
using namespace vl::test;

namespace {

QString screenshotDir() {
    QDir dir(QCoreApplication::applicationDirPath());
    while (!dir.exists(QStringLiteral("CMakeCache.txt")) && dir.cdUp()) {
    }
    const QString path = dir.absoluteFilePath(QStringLiteral("screenshots"));
    QDir().mkpath(path);
    return path;
}

class SpaceScreenshots : public SpaceDesktopTest {
protected:
    void save(QWidget& widget, const QString& name, const QString& theme) {
        widget.adjustSize();
        const QImage image = widget.grab().toImage();
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_TRUE(image.save(screenshotDir() + "/" + name + "-" + theme + ".png")) << name.toStdString();
    }
    void forEachTheme(const std::function<void(const QString&)>& draw) {
        const QPalette before = QApplication::palette();
        for (const auto& [theme, palette] :
             {std::pair{QString("light"), lightPalette()}, std::pair{QString("dark"), darkPalette()}}) {
            QApplication::setPalette(palette);
            draw(theme);
        }
        QApplication::setPalette(before);
    }
};

} // namespace

TEST_F(SpaceScreenshots, SnapshotDialogSettingsPageAndLoader) {
    QTemporaryDir files;
    QFile(files.filePath("plan.txt")).open(QIODevice::WriteOnly);
    QList<WindowSnapshot> windows{
        saved("org.example.Editor", QRectF(0, 0, 800, 600), 0, {}, {files.filePath("plan.txt")}),
        saved("org.example.Terminal", QRectF(0, 0, 600, 400), 1),
        saved("org.gnome.Nautilus", QRectF(0, 0, 700, 500), 1, {}, {files.path()})};
    QList<SpaceTable> stored;
    SpaceTable work = twoScreenSnapshot(windows);
    work.name = "Writing";
    SpaceTable old = twoScreenSnapshot({});
    old.name = "From an old version";
    old.version = 1;
    SpaceTable broken = twoScreenSnapshot({});
    broken.name = "Broken row";
    broken.damaged = true;
    stored = {work, old, broken};
    SpaceManager manager({[&] { return stored; }, {}, {}, {}}, {});

    forEachTheme([&](const QString& theme) {
        SnapshotDialog dialog(
            SnapshotDialogMode::newSnapshot, std::nullopt,
            {"Writing", SpaceScreen::all, SpaceFocusMode::enable}, [&](SpaceScreen) { return windows; }, {},
            nullptr, [](std::function<void()> job) { job(); });
        dialog.show();
        drain();
        save(dialog, "space-snapshot-dialog", theme);

        SpaceSettingView page(manager);
        page.show();
        drain();
        save(page, "space-settings", theme);

        SpaceLoaderView loader;
        loader.show();
        save(loader, "space-loader", theme);
    });
}
