/*
 * Tests what the update dialog shows and does for each situation of the update manager. Two tests
 * call plain functions with values; the others drive a real UpdateManager against the local server
 * of a ServedRelease, then build an UpdateDialogView on it and look up its labels and buttons by
 * object name. The order matters: a check or a reported failure has to bring the manager into the
 * wanted state before the view is read. The release is declared before the manager, and the
 * manager before the view, so they are destroyed in the opposite order and the hooks never outlive
 * what they capture.
 */
#include "Updater/UpdateDialogView.h"

#include "Base/Localization.h"
#include "Base/SettingsStore.h"
#include "Components/CommonButton.h"
#include "Services/LanguageManager.h"
#include "UpdateFlowSupport.h"
#include "support/AppTestSupport.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

using namespace vl;

namespace {

// Returns null when the view has no such button, which the tests use to prove that a button is
// absent.
CommonButton* button(QWidget& view, const char* name) {
    return view.findChild<CommonButton*>(name);
}

QLabel* labelNamed(QWidget& view, const char* name) {
    return view.findChild<QLabel*>(name);
}

} // namespace

TEST(UpdateDialog, ContentFollowsStateAndLastCheck) {
    using S = UpdateManager::State;
    using C = UpdateDialogContent;
    // The three outcomes of a check: an error text without an update, neither of the two, and an
    // update whose manifest is left empty because only its presence counts here.
    const UpdateCheckResult failed{false, std::nullopt, QString("boom")};
    const UpdateCheckResult upToDate{};
    const UpdateCheckResult found{true, update::UpdateManifest{}, std::nullopt};
    struct Case {
        S state;
        std::optional<UpdateCheckResult> result;
        C content;
        bool restartPending = false; // a version installed with "restart later"
    };
    // A running check comes before everything, even a found update. Otherwise the last result
    // decides more than the state: error with a found update still gives the update, while error
    // with a failed check gives the error. A pending restart replaces only the up-to-date content;
    // a found update or a failed check keeps its own.
    const Case cases[] = {
        {S::checking, found, C::checking},
        {S::idle, std::nullopt, C::none},
        {S::error, failed, C::error},
        {S::downloading, failed, C::error},
        {S::idle, found, C::update},
        {S::installing, found, C::update},
        {S::error, found, C::update},
        {S::idle, upToDate, C::upToDate},
        {S::error, upToDate, C::upToDate},
        // Never "up to date" with the old version's number while a new one waits.
        {S::idle, upToDate, C::restartPending, true},
        {S::idle, found, C::update, true},
        {S::error, failed, C::error, true},
    };
    // The state's number is printed on failure, to help find the row.
    for (const Case& c : cases)
        EXPECT_EQ(updateDialogContent(c.state, c.result, c.restartPending), c.content) << int(c.state);
}

// A build without an update site (or key) says so plainly, once: no "failed" title and no
// "Try Again", which could never succeed. A check that failed on the way still offers it.
TEST(UpdateDialog, ABuildThatCannotCheckOffersNoRetry) {
    test::ScopedSettings settings;
    test::ServedRelease release;
    struct Case {
        const char* name;
        std::function<void(UpdateManager::Environment&)> change;
        const char* title;
        bool retry;
    };
    const Case cases[] = {
        {"noSite", [](UpdateManager::Environment& e) { e.site = [] { return QString(); }; },
         "vantaloop.update.dialog.unavailable.title", false},
        {"noKey", [](UpdateManager::Environment& e) { e.publicKey.clear(); },
         "vantaloop.update.dialog.unavailable.title", false},
        {"siteDown", [](UpdateManager::Environment&) {}, "vantaloop.update.dialog.error.title", true},
    };
    // The same 404 is set up for every row, so the rows differ only in what they change in the
    // environment.
    release.server.answer("/vantaloop/update.json", {404, "gone"});
    for (const Case& c : cases) {
        UpdateManager::Environment e = release.environment();
        c.change(e);
        UpdateManager manager(e);
        manager.checkForUpdates(true);
        // A view built while the check still runs would have the checking content, so each row
        // waits for the check to end first.
        ASSERT_TRUE(test::waitUntil([&] { return manager.state() != UpdateManager::State::checking; }));
        UpdateDialogView view(manager);
        ASSERT_EQ(view.content(), UpdateDialogContent::error) << c.name;
        ASSERT_NE(labelNamed(view, "title"), nullptr) << c.name;
        EXPECT_EQ(labelNamed(view, "title")->text(), localized(c.title)) << c.name;
        // The button has to be absent, not merely disabled, where no retry is offered.
        EXPECT_EQ(button(view, "retryButton") != nullptr, c.retry) << c.name;
    }
}

// A new version that did not start is a failed update, headed as such, not a failed check.
TEST(UpdateDialog, AVersionThatDidNotStartIsHeadedAsAFailedUpdate) {
    test::ScopedSettings settings;
    test::ServedRelease release;
    UpdateManager manager(release.environment());
    // No check has run in this test, so the error content comes from this report alone.
    manager.reportRolledBack("2.0");
    UpdateDialogView view(manager);
    ASSERT_EQ(view.content(), UpdateDialogContent::error);
    ASSERT_NE(labelNamed(view, "title"), nullptr);
    EXPECT_EQ(labelNamed(view, "title")->text(), localized("vantaloop.update.dialog.update_failed.title"));
    EXPECT_TRUE(test::saveScreenshots("update-dialog-new-version-failed",
                                      [&] { return std::make_unique<UpdateDialogView>(manager); }));
}

TEST(UpdateDialog, ProgressIsCutToWholePercent) {
    const QString prefix = localized("vantaloop.update.dialog.download_progress") + ": ";
    // Rounding would turn 0.459 into 46% and 0.999 into 100%; cutting gives 45% and 99%, so 100%
    // appears only once the download is complete.
    EXPECT_EQ(downloadProgressText(0.459), prefix + "45%");
    EXPECT_EQ(downloadProgressText(0.999), prefix + "99%");
    EXPECT_EQ(downloadProgressText(1.0), prefix + "100%");
}

TEST(UpdateDialog, SkipStoresTheVersionAndClosesTheWindow) {
    test::ScopedSettings settings;
    test::ServedRelease release;
    release.serve("2.0");
    UpdateManager manager(release.environment());
    // The skip button belongs to the offer of a release, so the test stops here if the check found
    // none.
    ASSERT_TRUE(test::ServedRelease::checked(manager));
    QWidget window;
    // The window is the view's parent and deletes it, so the view needs no delete of its own. The
    // window is declared after the manager and therefore goes first, taking the view with it.
    auto* view = new UpdateDialogView(manager, &window);
    window.show();
    ASSERT_EQ(view->content(), UpdateDialogContent::update);
    button(*view, "skipButton")->click();
    // The window may close in a later turn of the event loop, so its visibility is waited for
    // rather than read once.
    EXPECT_TRUE(test::waitUntil([&] { return !window.isVisible(); }));
    EXPECT_EQ(SettingsStore::shared().stringValue(UpdateManager::skipVersionKey), "2.0");
}

TEST(UpdateDialog, ButtonsWaitWhileDownloadingAndFailuresAreShown) {
    test::ScopedSettings settings;
    test::ServedRelease release;
    release.serve();
    release.server.answer("/app.tar.xz", {200, {}, true}); // never answers
    UpdateManager manager(release.environment());
    ASSERT_TRUE(test::ServedRelease::checked(manager));
    UpdateDialogView view(manager);
    // The view counts as shown and gets laid out, but no window appears on the screen. Without
    // show(), isVisible() on the progress bar below would be false whatever the dialog did.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    QApplication::processEvents();
    // The new content is shown and laid out in the same turn as the change.
    manager.downloadUpdate(*manager.updateAvailable());
    auto* bar = view.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    // The progress bar adds to the height the content needs; a view that kept its earlier size
    // could cut it off.
    EXPECT_GE(view.height(), view.sizeHint().height());
    EXPECT_FALSE(button(view, "installButton")->isEnabled());
    EXPECT_FALSE(button(view, "skipButton")->isEnabled());
    EXPECT_EQ(button(view, "installButton")->text(), localized("vantaloop.update.dialog.downloading"));

    // The failure is reported by hand while the download is still unanswered. The offer has to
    // come back with the given text and with a button that can be pressed again.
    manager.installFinished("install went wrong");
    ASSERT_NE(labelNamed(view, "failureText"), nullptr);
    EXPECT_EQ(labelNamed(view, "failureText")->text(), "install went wrong");
    EXPECT_TRUE(button(view, "installButton")->isEnabled());
}

TEST(UpdateDialog, NotesFollowTheLanguageAndHideWhenEmpty) {
    test::ScopedSettings settings;
    test::ServedRelease release;
    // The notes are exchanged in the parsed manifest and the result is turned into bytes again
    // before serveManifest() signs them, so the signature fits the changed text.
    QJsonObject object = QJsonDocument::fromJson(release.manifest("2.0", release.archive, 5000)).object();
    object.insert("notes", QJsonObject{{"en", "English notes"}, {"de", "Deutsche Notizen"}});
    release.serveManifest(QJsonDocument(object).toJson());
    UpdateManager manager(release.environment());
    ASSERT_TRUE(test::ServedRelease::checked(manager));
    UpdateDialogView view(manager);
    ASSERT_NE(labelNamed(view, "releaseNotes"), nullptr);
    // The expected text is chosen by the language manager itself, so the test does not depend on
    // which language is active.
    EXPECT_EQ(
        labelNamed(view, "releaseNotes")->text(),
        LanguageManager::shared().pickLocalizedText({{"en", "English notes"}, {"de", "Deutsche Notizen"}}));

    test::ServedRelease bare;
    QJsonObject noNotes = QJsonDocument::fromJson(bare.manifest("2.0", bare.archive, 5000)).object();
    noNotes.insert("notes", QJsonObject{{"en", ""}});
    bare.serveManifest(QJsonDocument(noNotes).toJson());
    UpdateManager other(bare.environment());
    ASSERT_TRUE(test::ServedRelease::checked(other));
    UpdateDialogView plain(other);
    // The label is not created under this name at all, so no blank area is left for it.
    EXPECT_EQ(labelNamed(plain, "releaseNotes"), nullptr);
}

TEST(UpdateDialog, Screenshots) {
    test::ScopedSettings settings;
    test::ServedRelease release;
    release.serve();
    UpdateManager manager(release.environment());
    // The factory builds new views from the manager as it stands at that moment. The manager
    // therefore has to be brought into the wanted state, and stay there, before each call.
    auto shoot = [&](const char* name) {
        EXPECT_TRUE(test::saveScreenshots(name, [&] { return std::make_unique<UpdateDialogView>(manager); }))
            << name;
    };

    // A manifest that never comes keeps the check running while both pictures are taken.
    release.server.answer("/vantaloop/update.json", {200, {}, true});
    manager.checkForUpdates(false);
    shoot("update-dialog-checking");
    release.serve();
    // The served files are good again; it is the missing site address that makes this check fail.
    // environment() gives access to the manager's own settings, so the change holds for the next
    // check.
    manager.environment().site = [] { return QString(); };
    manager.checkForUpdates(false);
    ASSERT_TRUE(test::waitUntil([&] { return manager.state() == UpdateManager::State::error; }));
    shoot("update-dialog-error");

    manager.environment().site = [&] { return release.server.base(); };
    // The app now claims the version that is served, 2.0, so the check finds nothing newer and
    // ends idle.
    manager.environment().appVersion = "2.0";
    manager.checkForUpdates(false);
    ASSERT_TRUE(test::waitUntil([&] { return manager.state() == UpdateManager::State::idle; }));
    shoot("update-dialog-up-to-date");

    // A second release with its own server and manager offers 2.1 to an app of version 1.5,
    // leaving the first manager's changed settings out of it.
    test::ServedRelease newer;
    newer.serve("2.1");
    UpdateManager offering(newer.environment());
    ASSERT_TRUE(test::ServedRelease::checked(offering));
    auto shootOffer = [&](const char* name) {
        EXPECT_TRUE(test::saveScreenshots(name, [&] { return std::make_unique<UpdateDialogView>(offering); }))
            << name;
    };
    shootOffer("update-dialog-update");
    // An install failure can be reported right after the check; no download is needed to picture
    // it.
    offering.installFinished(localized("vantaloop.update.error.archive_hash_mismatch"));
    shootOffer("update-dialog-failed");
    // The archive request stays unanswered, which holds the manager in the downloading state while
    // the pictures are taken.
    newer.server.answer("/app.tar.xz", {200, {}, true});
    offering.downloadUpdate(*offering.updateAvailable());
    shootOffer("update-dialog-downloading");

    newer.server.answer("/app.tar.xz", {200, newer.archive});
    test::ServedRelease installing;
    installing.serve("2.2");
    UpdateManager installer(installing.environment());
    ASSERT_TRUE(test::ServedRelease::checked(installer));
    installer.downloadUpdate(*installer.updateAvailable());
    // The install hook only notes the archive's path, so the manager stays in the installing state
    // until installFinished() is called.
    ASSERT_TRUE(test::waitUntil([&] { return !installing.installed.isEmpty(); }));
    EXPECT_TRUE(test::saveScreenshots("update-dialog-installing",
                                      [&] { return std::make_unique<UpdateDialogView>(installer); }));
    // "Restart later": the installed version waits, and the dialog offers the restart.
    installer.installFinished({}, {"/opt/app/versions/2.2/bin/vantaloop", "2.2"});
    EXPECT_TRUE(test::saveScreenshots("update-dialog-restart-pending",
                                      [&] { return std::make_unique<UpdateDialogView>(installer); }));

    // A check that failed on the way offers to try again.
    installing.server.answer("/vantaloop/update.json", {404, "gone"});
    // A new manager on the same server starts without the finished install, so the 404 leads to
    // the plain failed check.
    UpdateManager failing(installing.environment());
    failing.checkForUpdates(false);
    ASSERT_TRUE(test::waitUntil([&] { return failing.state() == UpdateManager::State::error; }));
    EXPECT_TRUE(test::saveScreenshots("update-dialog-check-failed",
                                      [&] { return std::make_unique<UpdateDialogView>(failing); }));
}
