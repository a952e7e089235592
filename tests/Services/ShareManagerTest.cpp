/*
 * Checks the shared web document from its raw JSON up to what the user sees. The first tests hand
 * bytes straight to the ShareManager parsers; the fixture tests go through shareApp(),
 * fetchWebItems() or presentShareResult(), with a local HTTP server in the place of the maker's
 * site. Alert and toast presenters are replaced by ones that append to lists, so an outcome is
 * read as an alert message, a toast or the clipboard's text. Fetches answer later, so those tests
 * wait before they look.
 */
#include "Services/ShareManager.h"
#include "Base/Localization.h"
#include "Services/AppPrompts.h"
#include "Services/AppSettings.h"
#include "Services/LanguageManager.h"
#include "support/AppTestSupport.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <optional>

using namespace vl;

namespace {

// A bad entry is dropped by itself and the rest of the list keeps its order: of seven entries here
// only the first and the last survive.
TEST(ShareDocument, WebItemsKeepOnlyStringPairsWithWebAddresses) {
    const WebItemsResult result = ShareManager::parseWebItems(R"json({
        "Web": [
            {"Title": "First", "Url": "https://one.example"},
            {"Title": 42, "Url": "https://number.example"},
            {"Title": "No url"},
            {"Title": "Script", "Url": "javascript:alert(1)"},
            {"Title": "Local", "Url": "file:///etc/passwd"},
            "not an object",
            {"Title": "Second", "Url": "http://two.example/path"}
        ],
        "Other": true
    })json");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.items,
              (QList<WebItem>{{"First", "https://one.example"}, {"Second", "http://two.example/path"}}));
}

TEST(ShareDocument, MissingWebListIsAnEmptySuccessAndBrokenJsonAnError) {
    // The list is absent, then a string instead of an array, then the root is not an object. All
    // three are valid JSON and count as "no items"; only text that does not parse is an error.
    for (const QByteArray& doc :
         {QByteArray(R"({"SharePrompt": {}})"), QByteArray(R"({"Web": "x"})"), QByteArray("[1, 2]")}) {
        const WebItemsResult result = ShareManager::parseWebItems(doc);
        EXPECT_TRUE(result.ok()) << doc.constData();
        EXPECT_TRUE(result.items.isEmpty());
    }
    const WebItemsResult broken = ShareManager::parseWebItems("{\"Web\": [");
    EXPECT_FALSE(broken.ok());
    EXPECT_TRUE(broken.parseError.has_value());
}

TEST(ShareDocument, SharePromptMustBeAnObjectOfStrings) {
    auto prompt = [](const QByteArray& doc) {
        return ShareManager::parseSharePrompt(QJsonDocument::fromJson(doc));
    };
    EXPECT_EQ(prompt(R"({"SharePrompt": {"en": "Try it", "de": "Probier es"}})"),
              (QMap<QString, QString>{{"en", "Try it"}, {"de", "Probier es"}}));
    // Unlike the web list, one value that is not a string empties the whole prompt: "en" is lost
    // because "de" is 3.
    EXPECT_TRUE(prompt(R"({"SharePrompt": {"en": "Try it", "de": 3}})").isEmpty());
    EXPECT_TRUE(prompt(R"({"SharePrompt": ["en"]})").isEmpty());
    EXPECT_TRUE(prompt(R"({})").isEmpty());
}

class ShareAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppPrompts::setOkAlertPresenter([this](const OkAlertRequest& r) { alerts.append(r); });
        AppPrompts::setToastPresenter([this](const QString& text) { toasts.append(text); });
        // The clipboard belongs to the whole process, so text copied by an earlier test would
        // otherwise still be there when a test expects it empty.
        QGuiApplication::clipboard()->clear();
    }
    // The presenters capture this fixture, so they must be gone before it is destroyed.
    void TearDown() override { AppPrompts::resetPresenters(); }

    void share() {
        // Alerts and toasts are counted together and compared with the count before the call, so
        // the helper works for either outcome and for a second share in the same test.
        const int before = int(alerts.size() + toasts.size());
        ShareManager::shareApp();
        ASSERT_TRUE(test::waitUntil([&] { return alerts.size() + toasts.size() > before; }));
    }
    QString lastAlertMessage() const { return alerts.isEmpty() ? QString() : alerts.back().message; }
    void present(const FetchResult& result) { ShareManager::presentShareResult(result); }

    test::ScopedSettings settings;
    LocalHttpServer server;
    QList<OkAlertRequest> alerts;
    QStringList toasts;
};

TEST_F(ShareAppTest, SharePromptInTheCurrentLanguageGoesToTheClipboardOnce) {
    // The base ends in a slash on purpose: the server is still asked for
    // /vantaloop/vantaloop.json.
    test::ScopedMakerAddresses site(server.base() + "/");
    const QString current = LanguageManager::shared().currentLanguage();
    // %1 becomes the current language's code, so the test holds in whichever language it runs;
    // "xx" is there to show that another language's text is not taken.
    server.answer("/vantaloop/vantaloop.json",
                  {200, QString(R"({"SharePrompt": {"%1": "mine", "xx": "other"}})").arg(current).toUtf8()});
    share();
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.front(), localized("vantaloop.share.copied"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "mine");

    share(); // within 24 hours: served from the cache
    // The second share() has already waited for its own toast or alert, so a count of 1 means it
    // was answered without a new request.
    EXPECT_EQ(server.requests("/vantaloop/vantaloop.json"), 1);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(ShareAppTest, EachFailureShowsItsAlert) {
    const QString title = localized("vantaloop.share.error.title");

    present({{}, FetchFailure{FetchFailure::Kind::networkError, {}, false}});
    // With no detail to show, %1 is filled with nothing and the space left at the end is trimmed;
    // the next line makes sure the placeholder itself never reaches the user.
    EXPECT_EQ(lastAlertMessage(), localized("vantaloop.share.error.fetch_failed").arg(QString()).trimmed());
    EXPECT_FALSE(lastAlertMessage().contains("%1"));

    present({{}, FetchFailure{FetchFailure::Kind::transport, "The request timed out.", true}});
    EXPECT_EQ(lastAlertMessage(),
              localized("vantaloop.share.error.fetch_failed").arg("The request timed out."));

    present({{}, FetchFailure{FetchFailure::Kind::invalidURL, {}, false}});
    EXPECT_EQ(lastAlertMessage(), localized("vantaloop.share.error.invalid_url"));

    present({"{broken", std::nullopt});
    // Only the text before %1 is compared, because what follows is the parser's own wording for
    // the error.
    EXPECT_TRUE(
        lastAlertMessage().startsWith(localized("vantaloop.share.error.parse_failed").section("%1", 0, 0)));

    // An empty prompt, a prompt spoilt by a number and no prompt at all end in the same "no
    // content" alert, since the parser returns an empty map for each.
    for (const char* doc : {R"({"SharePrompt": {}})", R"({"SharePrompt": {"en": "x", "de": 1}})", R"({})"}) {
        present({doc, std::nullopt});
        EXPECT_EQ(lastAlertMessage(), localized("vantaloop.share.error.no_content")) << doc;
    }
    // A failed share is harmless to the running app: none of the collected alerts may ask for a
    // restart or a quit.
    for (const OkAlertRequest& alert : alerts) {
        EXPECT_EQ(alert.title, title);
        EXPECT_FALSE(alert.restart);
        EXPECT_FALSE(alert.terminate);
    }
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

// Without a site both entry points still answer: share() with an alert, fetchWebItems() with a
// failure passed to its callback, so a caller waiting for the result is not left hanging.
TEST_F(ShareAppTest, UnsetSiteFetchesNothing) {
    share();
    EXPECT_EQ(lastAlertMessage(), localized("vantaloop.share.error.invalid_url"));
    EXPECT_TRUE(ShareManager::documentUrl().isEmpty());

    // Empty until the callback has run, which tells "not answered yet" from an answer that holds
    // no items.
    std::optional<WebItemsResult> items;
    ShareManager::fetchWebItems([&](const WebItemsResult& r) { items = r; });
    ASSERT_TRUE(test::waitUntil([&] { return items.has_value(); }));
    ASSERT_TRUE(items->fetchFailure.has_value());
    EXPECT_EQ(items->fetchFailure->cacheNetError(), CacheNetError::invalidURL);
}

// The server is given no answer for the document's path, and the alert is the same as for a
// network error without detail.
TEST_F(ShareAppTest, NotFoundDocumentShowsTheUnformattedFetchText) {
    test::ScopedMakerAddresses site(server.base());
    share();
    EXPECT_EQ(lastAlertMessage(), localized("vantaloop.share.error.fetch_failed").arg(QString()).trimmed());
}

TEST_F(ShareAppTest, FetchWebItemsFromTheSite) {
    test::ScopedMakerAddresses site(server.base());
    server.answer("/vantaloop/vantaloop.json",
                  {200, R"({"Web": [{"Title": "A", "Url": "https://a.example"}]})"});
    std::optional<WebItemsResult> items;
    ShareManager::fetchWebItems([&](const WebItemsResult& r) { items = r; });
    ASSERT_TRUE(test::waitUntil([&] { return items.has_value(); }));
    ASSERT_TRUE(items->ok());
    EXPECT_EQ(items->items, (QList<WebItem>{{"A", "https://a.example"}}));
}

} // namespace
