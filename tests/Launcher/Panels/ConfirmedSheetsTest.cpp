// The launcher's name and hotkey sheets report what they confirm done only once the store has
// committed it: while the store's queue is busy the sheet stays up with its buttons off and the row
// is not there yet; then the sheet closes with the row written.
#include "PanelsFixture.h"

#include "Components/ShortcutDialog.h"
#include "Launcher/Panels/AddEditDialog.h"
#include "Launcher/Panels/LinkShortcutDialog.h"
#include "Launcher/Panels/PanelEditing.h"
#include "Store/LinkShortcut.h"
#include "Store/StoreTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace vl::test {
namespace {

constexpr quint16 kKeyK = 40;

// Gives each test one panel holding one folder link, with the link's record and the editing object
// that opens the panel sheets.
class ConfirmedSheets : public PanelsFixture {
protected:
    void SetUp() override {
        PanelsFixture::SetUp();
        panel = addPanel("Work");
        const QString path = makeFolder("Projects");
        model->addFolderLink(path, panel);
        // The record is copied only after the model gives the link a positive id, so the sheets
        // opened on the copy refer to a link that has one.
        ASSERT_TRUE(waitUntil([&] {
            settleAll();
            return model->link(path) && model->link(path)->id > 0;
        }));
        folder = record(path);
        editing = PanelEditing::install(*env);
    }

    // The name sheet shown now.
    static AddEditDialog* shownNameSheet() {
        // The calls that open these sheets hand none back here, so the sheet is looked up among
        // the top-level windows. The visibility check passes over one that is hidden but not yet
        // deleted.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* sheet = qobject_cast<AddEditDialog*>(widget); sheet && sheet->isVisible()) return sheet;
        return nullptr;
    }

    qint64 panel = 0;
    LinkData folder;
    PanelEditing* editing = nullptr;
};

TEST_F(ConfirmedSheets, NameSheetsCloseOnlyOnceTheStoreHasTheName) {
    LinkButton tile(*env, folder, LinkButton::Options::panelTile());
    // A copy taken before any case runs, so it keeps the panel's first name even after the rename
    // case.
    const PanelTable work = store->mainPanels().value(0);
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* typed;
        QByteArray storedCount; // 1 once the confirmed name is written
    };
    const Case cases[] = {
        {"custom name", [&] { tile.trigger(LinkMenuEntry::Action::customName); }, "Design",
         "SELECT COUNT(*) FROM links WHERE title = 'Design'"},
        {"rename", [&] { editing->openRenameDialog(nullptr, work); }, "Renamed",
         "SELECT COUNT(*) FROM panels WHERE name = 'Renamed'"},
        {"new sub-panel", [&] { editing->openAddSubPanelDialog(nullptr, work); }, "Sub",
         "SELECT COUNT(*) FROM panels WHERE name = 'Sub'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        // A QPointer turns null if the sheet is deleted on closing, which the wait below counts as
        // closed.
        QPointer<AddEditDialog> sheet = shownNameSheet();
        ASSERT_TRUE(sheet);
        sheet->field()->setText(c.typed);
        {
            // Held only to the end of this block: the checks inside see the unfinished state, and
            // leaving it lets the write go on.
            QueueHold hold(*store);
            sheet->confirm();
            // Several rounds of events give a sheet that closes too early the chance to do so
            // before the checks.
            for (int round = 0; round < 5; ++round)
                QCoreApplication::processEvents();
            EXPECT_TRUE(sheet && sheet->isVisible()) << "closed before the store had the name";
            EXPECT_FALSE(sheet->confirmButton()->isEnabled());
            EXPECT_FALSE(sheet->cancelButton()->isEnabled());
            EXPECT_EQ(storeFixture.raw().number(c.storedCount.constData()), 0);
        }
        // Either a deleted or a hidden sheet ends the wait.
        ASSERT_TRUE(waitUntil([&] {
            QCoreApplication::processEvents();
            return !sheet || !sheet->isVisible();
        }));
        // Counted right after the sheet is gone, with no settling between: the row has to be there
        // by then, not some time later.
        EXPECT_EQ(storeFixture.raw().number(c.storedCount.constData()), 1);
        // The cases share one store and panel, so leftover work is finished before the next sheet
        // opens.
        settleAll();
    }
}

// Same course as the name sheets, but the key is handed straight to the sheet's recording method,
// with no key press sent.
TEST_F(ConfirmedSheets, TheHotkeySheetClosesOnlyOnceTheStoreHasTheHotkey) {
    QPointer<ShortcutDialog> sheet = LinkShortcutDialog::open(*model, folder, nullptr);
    ASSERT_TRUE(sheet);
    sheet->shortcutRecorded(kKeyK, kControlFlag);
    settleAll();
    // Counts the whole table without a filter, so the 0 and 1 below rely on no other hotkey being
    // stored in this test.
    const char* stored = "SELECT COUNT(*) FROM link_shortcuts";
    {
        QueueHold hold(*store);
        sheet->save();
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
        EXPECT_TRUE(sheet && sheet->isVisible()) << "closed before the store had the hotkey";
        EXPECT_FALSE(sheet->confirmButton()->isEnabled());
        EXPECT_FALSE(sheet->cancelButton()->isEnabled());
        EXPECT_EQ(storeFixture.raw().number(stored), 0);
    }
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        return !sheet || !sheet->isVisible();
    }));
    // Exactly 1 also rules out a hotkey written twice.
    EXPECT_EQ(storeFixture.raw().number(stored), 1);
    settleAll();
}

} // namespace
} // namespace vl::test
