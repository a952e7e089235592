/*
 * Follows a web link from typed text to stored row: address rules and icon conversion are checked
 * as plain functions, then the sheet that adds and edits links is driven over a model and a store.
 * A sheet test fills the fields, saves, and reads the outcome from the sheet's result, the
 * recorded completions, the collected errors and the stored rows. Writes run on the store's queue,
 * so a test lets the queue and the posted events run before it expects a row. The suggestion
 * fetcher and the proxy sheet opener are static hooks, which the fixture clears after a test.
 */
#include "WebDialogFixture.h"

#include "Base/Localization.h"
#include "Components/LoadingAlert.h"
#include "Launcher/Data/BlockingWork.h"
#include "Launcher/Data/CappedImage.h"
#include "Launcher/Panels/IconFileReader.h"
#include "Launcher/Panels/WebDialog.h"
#include "Launcher/Panels/WebLinkAddress.h"

#include <QBuffer>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace vl::test {
namespace {

TEST(WebLinkAddress, TypedAddressesAreTrimmedGivenASchemeOnlyWhenMissingAndChecked) {
    struct Case {
        const char* typed;
        const char* address; // the stored address when accepted
        const char* error;   // the refusal's key, or empty
    };
    const Case cases[] = {
        {"example.com", "https://example.com", ""},
        {"  example.com/a b?q=1 \n", "https://example.com/a b?q=1", ""},
        {"HTTP://Example.com/Path", "HTTP://Example.com/Path", ""},
        {"hTTps://x.test", "hTTps://x.test", ""},
        {"localhost:8080/admin", "https://localhost:8080/admin", ""},
        {"ftp://files.example.com", "", "launcher.add.web.error.scheme"},
        {"javascript:alert(1)", "", "launcher.add.web.error.scheme"},
        {"file:///etc/passwd", "", "launcher.add.web.error.scheme"},
        {"https://", "", "launcher.add.web.error.no_host"},
        {"http:///path", "", "launcher.add.web.error.no_host"},
        {"https://exa mple.com", "", "launcher.add.web.error.invalid"},
        {" \t\n", "", "launcher.add.web.error.empty"},
    };
    for (const Case& c : cases) {
        const auto result = weblinkaddress::normalize(QString::fromUtf8(c.typed));
        if (*c.error) {
            ASSERT_TRUE(result.error.has_value()) << c.typed;
            EXPECT_EQ(*result.error, QString::fromUtf8(c.error)) << c.typed;
        } else {
            EXPECT_FALSE(result.error.has_value())
                << c.typed << " " << result.error.value_or("").toStdString();
            EXPECT_EQ(result.address, QString::fromUtf8(c.address)) << c.typed;
        }
    }
}

TEST(WebLinkAddress, TheSameAddressIgnoresCaseOnlyInSchemeAndHost) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // User name, path and query are compared with their case, scheme and host without it; https
    // and http remain different addresses.
    const Case cases[] = {
        {"https://example.com/Path", "HTTPS://Example.COM/Path", true},
        {"https://example.com:8080/a", "https://EXAMPLE.com:8080/a", true},
        {"https://example.com/Path", "https://example.com/path", false}, // the path keeps its case
        {"https://example.com/?q=A", "https://example.com/?q=a", false},
        {"https://Me@example.com/", "https://Me@EXAMPLE.com/", true},
        {"https://Me@example.com/", "https://me@example.com/", false},
        {"https://example.com", "http://example.com", false},
        {"https://example.com#Top", "https://EXAMPLE.com#Top", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(weblinkaddress::sameAddress(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.same)
            << c.a << " / " << c.b;
}

TEST(IconFile, PicturesAreStoredAsSmallPngAndOtherFilesRefused) {
    QImage big(1000, 500, QImage::Format_ARGB32);
    big.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(big.save(&buffer, "JPG"));
    const auto png = iconfile::iconPngFrom(jpeg);
    ASSERT_TRUE(png.has_value());
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(*png, "PNG"));
    // The longer side is brought to 256 and the shape kept: 1000 x 500 scaled by 0.256 is 256 x
    // 128. The source was a JPEG, yet the result loads as PNG.
    EXPECT_EQ(stored.size(), QSize(256, 128));
    EXPECT_FALSE(iconfile::iconPngFrom("not a picture at all").has_value());
    EXPECT_FALSE(iconfile::iconPngFrom({}).has_value());
    EXPECT_FALSE(iconfile::readIconFile("/nonexistent/icon.png").has_value());
}

class WebDialogSave : public WebDialogFixture {};

TEST_F(WebDialogSave, AnAddressWithoutSchemeIsAddedWithHttps) {
    auto d = dialog();
    EXPECT_FALSE(d->confirmButton()->isEnabled());
    save(*d, "  Example \n", " example.com ");
    const auto link = model->link("https://example.com");
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->title, "Example");
    EXPECT_EQ(link->panelId, panel);
    EXPECT_EQ(completions, QStringList{"saved https://example.com"});
    EXPECT_EQ(storedLinks(panel), QStringList{"https://example.com@1"});
}

TEST_F(WebDialogSave, RefusedAddressesKeepTheDialogOpenAndChangeNothing) {
    for (const char* typed : {"ftp://files.example.com", "https://", "mailto:me@example.com"}) {
        auto d = dialog();
        d->titleField()->setText("T");
        d->urlField()->setText(typed);
        // Calls the sheet directly: the fixture's save() waits for a completion, and an address
        // refused for its form reports an error but no completion.
        d->save();
        clock->advance(1);
        settleAll();
        EXPECT_EQ(d->result(), 0) << typed; // not accepted: still open
    }
    EXPECT_EQ(errors.size(), 3);
    EXPECT_TRUE(storedLinks(panel).isEmpty());
    // A blank title after trimming does nothing at all.
    auto d = dialog();
    d->titleField()->setText("   ");
    d->urlField()->setText("example.com");
    // Three blanks are enough to enable Confirm, so save() itself has to stop at the trimmed
    // title. It does so silently: the errors stay at 3 and no completion is reported.
    EXPECT_TRUE(d->confirmButton()->isEnabled());
    d->save();
    clock->advance(1);
    settleAll();
    EXPECT_EQ(errors.size(), 3);
    EXPECT_TRUE(completions.isEmpty());
}

TEST_F(WebDialogSave, AnAddressAnotherLinkHasIsRefusedWhenAddingAndWhenEditing) {
    save(*dialog(), "First", "https://first.test");
    save(*dialog(), "Second", "https://second.test");
    completions.clear();
    const LinkData before = record("https://first.test");

    auto adding = dialog();
    adding->titleField()->setText("Again");
    adding->urlField()->setText("first.test");
    adding->save();
    EXPECT_EQ(adding->result(), 0);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("First"));

    // The host is the same whatever its case.
    auto shouting = dialog();
    shouting->titleField()->setText("Loud");
    shouting->urlField()->setText("HTTPS://FIRST.test");
    shouting->save();
    EXPECT_EQ(shouting->result(), 0);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_FALSE(model->link("HTTPS://FIRST.test").has_value());

    // An edit is refused as well when the new address belongs to a link other than the edited one;
    // both links stay as they were.
    auto editing = dialog(record("https://second.test"));
    editing->urlField()->setText("https://first.test");
    editing->save();
    settleAll();
    // Unlike a malformed address, a taken one reports a completion. It carries the address with
    // its scheme added and its case kept.
    EXPECT_EQ(completions, (QStringList{"refused https://first.test", "refused HTTPS://FIRST.test",
                                        "refused https://first.test"}));
    EXPECT_EQ(record("https://first.test").title, before.title);
    EXPECT_TRUE(model->link("https://second.test").has_value());
    EXPECT_EQ(storedLinks(panel).size(), 2);
}

TEST_F(WebDialogSave, EditingKeepsTheAddressOrMovesTheLink) {
    save(*dialog(), "Site", "https://site.test");
    auto edit = dialog(record("https://site.test"));
    EXPECT_EQ(edit->titleField()->text(), "Site");
    EXPECT_TRUE(edit->iconTile() != nullptr);
    // The link's own address does not count as taken, so a save that changes just the title goes
    // through.
    save(*edit, "Renamed", "https://site.test");
    EXPECT_EQ(record("https://site.test").title, "Renamed");

    auto move = dialog(record("https://site.test"));
    save(*move, "Renamed", "new.test/x");
    EXPECT_FALSE(model->link("https://site.test").has_value());
    EXPECT_TRUE(model->link("https://new.test/x").has_value());
    EXPECT_EQ(storedLinks(panel), QStringList{"https://new.test/x@1"});
    EXPECT_EQ(completions.last(), "saved https://new.test/x");
}

// The store refuses the edit (here a trigger, as a full disk or a read-only file would): the
// caller hears "refused", and the link keeps its stored address and title.
TEST_F(WebDialogSave, AnEditTheStoreRefusesIsReportedAsRefused) {
    // The link is stored before the trigger exists; from then on an update of a row in links
    // fails, which the edit runs into.
    save(*dialog(), "Site", "https://site.test");
    ASSERT_TRUE(storeFixture.raw().exec("CREATE TRIGGER refuse BEFORE UPDATE ON links "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    auto sheet = dialog(record("https://site.test"));
    save(*sheet, "Moved", "https://moved.test");
    EXPECT_EQ(completions.last(), "refused https://moved.test");
    EXPECT_EQ(sheet->result(), 0) << "a sheet whose edit was not stored closed as if saved";
    // Confirm is off while a write is pending, so a refusal has to turn it on again for another
    // try.
    EXPECT_TRUE(sheet->confirmButton()->isEnabled());
    EXPECT_EQ(record("https://site.test").title, "Site");
    EXPECT_FALSE(model->link("https://moved.test").has_value());
}

// Confirm reports the link saved only once the store has committed it: while the store's queue
// is held the sheet stays open with Confirm and Cancel off; then it closes, the row there.
TEST_F(WebDialogSave, TheSheetClosesOnlyOnceTheStoreHasCommittedWhatItConfirms) {
    save(*dialog(), "Site", "https://site.test");
    struct Case {
        const char* name;
        bool editing;
        const char* address;
        const char* stored; // the row the store holds once the sheet closed
    };
    for (const Case& c : {Case{"add", false, "https://added.test", "https://added.test"},
                          Case{"edit", true, "https://edited.test", "https://edited.test"}}) {
        SCOPED_TRACE(c.name);
        auto sheet = c.editing ? dialog(record("https://site.test")) : dialog();
        sheet->titleField()->setText("Title");
        sheet->urlField()->setText(c.address);
        {
            // The hold lasts to the end of this block, so the write asked for by save() cannot
            // finish inside it. The five rounds of events give a sheet that closes too early the
            // chance to do so and be noticed.
            QueueHold hold(*store);
            sheet->save();
            for (int round = 0; round < 5; ++round)
                QCoreApplication::processEvents();
            EXPECT_EQ(sheet->result(), 0) << "closed before the store had it";
            EXPECT_FALSE(sheet->confirmButton()->isEnabled());
            EXPECT_FALSE(sheet->cancelButton()->isEnabled());
        }
        ASSERT_TRUE(waitUntil([&] {
            QCoreApplication::processEvents();
            return sheet->result() == QDialog::Accepted;
        }));
        // Counts the row with SQL as soon as the sheet is accepted and before settleAll():
        // settling first would let a late write land and hide a sheet that closed too soon.
        EXPECT_EQ(
            storeFixture.raw().number(
                ("SELECT COUNT(*) FROM links WHERE path = '" + QString(c.stored) + "'").toUtf8().constData()),
            1);
        settleAll();
    }
}

TEST_F(WebDialogSave, SuggestionsProxyButtonAndMenuBarSwitch) {
    WebDialog::setItemsFetcher([](std::function<void(const WebItemsResult&)> done) {
        WebItemsResult result;
        result.items = {{"Docs & Notes", "https://docs.test"}};
        done(result);
    });
    auto d = dialog();
    d->show();
    settleAll();
    ASSERT_EQ(d->webList().size(), 1);
    EXPECT_FALSE(d->suggestionsButton()->isHidden());
    d->chooseSuggestion(d->webList().first());
    EXPECT_EQ(d->urlField()->text(), "https://docs.test");
    // The proxy button is off on a sheet for a new link. Since click() does nothing on a disabled
    // button, the count of 1 at the end also shows that it is on for the stored link's sheet.
    EXPECT_FALSE(d->proxyButton()->isEnabled());
    EXPECT_TRUE(model->isDialogShowing());
    d->close();
    EXPECT_FALSE(model->isDialogShowing());

    save(*dialog(), "Site", "https://site.test");
    int proxySheets = 0;
    WebDialog::setProxySheetOpener([&](QWidget*) { ++proxySheets; });
    // Built directly because the fixture's dialog() does not pass the fourth argument. The sheet
    // is not shown, so isHidden() is asked: it reports a row hidden explicitly, whereas
    // isVisible() would be false for its other rows too.
    WebDialog fromBrowser(*model, panel, record("https://site.test"), true);
    EXPECT_TRUE(fromBrowser.menuBarRow()->isHidden());
    fromBrowser.proxyButton()->click();
    EXPECT_EQ(proxySheets, 1);
}

TEST_F(WebDialogSave, AChosenIconFileIsReadOnAWorkerAndAHugeOrBrokenOneRefused) {
    save(*dialog(), "Site", "https://icon.test");
    auto edit = dialog(record("https://icon.test"));
    auto write = [&](const QString& name, QSize size) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::darkYellow);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    };
    struct Case {
        const char* name;
        QString path;
        bool taken;
    };
    // The order matters: the first row sets the icon that the two refused ones must leave alone.
    // The wide picture is one pixel over the limit in width and one pixel high, so its side, not
    // its number of pixels, is what gets it refused.
    const Case cases[] = {
        {"a picture", write("icon.png", {512, 512}), true},
        {"16,385 px wide", write("wide.png", {cappedimage::kMaxSide + 1, 1}), false},
        {"not a picture", makeFile("icon.txt", "text"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        const auto before = edit->iconData();
        // The count of blocking work on the main thread must not move while the file is taken in,
        // so it is noted before the call and compared after the callback.
        const int onMainBefore = blockingwork::countOnMainThread();
        bool done = false;
        edit->iconFileChosen(c.path, [&] { done = true; });
        EXPECT_FALSE(done) << "read on a worker, not here";
        ASSERT_TRUE(waitUntil([&] { return done; }));
        EXPECT_EQ(blockingwork::countOnMainThread(), onMainBefore);
        if (c.taken) {
            ASSERT_TRUE(edit->iconData().has_value());
            QImage stored;
            ASSERT_TRUE(stored.loadFromData(*edit->iconData(), "PNG"));
            EXPECT_EQ(stored.size(), QSize(256, 256));
            EXPECT_TRUE(errors.isEmpty());
        } else {
            EXPECT_EQ(edit->iconData(), before) << "the icon there was stays";
            EXPECT_EQ(errors, QStringList{localized("launcher.add.web.icon_not_image")});
        }
    }
}

} // namespace
} // namespace vl::test
