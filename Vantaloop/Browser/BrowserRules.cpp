/*
 * Holds the browser's decisions on text and addresses as free functions without shared state: the
 * user agent to send, the address typed, the fate of a new window and the name of a download. Each
 * result depends on the arguments, and for the user agent also on the app's name and version.
 */
#include "Browser/BrowserRules.h"

#include "Base/AppIdentity.h"

namespace vl::BrowserRules {

QString userAgent(bool mobile, const QString& engineUserAgent) {
    const QString product = AppIdentity::appName() + '/' + AppIdentity::appVersion();
    if (engineUserAgent.isEmpty())
        return mobile ? QStringLiteral("Mozilla/5.0 (Linux; Android 10; K) %1 Mobile").arg(product)
                      : QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) %1").arg(product);
    QString agent = engineUserAgent;
    if (mobile) {
        // The engine's mobile form: an Android platform and a mobile browser, as its own
        // mobile builds send.
        const qsizetype open = agent.indexOf('('), close = agent.indexOf(')', open);
        // Only the first bracketed group, the platform, is replaced.
        if (open >= 0 && close > open)
            agent.replace(open, close - open + 1, QStringLiteral("(Linux; Android 10; K)"));
        const qsizetype safari = agent.lastIndexOf(QLatin1String(" Safari/"));
        // "Chrome/1 Safari/2" becomes "Chrome/1 Mobile Safari/2".
        if (safari >= 0)
            agent.insert(safari, QStringLiteral(" Mobile"));
        else if (!agent.contains(QLatin1String("Mobile")))
            agent += QStringLiteral(" Mobile");
    }
    return agent + ' ' + product;
}

std::optional<QUrl> typedAddress(const QString& text) {
    const QString lower = text.toLower();
    const QString address =
        lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))
            ? text
            : QStringLiteral("https://") + text;
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    return url;
}

NewWindow newWindowDecision(const QUrl& url, bool userInitiated) {
    const QString scheme = url.scheme().toLower();
    if (userInitiated && url.isValid() && !url.host().isEmpty() &&
        (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        return NewWindow::openExternally;
    return NewWindow::refuse;
}

QString safeDownloadName(const QString& suggested) {
    QString name;
    for (const QChar c : suggested) {
        // Format characters count too, such as the marks that reverse text direction and can
        // disguise an extension.
        if (c == '/' || c == '\\' || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format)
            name += '_';
        else
            name += c;
    }
    name = name.trimmed();
    // Runs after the replacement: "../a.txt" is "_a.txt" by the end. Spaces are removed along with
    // dots because removing a dot can expose one.
    while (name.startsWith('.') || name.startsWith(' '))
        name.remove(0, 1);
    if (name.isEmpty()) return QStringLiteral("download");
    return name;
}

} // namespace vl::BrowserRules
