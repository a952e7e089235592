// Qt's own theme-icon lookups on the interface side (the style's standard icons, file dialogs'
// icons) hold the lock the icon worker holds around its lookups.
#include "Components/ThemeIconGuard.h"
#include "KitTestSupport.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>
#include <QTemporaryDir>

#include <atomic>
#include <functional>

namespace vl {
namespace {

std::atomic_int takes = 0;
void countTakes() {
    ++takes;
}

// Counts the lock's takings while it lives.
struct LockWatch {
    LockWatch() {
        takes = 0;
        themeicons::setQtIconLockWatcher(&countTakes);
    }
    ~LockWatch() { themeicons::setQtIconLockWatcher(nullptr); }
};

struct ThemeIconGuardTest : ::testing::Test {
    void SetUp() override { kit::guardStyleIcons(); }
    void TearDown() override { test::drain(); }
};

} // namespace

TEST_F(ThemeIconGuardTest, QtsThemeLookupsOnTheInterfaceSideHoldTheLock) {
    QTemporaryDir dir;
    QFile file(dir.filePath("notes.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Case {
        const char* what;
        std::function<void()> lookUp;
    };
    const Case cases[] = {
        {"the application style's icon", [] { QApplication::style()->standardIcon(QStyle::SP_DirIcon); }},
        {"the application style's pixmap",
         [] { QApplication::style()->standardPixmap(QStyle::SP_MessageBoxWarning); }},
        {"a widget with a style sheet of its own",
         [] {
             QWidget widget;
             widget.setStyleSheet("QWidget { color: #102030; }");
             ASSERT_NE(widget.style(), QApplication::style()); // Qt's style-sheet style, on ours
             widget.style()->standardIcon(QStyle::SP_FileIcon, nullptr, &widget);
         }},
        {"an application style sheet",
         [] {
             qApp->setStyleSheet("QLineEdit { color: #102030; }");
             QLineEdit edit;
             edit.setClearButtonEnabled(true); // the clear button's icon
             qApp->setStyleSheet(QString());
         }},
        {"a message box's icon",
         [] {
             QMessageBox box;
             box.setIcon(QMessageBox::Warning);
         }},
        {"a file dialog's folder icon",
         [] { kit::guardedFileIconProvider()->icon(QAbstractFileIconProvider::Folder); }},
        {"a file dialog's icon of a file",
         [&] { kit::guardedFileIconProvider()->icon(QFileInfo(file.fileName())); }},
    };
    for (const Case& row : cases) {
        LockWatch watch;
        row.lookUp();
        EXPECT_GE(takes.load(), 1) << row.what;
    }
}

TEST_F(ThemeIconGuardTest, TheGuardIsInstalledOnce) {
    QStyle* const style = QApplication::style();
    kit::guardStyleIcons();
    EXPECT_EQ(QApplication::style(), style);
}

// The dialog makes its folder model when told not to be native: it still gets the guarded provider.
TEST_F(ThemeIconGuardTest, FileDialogsWeMakeLookTheirIconsUpUnderTheLock) {
    std::unique_ptr<QFileDialog> dialog(kit::newFileDialog([](QFileDialog& made) {
        made.setOption(QFileDialog::DontUseNativeDialog);
        made.setDirectory(QDir::homePath());
    }));
    EXPECT_EQ(dialog->iconProvider(), kit::guardedFileIconProvider());
}

} // namespace vl
