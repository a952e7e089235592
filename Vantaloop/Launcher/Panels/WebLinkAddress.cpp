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

// The address with its scheme and host in lower case, the rest untouched.
QString comparisonKey(const QString& address) {
    const qsizetype separator = address.indexOf(QLatin1String("://"));
    if (separator < 0) return address;
    const qsizetype authorityStart = separator + 3;
    static const QRegularExpression authorityEnd(QStringLiteral("[/?#]"));
    qsizetype end = address.indexOf(authorityEnd, authorityStart);
    if (end < 0) end = address.size();
    // User information keeps its case; the host after it does not.
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'), end - 1);
    const qsizetype hostStart = at >= authorityStart ? at + 1 : authorityStart;
    return address.left(separator).toLower() + address.mid(separator, hostStart - separator) +
           address.mid(hostStart, end - hostStart).toLower() + address.mid(end);
}

} // namespace

bool sameAddress(const QString& a, const QString& b) {
    return a == b || comparisonKey(a) == comparisonKey(b);
}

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
