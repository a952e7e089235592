#include "Launcher/Panels/WebLinkAddress.h"

#include <QRegularExpression>
#include <QUrl>

namespace vl::weblinkaddress {

namespace {

// "name:" at the start names a scheme, unless a port number follows ("localhost:8080").
bool namesScheme(const QString& text) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d)"));
    return scheme.match(text).hasMatch();
}

} // namespace

QString trimmed(const QString& text) {
    return text.trimmed();
}

Result normalize(const QString& typed) {
    const QString text = trimmed(typed);
    if (text.isEmpty()) return {QString(), QStringLiteral("launcher.add.web.error.empty")};
    const QString address = namesScheme(text) ? text : QStringLiteral("https://") + text;
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid()) return {address, QStringLiteral("launcher.add.web.error.invalid")};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {address, QStringLiteral("launcher.add.web.error.scheme")};
    if (url.host().isEmpty()) return {address, QStringLiteral("launcher.add.web.error.no_host")};
    // The address keeps the letters the user typed.
    return {address, std::nullopt};
}

} // namespace vl::weblinkaddress
