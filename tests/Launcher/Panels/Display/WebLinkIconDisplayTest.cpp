// A web link's sheet takes the icon file picked in Qt's own file dialog on the real desktop,
// driven by xdotool as its own program, after a click on its icon: the sheet shows that picture
// and Confirm stores it for the link. Cancel leaves the link's icon as it was.
#include "Launcher/Panels/WebDialogFixture.h"

#include "Launcher/Panels/IconFileReader.h"
#include "support/Display.h"
#include "support/FileChooserInput.h"
#include "support/Screenshots.h"

namespace vl::test {
namespace {

class WebLinkIconDesktop : public WebDialogFixture {
protected:
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        WebDialogFixture::SetUp();
    }

    // The sheet that edits a web link stored without an icon.
    std::unique_ptr<WebDialog> openEditing(const QString& address) {
        store->insertWebLink(address, panel, 1, "Site", false, false);
        loadModel();
        auto sheet = dialog(record(address));
        sheet->show();
        EXPECT_TRUE(waitUntil([&] { return sheet->isActiveWindow(); })) << "the sheet did not show";
        return sheet;
    }
};

TEST_F(WebLinkIconDesktop, ThePickedIconIsWhatTheSheetShowsAndStoresForTheLink) {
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
        const QString address = QStringLiteral("https://site%1.test").arg(&c - cases.data());
        const auto sheet = openEditing(address);
        ASSERT_NE(sheet->iconTile(), nullptr);
        ASSERT_TRUE(pickThrough(sheet->iconTile(), c.pick));
        if (c.held) {
            ASSERT_TRUE(waitUntil([&] { return sheet->iconData().has_value(); })) << "the sheet took no icon";
            saveDesktopScreenshots("web-link-icon-picked", {sheet.get()});
        }
        EXPECT_EQ(sheet->iconData(), c.held);
        // Confirm stores what the sheet holds.
        completions.clear();
        ASSERT_TRUE(clickAt(onScreen(sheet->confirmButton(), sheet->confirmButton()->rect())));
        ASSERT_TRUE(waitUntil([&] { return sheet->result() == QDialog::Accepted; }))
            << "Confirm did not close it";
        EXPECT_FALSE(completions.isEmpty()) << "the sheet closed before the store had the link";
        model->waitForWorkers();
        settleAll();
        EXPECT_EQ(completions, QStringList{"saved " + address});
        EXPECT_EQ(record(address).iconData, c.held);
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    }
}

} // namespace
} // namespace vl::test
