// The panel's Add file… and Add folder… sheets take the path picked in Qt's own file dialog on the
// real desktop, driven by xdotool as its own program: the field shows it, Add comes on, and Add
// hands on that very path. Cancel leaves the sheet as it was.
#include "Launcher/Panels/EditingFixture.h"

#include "Launcher/Panels/FileFolderDialog.h"
#include "support/Display.h"
#include "support/FileChooserInput.h"

#include <QLineEdit>
#include <QMutex>
#include <QPushButton>

namespace vl::test {
namespace {

using Button = QDialogButtonBox::StandardButton;

// Supplies a temporary folder with one subfolder and one empty file, the two things the cases
// pick.
class AddFileFolderDesktop : public EditingFixture {
protected:
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        EditingFixture::SetUp();
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkdir("projects"));
        // Opening for writing is enough to create the file; it is closed when notes goes out of
        // scope.
        QFile notes(dir_.filePath("notes.txt"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir_;
};

TEST_F(AddFileFolderDesktop, WhatWasPickedIsWhatTheFieldShowsAndWhatIsAdded) {
    struct Case {
        const char* name;
        FileFolderDialogMode mode;
        // Works the open file dialog, either through a ready-made helper or a lambda that clicks
        // in it.
        ChooserPick pick;
        QString expected; // empty: cancelled
    };
    const QString notes = dir_.filePath("notes.txt");
    const QString projects = dir_.filePath("projects");
    const std::vector<Case> cases{
        {"file, a typed path and Return", FileFolderDialogMode::file, typedPath(notes), notes},
        {"file, a double click", FileFolderDialogMode::file,
         [&](QFileDialog* d) {
             // The dialog is moved to the temporary folder first, so that the row to click is
             // listed there.
             d->setDirectory(dir_.path());
             return clickRow(d, "notes.txt", 2);
         },
         notes},
        {"folder, a click and Choose", FileFolderDialogMode::folder,
         [&](QFileDialog* d) {
             d->setDirectory(dir_.path());
             // One click only selects the folder, so the Open button has to confirm it; the &&
             // skips that button if the row click failed.
             return clickRow(d, "projects") && clickButton(d, Button::Open);
         },
         projects},
        {"folder, a typed path and Return", FileFolderDialogMode::folder, typedPath(projects), projects},
        {"file, Cancel", FileFolderDialogMode::file, cancelled(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The callback and the last check both take this lock, so the list is not read while a
        // path is being added, whichever thread the callback runs on.
        QMutex lock;
        QStringList added;
        FileFolderDialog sheet(c.mode, [&](const QString& path) {
            const QMutexLocker locked(&lock);
            added << path;
        });
        sheet.show();
        // The clicks go to real screen positions, so the window has to be exposed before the first
        // one.
        ASSERT_TRUE(waitUntil([&] { return sheet.windowHandle() && sheet.windowHandle()->isExposed(); }));
        ASSERT_TRUE(pickThrough(sheet.chooseButton(), c.pick));
        // After a cancel there is nothing to add: the field stays empty, Add stays off, and the
        // case ends here.
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(sheet.pathField()->text().isEmpty());
            EXPECT_FALSE(sheet.addButton()->isEnabled());
            continue;
        }
        // Add coming on shows that the pick has reached the sheet; the field is read only after
        // that.
        ASSERT_TRUE(waitUntil([&] { return sheet.addButton()->isEnabled(); })) << "Add stayed off";
        EXPECT_EQ(sheet.pathField()->text(), c.expected);
        EXPECT_EQ(sheet.selectedPath(), c.expected);
        // Clicked on the screen at the button's own rectangle rather than triggered in code.
        ASSERT_TRUE(clickAt(onScreen(sheet.addButton(), sheet.addButton()->rect())));
        ASSERT_TRUE(waitUntil([&] { return sheet.result() == QDialog::Accepted; }));
        const QMutexLocker locked(&lock);
        // Compares the whole list, so a path handed on twice fails just as a missing one does.
        EXPECT_EQ(added, QStringList{c.expected});
    }
}

} // namespace
} // namespace vl::test
