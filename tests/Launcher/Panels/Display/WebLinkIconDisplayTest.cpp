// A web link's sheet takes the icon file picked in Qt's own file dialog on the real desktop,
// driven by xdotool as its own program, after a click on its icon: the sheet holds that picture
// for the link. Cancel leaves the link's icon as it was.
#include "Launcher/Panels/EditingFixture.h"

#include "Launcher/Panels/IconFileReader.h"
#include "Launcher/Panels/WebDialog.h"
#include "support/Display.h"
#include "support/FileChooserInput.h"
#include "support/Screenshots.h"

namespace vl::test {
namespace {

class WebLinkIconDesktop : public EditingFixture {
protected:
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        EditingFixture::SetUp();
        WebDialog::setItemsFetcher({});
        panel = addPanel("Web");
        loadModel();
    }
    void TearDown() override {
        WebDialog::setItemsFetcher({});
        EditingFixture::TearDown();
    }

    // The sheet that edits a web link without an icon of its own.
    std::unique_ptr<WebDialog> openEditing() {
        LinkData link;
        link.path = "https://site.test";
        link.name = "Site";
        link.panelId = panel;
        link.linkType = LinkType::web;
        auto sheet = std::make_unique<WebDialog>(*model, panel, link);
        sheet->show();
        EXPECT_TRUE(waitUntil([&] { return sheet->isActiveWindow(); })) << "the sheet did not show";
        return sheet;
    }

    qint64 panel = 0;
};

TEST_F(WebLinkIconDesktop, ThePickedIconIsWhatTheSheetHoldsForTheLink) {
    QImage square(64, 64, QImage::Format_ARGB32);
    square.fill(Qt::darkYellow);
    const QString icon = dir.filePath("icon.png");
    ASSERT_TRUE(square.save(icon, "PNG"));
    const auto expected = iconfile::readIconFile(icon);
    ASSERT_TRUE(expected.has_value());
    struct Case {
        const char* name;
        ChooserPick pick;
        std::optional<QByteArray> held; // the sheet's icon for the link afterwards
    };
    const std::vector<Case> cases{
        {"a typed path and Return", typedPath(icon), expected->png},
        {"Cancel", cancelled(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        const auto sheet = openEditing();
        ASSERT_NE(sheet->iconTile(), nullptr);
        ASSERT_TRUE(pickThrough(sheet->iconTile(), c.pick));
        if (c.held) {
            ASSERT_TRUE(waitUntil([&] { return sheet->iconData().has_value(); })) << "the sheet took no icon";
            EXPECT_TRUE(saveDesktopScreenshots("web-link-icon-picked", {sheet.get()}));
        }
        EXPECT_EQ(sheet->iconData(), c.held);
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    }
}

} // namespace
} // namespace vl::test
