// The snapshot sheet's "Files…" and "Folder…" (New and Edit Snapshot) take what was picked in Qt's own file
// dialog on the real desktop, driven by xdotool as its own program: the window's row shows it and Confirm
// saves it. Cancel leaves the window's files as they were.
#include "Base/Localization.h"
#include "Input/Display/X11TestDesktop.h"
#include "Space/SnapshotDialog.h"
#include "Space/SpaceWidgets.h"
#include "Space/WindowSnapshotRow.h"
#include "support/AppTestSupport.h" // readable lists of paths in failures
#include "support/Display.h"
#include "support/FileChooserInput.h"
#include "support/Screenshots.h"
#include "support/WindowManagerSync.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace vl;
using namespace vl::test;

namespace {

const QString kAppName = QStringLiteral("Editor");

class SnapshotPathsDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        x_ = x11::XConnection::open();
        ASSERT_NE(x_, nullptr);
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkdir("projects"));
        for (const char* name : {"notes.txt", "plan.txt"}) {
            QFile file(dir_.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    // The sheet over one window that reopens with plan.txt: a stored snapshot opened for editing,
    // or a new one whose capture lists that window.
    std::unique_ptr<SnapshotDialog> openSheet(SnapshotDialogMode mode) {
        WindowSnapshot window;
        window.bundleIdentifier = "org.example.Editor";
        window.appName = kAppName;
        window.relativeFrame = QRectF(0, 0, 100, 100);
        window.projectPaths = {dir_.filePath("plan.txt")};
        std::optional<SpaceTable> stored;
        if (mode == SnapshotDialogMode::update) {
            stored.emplace();
            stored->id = 1;
            stored->name = "Work";
            stored->windows = {window};
        }
        saved_.reset();
        auto dialog = std::make_unique<SnapshotDialog>(
            mode, stored, SnapshotDialog::Values{"Work", SpaceScreen::all, SpaceFocusMode::keep},
            [window](SpaceScreen) { return QList<WindowSnapshot>{window}; },
            [this](const SnapshotDialog::Values&, const QList<WindowSnapshot>& windows) {
                saved_ = windows;
            });
        dialog->show();
        EXPECT_TRUE(waitUntil([&] { return dialog->isActiveWindow() && !dialog->isLoading(); }))
            << "the sheet did not get the keyboard and its window list";
        EXPECT_TRUE(windowManagerCaughtUp(*x_, 5000));
        return dialog;
    }

    // The row's button that reads `text` (the row is built again when its files change).
    static QToolButton* rowButton(const SnapshotDialog& dialog, const QString& text) {
        for (auto* row : dialog.findChildren<WindowSnapshotRow*>())
            for (auto* button : row->findChildren<QToolButton*>())
                if (button->text() == text) return button;
        return nullptr;
    }

    // The paths the window's row shows under the application's name.
    static QStringList shownPaths(const SnapshotDialog& dialog) {
        QStringList shown;
        for (auto* row : dialog.findChildren<WindowSnapshotRow*>())
            for (auto* child : row->findChildren<QLabel*>()) // ElidedLabel has no meta-object of its own
                if (auto* label = dynamic_cast<SpaceWidgets::ElidedLabel*>(child);
                    label && label->fullText() != kAppName)
                    shown << label->fullText();
        return shown;
    }

    QTemporaryDir dir_;
    std::unique_ptr<x11::XConnection> x_;
    std::optional<QList<WindowSnapshot>> saved_;
};

} // namespace

TEST_F(SnapshotPathsDesktop, WhatWasPickedShowsInTheWindowsRowAndIsSaved) {
    struct Case {
        const char* name;
        SnapshotDialogMode mode;
        const char* button;
        ChooserPick pick;
        QStringList expected; // the window's files after the pick
        const char* picture = nullptr;
    };
    const QString plan = dir_.filePath("plan.txt");
    const QString notes = dir_.filePath("notes.txt");
    const QString projects = dir_.filePath("projects");
    const auto edit = SnapshotDialogMode::update;
    const std::vector<Case> cases{
        {"Edit, Files…, a typed path and Return",
         edit,
         "space.dialog.add_files",
         typedPath(notes),
         {plan, notes},
         "space-snapshot-picked-files"},
        {"Edit, Folder…, a typed path and Return",
         edit,
         "space.dialog.add_folder",
         typedPath(projects),
         {plan, projects},
         "space-snapshot-picked-folder"},
        {"Edit, Files…, Cancel", edit, "space.dialog.add_files", cancelled(), {plan}},
        {"Edit, Folder…, Cancel", edit, "space.dialog.add_folder", cancelled(), {plan}},
        {"New, Files…, a typed path and Return",
         SnapshotDialogMode::newSnapshot,
         "space.dialog.add_files",
         typedPath(notes),
         {plan, notes},
         "space-snapshot-new-picked-files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dialog = openSheet(c.mode);
        ASSERT_TRUE(pickThrough(rowButton(*dialog, localized(c.button)), c.pick));
        EXPECT_TRUE(waitUntil([&] { return shownPaths(*dialog) == c.expected; }))
            << "the row shows " << shownPaths(*dialog).join(", ").toStdString();
        if (c.picture) {
            saveDesktopScreenshots(c.picture, {dialog.get()});
        }
        ASSERT_TRUE(clickAt(onScreen(dialog->confirmButton(), dialog->confirmButton()->rect())));
        ASSERT_TRUE(waitUntil([&] { return saved_.has_value(); })) << "Confirm saved nothing";
        ASSERT_EQ(saved_->size(), 1);
        EXPECT_EQ(saved_->first().projectPaths, c.expected);
    }
}
