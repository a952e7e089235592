// Draws each editing sheet and the panel menu, light and dark, into <build>/screenshots.
#include "EditingFixture.h"

#include "Components/ShortcutDialog.h"
#include "Launcher/Panels/AddEditDialog.h"
#include "Launcher/Panels/FileFolderDialog.h"
#include "Launcher/Panels/LinkShortcutDialog.h"
#include "Launcher/Panels/PanelMenu.h"
#include "Launcher/Panels/PanelWidthDialog.h"
#include "Launcher/Panels/WebDialog.h"
#include "support/Screenshots.h"

#include <QLineEdit>
#include <QMenu>

namespace vl::test {
namespace {

// Each test hands saveScreenshots a picture name and a factory that builds the widget to draw.
// Dialogs that need data take the fixture's model or store and the one panel added in SetUp, so
// these tests check that the pictures get saved, not what the dialogs do.
class EditingScreenshots : public EditingFixture {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        // The fetcher is static, shared by all WebDialog objects, so it is emptied here and again
        // in TearDown to keep one test's setting from reaching the next.
        WebDialog::setItemsFetcher({});
        panel = addPanel("Work");
        // Loaded after addPanel so that the model includes the new panel.
        loadModel();
    }
    void TearDown() override {
        WebDialog::setItemsFetcher({});
        EditingFixture::TearDown();
    }
    qint64 panel = 0;
};

TEST_F(EditingScreenshots, NameDialogInItsModes) {
    EXPECT_TRUE(saveScreenshots("launcher-name-dialog-add-panel", [] {
        return std::make_unique<AddEditDialog>(AddEditDialogMode::addMainPanel, QString(), nullptr);
    }));
    EXPECT_TRUE(saveScreenshots("launcher-name-dialog-rename", [] {
        // Qt label and button text takes a single & as a mnemonic marker, so this name makes a
        // swallowed ampersand visible in the picture.
        return std::make_unique<AddEditDialog>(AddEditDialogMode::editPanel, "Work & Play", nullptr);
    }));
}

TEST_F(EditingScreenshots, FileAndFolderDialogs) {
    EXPECT_TRUE(saveScreenshots("launcher-file-dialog", [] {
        return std::make_unique<FileFolderDialog>(FileFolderDialogMode::file, nullptr);
    }));
    const QString folder = makeFolder("Projects");
    EXPECT_TRUE(saveScreenshots("launcher-folder-dialog", [folder] {
        auto dialog = std::make_unique<FileFolderDialog>(FileFolderDialogMode::folder, nullptr);
        // Hands the dialog a finished pick directly, so no file chooser has to run.
        dialog->pickFinished({folder, std::nullopt});
        return dialog;
    }));
}

TEST_F(EditingScreenshots, WebLinkDialogAddAndEdit) {
    EXPECT_TRUE(saveScreenshots("launcher-web-dialog-add", [this] {
        auto dialog = std::make_unique<WebDialog>(*model, panel, std::nullopt);
        dialog->setWebList({{"Docs", "https://docs.test"}});
        return dialog;
    }));
    // Exists only in memory; passing it in place of std::nullopt is what opens the dialog for
    // editing.
    LinkData link;
    link.path = "https://example.test";
    link.name = "Example";
    link.linkType = LinkType::web;
    link.panelId = panel;
    link.useProxy = true;
    EXPECT_TRUE(saveScreenshots("launcher-web-dialog-edit",
                                [this, link] { return std::make_unique<WebDialog>(*model, panel, link); }));
}

TEST_F(EditingScreenshots, PanelWidthDialogAndShortcutSheet) {
    EXPECT_TRUE(saveScreenshots("launcher-panel-width-dialog", [this] {
        return std::make_unique<PanelWidthDialog>(*store, panel, "Work", std::nullopt);
    }));
    const QString folder = placeFolder("Music", panel, 1);
    // placeFolder writes through the store, so the model is loaded again before record() looks the
    // link up.
    loadModel();
    EXPECT_TRUE(saveScreenshots("launcher-link-shortcut-dialog", [this, folder] {
        ShortcutDialog* dialog = LinkShortcutDialog::open(*model, record(folder), nullptr);
        // The returned unique_ptr will own the dialog; deleting itself on close as well would free
        // it twice.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->hide();
        return std::unique_ptr<QWidget>(dialog);
    }));
}

TEST_F(EditingScreenshots, PanelMenu) {
    PanelTable table = store->mainPanels().value(0);
    EXPECT_TRUE(saveScreenshots("launcher-panel-menu", [table] {
        auto menu = std::make_unique<QMenu>();
        panelmenu::build(*menu, table, {});
        // The menu is never popped up, so it is sized to its entries by hand.
        menu->adjustSize();
        return std::unique_ptr<QWidget>(std::move(menu));
    }));
}

} // namespace
} // namespace vl::test
