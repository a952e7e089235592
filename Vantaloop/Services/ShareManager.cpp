/*
 * Fetches the maker's JSON document through the cache and uses it in two ways. fetchWebItems()
 * hands the parsed site list, or the failure, to its caller; shareApp() passes the fetch to
 * presentShareResult(), which picks the text for the current language and copies it. Both take the
 * same address and cache time from fetchDocument(). The parsing functions keep no state and can be
 * called without a fetch.
 */
#include "Services/ShareManager.h"

#include "Base/Localization.h"
#include "Services/AppPrompts.h"
#include "Services/AppSettings.h"
#include "Services/LanguageManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vl {

namespace {

// With no site configured the address is empty, which the cache reports as an invalid URL
// without fetching anything.
void fetchDocument(CacheNet::Completion completion) {
    CacheNet::shared().fetch(ShareManager::documentUrl(), false, ShareManager::cacheHours,
                             std::move(completion));
}

void showShareError(const QString& message) {
    AppPrompts::showOkAlert({localized("vantaloop.share.error.title"), message});
}

// Transport failures leave the switch and fill the placeholder with their description. A network
// error fills it with nothing, and trimming removes a space left at the end.
QString fetchErrorMessage(const FetchFailure& failure) {
    switch (failure.kind) {
    case FetchFailure::Kind::networkError:
        // The text carries a placeholder for the transfer's description; none here.
        return localized("vantaloop.share.error.fetch_failed").arg(QString()).trimmed();
    case FetchFailure::Kind::invalidURL:
        return localized("vantaloop.share.error.invalid_url");
    case FetchFailure::Kind::transport:
        break;
    }
    return localized("vantaloop.share.error.fetch_failed").arg(failure.description);
}

} // namespace

QString ShareManager::documentUrl() {
    QString site = AppSettings::makerSite();
    // The document path starts with a slash, so those at the end of the site are removed; a site
    // of slashes alone counts as not set.
    while (site.endsWith('/'))
        site.chop(1);
    return site.isEmpty() ? QString() : site + documentPath;
}

WebItemsResult ShareManager::parseWebItems(const QByteArray& document) {
    WebItemsResult result;
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError) {
        result.parseError = error.errorString();
        return result;
    }
    // A document that is valid JSON but no object, or whose "Web" is no array, gives an empty list
    // and no error, so ok() is still true.
    const QJsonValue web = json.isObject() ? json.object().value(QStringLiteral("Web")) : QJsonValue();
    for (const QJsonValue& element : web.toArray()) {
        // An element that is no object becomes an empty one here, so the string test below skips
        // it and the rest of the list is kept.
        const QJsonObject object = element.toObject();
        const QJsonValue title = object.value(QStringLiteral("Title"));
        const QJsonValue url = object.value(QStringLiteral("Url"));
        if (!title.isString() || !url.isString()) continue;
        // Suggestions open in the browser: only web addresses are kept.
        if (!CacheNet::isWebAddress(url.toString())) continue;
        result.items.append({title.toString(), url.toString()});
    }
    return result;
}

QMap<QString, QString> ShareManager::parseSharePrompt(const QJsonDocument& document) {
    const QJsonValue prompt =
        document.isObject() ? document.object().value(QStringLiteral("SharePrompt")) : QJsonValue();
    if (!prompt.isObject()) return {};
    QMap<QString, QString> texts;
    const QJsonObject object = prompt.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value that is not a string discards the whole prompt, unlike the site list, where
        // only the bad element is dropped.
        if (!it.value().isString()) return {};
        texts.insert(it.key(), it.value().toString());
    }
    return texts;
}

void ShareManager::fetchWebItems(std::function<void(const WebItemsResult&)> completion) {
    fetchDocument([completion = std::move(completion)](const FetchResult& fetched) {
        if (!fetched.ok()) {
            WebItemsResult failed;
            failed.fetchFailure = fetched.failure;
            completion(failed);
            return;
        }
        completion(parseWebItems(fetched.data));
    });
}

void ShareManager::shareApp() {
    fetchDocument([](const FetchResult& fetched) { presentShareResult(fetched); });
}

// The steps run from fetch to parse to text, and the first that fails shows its own alert and
// leaves the clipboard alone.
void ShareManager::presentShareResult(const FetchResult& result) {
    if (!result.ok()) {
        showShareError(fetchErrorMessage(*result.failure));
        return;
    }
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(result.data, &error);
    if (error.error != QJsonParseError::NoError) {
        showShareError(localized("vantaloop.share.error.parse_failed").arg(error.errorString()));
        return;
    }
    // A missing or malformed prompt arrives here as an empty map and gives an empty text, so it
    // ends in the same "no content" alert as a blank translation.
    const QString text = LanguageManager::shared().pickLocalizedText(parseSharePrompt(json));
    if (text.isEmpty()) {
        showShareError(localized("vantaloop.share.error.no_content"));
        return;
    }
    // No desktop-wide sharing picker here: the text goes to the clipboard, and a toast says so.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    AppPrompts::showToast(localized("vantaloop.share.copied"));
}

} // namespace vl
