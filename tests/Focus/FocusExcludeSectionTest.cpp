// The exclusion list on the settings page: adding installed applications and switching entries
// off and on, straight through the store.
#include "Focus/FocusExcludeSection.h"
#include "FocusTestSupport.h"

#include <QFile>
#include <QLabel>
#include <QScrollArea>

using namespace vl;
using namespace vl::test;

namespace {

// Drives the exclusion section without showing a file dialog: the fixture writes desktop entries
// into its own directory and hands their paths to the section as if they had been chosen. Results
// are read back from the shared FocusManager as plain strings, so one list comparison checks
// titles, order and on/off state together. The queue is drained between a change and the checks on
// it. Widget checks then confirm that the section's buttons and scroll area match that list.
class FocusExcludeSectionTest : public FocusFixture {
protected:
    QString desktopFile(const QString& id, const QString& name) {
        const QString path = dir.filePath(id + ".desktop");
        QFile file(path);
        // WriteOnly truncates, so a second call with the same id replaces the entry: "Notes"
        // becomes "Notes 2" at the same path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\n").arg(name).toUtf8());
        // The QFile closes as it leaves scope here, which flushes the entry to disk before the
        // caller uses the path.
        return path;
    }
    QStringList rows() const {
        QStringList out;
        for (const auto& app : FocusManager::shared().excludedApps())
            out << app.title + (app.enabled ? "" : " (off)");
        return out;
    }
};

} // namespace

TEST_F(FocusExcludeSectionTest, AddingEnablesOneRowPerApplicationAndTogglingKeepsIt) {
    FocusExcludeSection section(Qt::red, 12);
    section.addChosenApplication(desktopFile("org.example.Notes", "Notes"));
    section.addChosenApplication(desktopFile("org.example.Paint", "Paint"));
    drainQueue();
    EXPECT_EQ(rows(), (QStringList{"Notes", "Paint"}));

    section.toggle(FocusManager::shared().excludedApps()[0]);
    drainQueue();
    EXPECT_EQ(rows(), (QStringList{"Notes (off)", "Paint"}));
    // Switched off, the application stays listed but no longer counts as excluded.
    EXPECT_FALSE(FocusManager::shared().isExcluded(QString("org.example.notes")));
    const auto buttons = section.rowButtons();
    // Must stop the test on failure, because the next line indexes the list and casts without a
    // check.
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_FALSE(static_cast<ExcludeToggleButton*>(buttons[0])->showsMinus());

    // Choosing a listed application again enables its row in place, under the chosen title.
    section.addChosenApplication(desktopFile("org.example.Notes", "Notes 2"));
    drainQueue();
    EXPECT_EQ(rows(), (QStringList{"Notes 2", "Paint"}));
    section.toggle(FocusManager::shared().excludedApps()[1]);
    drainQueue();
    EXPECT_EQ(rows(), (QStringList{"Notes 2", "Paint (off)"}));
    section.toggle(FocusManager::shared().excludedApps()[1]);
    drainQueue();
    EXPECT_EQ(rows(), (QStringList{"Notes 2", "Paint"}));
}

TEST_F(FocusExcludeSectionTest, CancelledOrUnusableChoicesChangeNothing) {
    FocusExcludeSection section(Qt::red, 12);
    section.addChosenApplication(std::nullopt);
    section.addChosenApplication(dir.filePath("missing.desktop"));
    QFile other(dir.filePath("notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // Leaves an empty file that exists, unlike missing.desktop, but is no desktop entry.
    other.close();
    section.addChosenApplication(other.fileName());
    drainQueue();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(section.findChildren<QLabel*>().isEmpty()); // the empty-list text
    EXPECT_EQ(section.scrollArea(), nullptr);
}

TEST_F(FocusExcludeSectionTest, FiveEntriesOrMoreScroll) {
    FocusExcludeSection section(Qt::red, 12);
    for (int i = 0; i < 4; ++i)
        section.addChosenApplication(
            desktopFile(QString("org.example.App%1").arg(i), QString("App %1").arg(i)));
    drainQueue();
    // Four rows, App 0 to App 3, are the largest list shown without a scroll area; the fifth
    // creates it.
    EXPECT_EQ(section.scrollArea(), nullptr);
    EXPECT_EQ(section.rowButtons().size(), 4);
    section.addChosenApplication(desktopFile("org.example.App4", "App 4"));
    drainQueue();
    ASSERT_NE(section.scrollArea(), nullptr);
    EXPECT_EQ(section.scrollArea()->height(), 140);
    EXPECT_EQ(section.rowButtons().size(), 5);
}
