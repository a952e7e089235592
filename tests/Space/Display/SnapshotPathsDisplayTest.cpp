// The snapshot sheet's "Files…" and "Folder…" take what was picked in Qt's own file dialog on the
// real desktop, driven by xdotool as its own program: the window's row shows it and Confirm
// saves it. Cancel leaves the window's files as they were.
#include "Base/Localization.h"
#include "Input/Display/X11TestDesktop.h"
#include "Space/SnapshotDialog.h"
#include "Space/SpaceWidgets.h"
#include "Space/WindowSnapshotRow.h"
#include "support/AppTestSupport.h"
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

    // The stored snapshot opened for editing: one window that reopens with plan.txt.
    std::unique_ptr<SnapshotDialog> openEditing() {
        WindowSnapshot window;
        window.bundleIdentifier = "org.example.Editor";
        window.appName = kAppName;
        window.relativeFrame = QRectF(0, 0, 100, 100);
        window.projectPaths = {dir_.filePath("plan.txt")};
        SpaceTable stored;
        stored.id = 1;
        stored.name = "Work";
        stored.windows = {window};
        saved_.reset();
        auto dialog = std::make_unique<SnapshotDialog>(
            SnapshotDialogMode::update, stored,
            SnapshotDialog::Values{"Work", SpaceScreen::all, SpaceFocusMode::keep},
            [](SpaceScreen) { return QList<WindowSnapshot>{}; },
            [this](const SnapshotDialog::Values&, const QList<WindowSnapshot>& windows) {
                saved_ = windows;
            });
        dialog->show();
        EXPECT_TRUE(waitUntil([&] { return dialog->isActiveWindow(); }))
            << "the sheet did not get the keyboard";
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
        const char* button;
        ChooserPick pick;
        QStringList expected; // the window's files after the pick
        const char* picture = nullptr;
    };
    const QString plan = dir_.filePath("plan.txt");
    const QString notes = dir_.filePath("notes.txt");
    const QString projects = dir_.filePath("projects");
    const std::vector<Case> cases{
        {"Files…, a typed path and Return",
         "space.dialog.add_files",
         typedPath(notes),
         {plan, notes},
         "space-snapshot-picked-files"},
        {"Folder…, a typed path and Return",
         "space.dialog.add_folder",
         typedPath(projects),
         {plan, projects},
         "space-snapshot-picked-folder"},
        {"Files…, Cancel", "space.dialog.add_files", cancelled(), {plan}},
        {"Folder…, Cancel", "space.dialog.add_folder", cancelled(), {plan}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dialog = openEditing();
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
