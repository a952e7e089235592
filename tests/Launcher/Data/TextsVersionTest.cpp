/*
 * Watches the number the model gives as its texts version while links, applications and pictures
 * change. The main test first builds a model with two panels, two folder links, a picture file and
 * two applications, and waits until the file's and the applications' pictures are loaded. It then
 * runs a table of steps in order on that one model, reading the version before and after each, so
 * a step starts from what the steps above it left. A second test compares the versions of two
 * models over the same store.
 */
#include "LauncherDataFixture.h"

#include <functional>

using namespace vl;
using namespace vl::test;

namespace {

class TextsVersion : public LauncherDataFixture {
protected:
    QString app(const QString& id, const QString& name) {
        return writeEntry(id, "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=a\n");
    }

    // Starts a rescan and keeps settling until its completion callback has run, then settles once
    // more, so that work still queued at that point doesn't spill into the next version read.
    void scan(const QStringList& paths) {
        bool done = false;
        model->updateAppsList(paths, [&] { done = true; });
        ASSERT_TRUE(waitUntil([&] {
            settleAll();
            return done;
        }));
        settleAll();
    }

    bool allIconsLoaded(const QStringList& paths) const {
        for (const QString& path : paths)
            if (!model->link(path) || model->link(path)->icon.isNull()) return false;
        return true;
    }
};

} // namespace

// The search view keeps its index while the model's texts version holds: every change of what
// search matches and scopes by must move it, and the bursts that arrive while the user types
// (pictures, scan flags, a rescan that finds the same applications) must not. A rescan that
// renames an application is in AppsListMerge's tests.
TEST_F(TextsVersion, MovesWithEveryTextChangeAndNotWithPicturesOrFlags) {
    const qint64 work = addPanel("Work");
    const qint64 other = addPanel("Other");
    const QString folder = makeFolder("Reports");
    const QString spare = makeFolder("Spare");
    model->addFolderLink(folder, work);
    model->addFolderLink(spare, work);
    settleAll();
    loadModel();
    const QString picture = dir.filePath("files/picture.png");
    writeImage(picture, {20, 20}, Qt::red);
    model->addFileLink(picture, work);
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return !model->iconForPath(picture).isNull();
    }));
    const QString editor = app("editor", "Editor");
    const QString viewer = app("viewer", "Viewer");
    scan({editor, viewer});
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return allIconsLoaded({editor, viewer});
    }));

    struct Step {
        const char* what;
        std::function<void()> apply;
        bool movesTexts;
    };
    // The order matters: the icon batch reloads the pictures that the step before it dropped, and
    // the last rescan loses the "player" found by the one above it as well as "viewer".
    const std::vector<Step> steps{
        {"a rescan that finds the same applications",
         [&] {
             scan({editor, viewer});
         },
         false},
        {"the scan flags",
         [&] {
             // Each flag is set to both values, so at least one call of each pair is a real change
             // whatever the flag held before.
             model->setUpdateAppsListCompleted(false);
             model->setUpdateAppsListCompleted(true);
             model->setIconCacheInvalidated(true);
             model->setIconCacheInvalidated(false);
         },
         false},
        {"the apps list's pictures dropped",
         [&] {
             model->clearIconCache();
             settleAll();
         },
         false},
        {"an icon batch",
         [&] {
             model->setIconLoadingCancelled(false);
             model->loadIcons({editor, viewer});
             ASSERT_TRUE(waitUntil([&] {
                 settleAll();
                 return allIconsLoaded({editor, viewer});
             }));
         },
         false},
        {"a file's picture built again after the file changed",
         [&] {
             writeImage(picture, {20, 20}, Qt::green);
             // The time is moved 60 seconds ahead so that it differs from the first write's even
             // when both writes fall within the same timestamp.
             QFile(picture).setFileTime(QDateTime::currentDateTime().addSecs(60),
                                        QFileDevice::FileModificationTime);
             model->lookAgainAtTargets();
             ASSERT_TRUE(waitUntil([&] {
                 settleAll();
                 // The old red picture isn't null either, so the wait looks at a pixel to know
                 // that the new one has arrived.
                 return QColor(model->iconForPath(picture).pixel(5, 5)) == QColor(Qt::green);
             }));
         },
         false},
        {"a link's title",
         [&] {
             model->updateLinkTitle(folder, QString("Quarterly"));
             settleAll();
         },
         true},
        {"a link moved to another panel",
         [&] {
             model->moveLink(folder, other, 0, true);
             settleAll();
         },
         true},
        {"a link removed",
         [&] {
             model->removeLink(spare);
             settleAll();
         },
         true},
        {"a link added",
         [&] {
             model->addFolderLink(makeFolder("Added"), work);
             settleAll();
         },
         true},
        {"a rescan with a new application",
         [&] {
             scan({editor, viewer, app("player", "Player")});
         },
         true},
        {"a rescan that no longer finds an application", [&] { scan({editor}); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const quint64 before = model->textsVersion();
        step.apply();
        EXPECT_EQ(model->textsVersion() != before, step.movesTexts);
    }
    // Confirms that the move really took place and still holds after the later rescans.
    EXPECT_EQ(record(folder).panelId, other);
}

// Both models are built over the same store, yet a version kept from one must not look current
// when held against the other.
TEST_F(TextsVersion, NoTwoModelsShareAValue) {
    DataManager second(*store, *launch);
    EXPECT_NE(second.textsVersion(), model->textsVersion());
}
