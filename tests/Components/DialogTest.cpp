/*
 * Opens the file and application dialogs and finishes them from code, to check what reaches the
 * callback. Each dialog test starts a chooser with a callback, finds the panel among the
 * application's top-level widgets, then accepts, rejects or closes it. Answers are read only after
 * test::drain(), because they need not arrive inside the call that ends the panel. The fixture
 * replaces the list of installed applications with two fixed entries, so the application chooser
 * does not depend on the machine. The last two tests open no dialog and check the provider and the
 * name filters directly.
 */
#include "Components/Dialog.h"
#include "Components/WindowLevel.h"
#include "KitTestSupport.h"
#include "Platform/InstalledApps.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QListWidget>
#include <QTemporaryDir>

namespace vl {
namespace {

// Returns the first visible dialog, so a test must have only one open at a time. The visibility
// check passes over dialogs that are closed but not yet deleted.
QDialog* openPanel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The two entries lie in different folders, which lets the test of the given folder tell
        // them apart.
        Dialog::setApplicationProvider([] {
            return std::vector<Dialog::InstalledApplication>{
                {"Editor", "/usr/share/applications/editor.desktop", {}},
                {"Mail", "/home/u/.local/share/applications/mail.desktop", {}},
            };
        });
    }
    void TearDown() override {
        Dialog::setApplicationProvider({});
        test::drain();
    }
};

TEST_F(DialogTest, CancellingAnswersOnceWithNothing) {
    int calls = 0;
    Dialog::chooseFile({"png"}, WindowLevel::popUpMenu, [&](std::optional<QUrl> url) {
        ++calls;
        EXPECT_FALSE(url);
    });
    QDialog* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(WindowLevel::of(panel), WindowLevel::popUpMenu);
    EXPECT_EQ(panel->windowModality(), Qt::NonModal);
    panel->reject();
    test::drain();
    EXPECT_EQ(calls, 1);

    // Starts with an entry, so finding the list empty later proves that the callback assigned it.
    QList<QUrl> chosen{QUrl("file:///x")};
    Dialog::chooseFilesOrFolders(WindowLevel::popUpMenu, [&](QList<QUrl> urls) {
        ++calls;
        chosen = urls;
    });
    // Ends the panel by closing its window instead of rejecting it. This too must answer once,
    // with an empty list.
    openPanel()->close();
    test::drain();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(DialogTest, ApplicationChooserAnswersTheDesktopFile) {
    std::optional<QUrl> answer;
    int calls = 0;
    Dialog::chooseApplication(std::nullopt, WindowLevel::popUpMenu, [&](std::optional<QUrl> url) {
        ++calls;
        answer = url;
    });
    QDialog* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    auto* list = panel->findChild<QListWidget*>();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    // Rows follow the provider's order here, so row 1 is Mail and its desktop file is the expected
    // answer.
    list->setCurrentRow(1);
    panel->accept();
    test::drain();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(answer, QUrl::fromLocalFile("/home/u/.local/share/applications/mail.desktop"));
}

TEST_F(DialogTest, ApplicationChooserOpensInTheGivenFolder) {
    Dialog::chooseApplication(QString("/usr/share/applications"), WindowLevel::popUpMenu,
                              [](std::optional<QUrl>) {});
    QDialog* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    auto* list = panel->findChild<QListWidget*>();
    // Only Editor's desktop file lies in /usr/share/applications. Mail's is under the home folder
    // and must be left out.
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Editor");
    panel->reject();
}

TEST_F(DialogTest, FilesAndFoldersComeBackTogether) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    QFile file(dir.filePath("notes.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QList<QUrl> chosen;
    int calls = 0;
    Dialog::chooseFilesOrFolders(WindowLevel::popUpMenu, [&](QList<QUrl> urls) {
        ++calls;
        chosen = urls;
    });
    auto* panel = qobject_cast<QFileDialog*>(openPanel());
    ASSERT_NE(panel, nullptr);
    panel->setDirectory(dir.path());
    // Qt's own file dialog gives its list of files this object name. Finding it also shows that
    // the dialog is made of Qt widgets.
    auto* list = panel->findChild<QListView*>("listView");
    ASSERT_NE(list, nullptr);
    QElapsedTimer waited;
    waited.start();
    // The file system model reads the folder in the background and adds rows as events are
    // handled. The loop stops after five seconds, and the check after it then reports the missing
    // rows.
    while (list->model()->rowCount(list->rootIndex()) < 2 && waited.elapsed() < 5000)
        QCoreApplication::processEvents();
    ASSERT_EQ(list->model()->rowCount(list->rootIndex()), 2);
    list->selectAll();
    // accept is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(panel, "accept");
    test::drain();
    EXPECT_EQ(calls, 1);
    QStringList paths;
    for (const QUrl& url : chosen)
        paths << url.toLocalFile();
    // The order of the selected files is not part of what is checked, so the paths are sorted
    // before comparing.
    paths.sort();
    EXPECT_EQ(paths, QStringList({dir.filePath("folder"), dir.filePath("notes.txt")}));
}

// Lists terminal before Editor, so the test below, which expects Editor first, can pass only if
// the provider sorts by name.
class FixedApps final : public InstalledApps {
public:
    QList<InstalledApp> applications() const override {
        return {{"term", "terminal", "/apps/term.desktop", "", {}},
                {"ed", "Editor", "/apps/ed.desktop", "", {}}};
    }
    std::optional<InstalledApp> defaultApplication(const QString&) const override { return std::nullopt; }
};

TEST(DialogProvider, ListsInstalledAppsByName) {
    const auto list = Dialog::providerFor(std::make_shared<FixedApps>())();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Editor");
    EXPECT_EQ(list[1].desktopFilePath, "/apps/term.desktop");
    // Without a source of applications there is still a provider that can be called, and it gives
    // an empty list.
    EXPECT_TRUE(Dialog::providerFor(nullptr)().empty());
}

TEST(DialogFilters, TypesBecomeNamePatterns) {
    // An ending may come with or without its dot. Both go into a single filter string, so the
    // dialog shows the two types together.
    EXPECT_EQ(Dialog::nameFilters({"png", ".jpg"}), QStringList({"*.png *.jpg"}));
    const QStringList fromMime = Dialog::nameFilters({"image/png"});
    ASSERT_EQ(fromMime.size(), 1);
    // A MIME type may stand for several endings, so only the presence of *.png is checked.
    EXPECT_TRUE(fromMime.first().contains("*.png"));
    EXPECT_TRUE(Dialog::nameFilters({}).isEmpty());
}

} // namespace
} // namespace vl
