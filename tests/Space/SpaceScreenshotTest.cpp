// Draws the Space windows in light and dark into <build>/screenshots for people to look at.
#include "SpaceTestSupport.h"

#include "Platform/Linux/InstalledApps.h"
#include "Services/ThemeIcons.h"
#include "Services/ThemePalettes.h"
#include "Space/SnapshotDialog.h"
#include "Space/SpaceLoaderWin.h"
#include "Space/SpaceManager.h"
#include "Space/SpaceSettingView.h"
#include "support/Wait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

using namespace vl;
using namespace vl::test;

namespace {

// Climbs from the test program's directory to the nearest one holding CMakeCache.txt. cdUp returns
// false at the file system root, so the loop ends even when no such file is found, and the root is
// then used. mkpath also succeeds when the directory already exists, so repeated runs reuse it.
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
    // Resizes the widget to its size hint before rendering it, so a caller that measures the
    // layout afterwards sees the one in the picture. The theme becomes part of the file name, as
    // in space-loader-dark.png.
    void save(QWidget& widget, const QString& name, const QString& theme) {
        widget.adjustSize();
        const QImage image = widget.grab().toImage();
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_TRUE(image.save(screenshotDir() + "/" + name + "-" + theme + ".png")) << name.toStdString();
    }
    // The palette belongs to the whole application, so it is put back afterwards for later tests.
    // A failed ASSERT inside draw returns only from draw: the other theme is still drawn and the
    // palette is still restored.
    void forEachTheme(const std::function<void(const QString&)>& draw) {
        const QPalette before = QApplication::palette();
        for (const auto& [theme, palette] :
             {std::pair{QString("light"), lightPalette()}, std::pair{QString("dark"), darkPalette()}}) {
            // Set before draw builds its widgets, so they are created under the theme they are
            // pictured in.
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
    // Two of the three applications are installed with icons; the third shows the generic one.
    QTemporaryDir data;
    // Creates the parent directories first, because opening a QFile does not. The file is closed
    // when the lambda returns, so its bytes are on disk before anything looks them up.
    auto write = [&](const QString& relative, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(data.filePath(relative)).absolutePath());
        QFile file(data.filePath(relative));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    };
    // The Directories key names the one folder that holds icons. As a Scalable folder with sizes 8
    // to 512, it matches a request for, say, 16 or 48 pixels alike.
    write("icons/hicolor/index.theme", "[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps\n\n"
                                       "[scalable/apps]\nSize=48\nMinSize=8\nMaxSize=512\nType=Scalable\n");
    write("icons/hicolor/scalable/apps/editor.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='48'><rect x='4' y='4' width='40' "
          "height='40' rx='9' fill='#e0782a'/><rect x='14' y='14' width='20' height='4' fill='white'/>"
          "<rect x='14' y='22' width='20' height='4' fill='white'/><rect x='14' y='30' width='12' height='4' "
          "fill='white'/></svg>");
    write("icons/hicolor/scalable/apps/terminal.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='48'><rect x='4' y='4' width='40' "
          "height='40' rx='9' fill='#2f3a45'/><path d='M13 17l8 7-8 7' stroke='#7fe07f' stroke-width='4' "
          "fill='none'/></svg>");
    // The file name without .desktop is the application id used in the saved windows below, and
    // Icon=editor leads to editor.svg above.
    write("applications/org.example.Editor.desktop",
          "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\nIcon=editor\n");
    write("applications/org.example.Terminal.desktop",
          "[Desktop Entry]\nType=Application\nName=Terminal\nExec=terminal\nIcon=terminal\n");
    // This setting is shared by the process, so it is undone at the end of the test, while the
    // temporary directory still exists.
    themeicons::setDesktop(
        std::make_shared<LinuxInstalledApps>(LinuxInstalledApps::Locations{{data.path()}, {}, {}, "en"}),
        {data.path()});
    QList<WindowSnapshot> windows{
        saved("org.example.Editor", QRectF(0, 0, 800, 600), 0, {}, {files.filePath("plan.txt")}),
        saved("org.example.Terminal", QRectF(0, 0, 600, 400), 1),
        saved("org.gnome.Nautilus", QRectF(0, 0, 700, 500), 1, {}, {files.path()})};
    // The manager's first callback reads this list by reference, so it is declared before the
    // manager and outlives it.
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
        // The last argument runs each job at once on the calling thread, so only the icons are
        // left to wait for.
        SnapshotDialog dialog(
            SnapshotDialogMode::newSnapshot, std::nullopt,
            {"Writing", SpaceScreen::all, SpaceFocusMode::enable}, [&](SpaceScreen) { return windows; }, {},
            nullptr, [](std::function<void()> job) { job(); });
        dialog.show();
        drain();
        // The icons arrive from the icon worker.
        const auto icons = dialog.findChildren<QLabel*>("appIcon");
        // Guards the indexing below, which relies on the labels being in the order of the saved
        // windows.
        ASSERT_EQ(icons.size(), 3);
        // The third application has no entry here, so its picture serves as the placeholder. Once
        // the first two labels differ from it, their own icons have arrived; saving earlier could
        // picture placeholders.
        const QImage generic = icons[2]->pixmap().toImage();
        ASSERT_TRUE(vl::test::waitUntil([&] {
            return icons[0]->pixmap().toImage() != generic && icons[1]->pixmap().toImage() != generic;
        }));
        save(dialog, "space-snapshot-dialog", theme);

        SpaceSettingView page(manager);
        page.show();
        drain();
        save(page, "space-settings", theme);

        SpaceLoaderView loader;
        loader.show();
        save(loader, "space-loader", theme);
    });
    themeicons::setDesktop(nullptr, {});
}

// Long application and snapshot names, under a larger interface font: every line of text
// fits its label, shortened with "…" where the row is too narrow, and is never cut.
TEST_F(SpaceScreenshots, LongNamesEndInAnEllipsisInsteadOfBeingCut) {
    QTemporaryDir files;
    const QString deep = files.filePath("a folder with a rather long name/and another one inside it");
    QDir().mkpath(deep);
    QList<WindowSnapshot> windows{saved("org.example.Editor", QRectF(0, 0, 800, 600), 0, {}, {deep}),
                                  saved("org.example.Terminal", QRectF(0, 0, 600, 400), 1)};
    windows[0].appName = "An Office Word Processor With A Remarkably Long Application Name";
    windows[1].appName = "Terminal";
    SpaceTable work = twoScreenSnapshot(windows);
    work.name = "Writing the quarterly report with every figure and every chart in it";
    QList<SpaceTable> stored{work};
    SpaceManager manager({[&] { return stored; }, {}, {}, {}}, {});

    // Compares the width of each visible text label with the room inside it: a text 210 pixels
    // wide in a label 200 wide fails. Icon labels and empty ones are skipped.
    auto expectNothingCut = [](QWidget& window, const QString& name) {
        int shortened = 0;
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty() || !label->pixmap().isNull()) continue;
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                << name.toStdString() << ": " << label->text().toStdString();
            // Counts only shortened labels that also carry a tooltip. Requiring at least one keeps
            // the check from passing merely because every name happened to fit.
            if (label->text().contains(QChar(0x2026)) && !label->toolTip().isEmpty()) ++shortened;
        }
        EXPECT_GE(shortened, 1) << name.toStdString() << ": the long name is shortened and tipped";
    };
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPointSizeF(before.pointSizeF() * 1.6);
    // Set before any widget is built, so the layouts are computed with the larger font; a 10 point
    // font becomes 16. It is application-wide too, hence the reset at the end.
    QApplication::setFont(large);
    forEachTheme([&](const QString& theme) {
        SnapshotDialog dialog(
            SnapshotDialogMode::newSnapshot, std::nullopt,
            {work.name, SpaceScreen::all, SpaceFocusMode::enable}, [&](SpaceScreen) { return windows; }, {},
            nullptr, [](std::function<void()> job) { job(); });
        dialog.show();
        drain();
        save(dialog, "space-snapshot-dialog-long-names", theme);
        // Runs after show and save: hidden labels would be skipped, and save may still change the
        // widths.
        expectNothingCut(dialog, "dialog");

        SpaceSettingView page(manager);
        page.show();
        drain();
        save(page, "space-settings-long-names", theme);
        expectNothingCut(page, "settings");
    });
    QApplication::setFont(before);
}
