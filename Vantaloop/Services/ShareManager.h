#pragma once

#include "Services/CacheNet.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace vl {

// One suggested web site from the shared-content document.
struct WebItem {
    QString title;
    QString url;
    bool operator==(const WebItem&) const = default;
};

struct WebItemsResult {
    QList<WebItem> items;
    std::optional<FetchFailure> fetchFailure;
    std::optional<QString> parseError; // the parser's description
    bool ok() const { return !fetchFailure && !parseError; }
};

// The maker's shared-content document: suggested web sites and the share text per language,
// read through the cached fetch and kept 24 hours.
struct ShareManager {
    static inline const QString documentPath = QStringLiteral("/vantaloop/vantaloop.json");
    static constexpr qint64 cacheHours = 24;

    // The maker's site setting + the document path; empty when the site is not set.
    static QString documentUrl();

    // The completion runs once, on the main thread.
    static void fetchWebItems(std::function<void(const WebItemsResult&)> completion);
    // Fetches the share text and copies it to the clipboard with a toast, or shows an alert
    // that says what went wrong.
    static void shareApp();

    // The document's "Web" list: elements whose "Title" and "Url" are both strings and whose
    // address is http or https, in order. Not JSON gives the parser's error.
    static WebItemsResult parseWebItems(const QByteArray& document);
    // The document's "SharePrompt" when it is an object of strings, else empty.
    static QMap<QString, QString> parseSharePrompt(const QJsonDocument& document);
    // What shareApp does with a finished fetch (the alert or the clipboard and toast).
    static void presentShareResult(const FetchResult& result);
};

} // namespace vl
