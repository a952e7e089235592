/*
 * Builds the maker's links from two settings and checks each before handing it out. Pages join the
 * site with a fixed path, and feedback becomes a mail address; a setting that fails its check
 * gives no link.
 */
#include "Services/MakerLinks.h"

#include "Services/AppSettings.h"

#include <QRegularExpression>

namespace vl {

namespace {
// Trailing slashes go first because each path brings its own, and a site of slashes alone ends up
// empty. A site without a scheme is refused, since it parses as a path with no host.
std::optional<QUrl> sitePage(const QString& site, const QString& path) {
    QString base = site.trimmed();
    while (base.endsWith('/'))
        base.chop(1);
    if (base.isEmpty()) return std::nullopt;
    const QUrl url(base + path, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != "https" && url.scheme() != "http"))
        return std::nullopt;
    return url;
}

std::optional<QUrl> mailTo(const QString& address) {
    QString text = address.trimmed();
    // The prefix is optional and its 7 characters are dropped, so the scheme set below is not
    // doubled.
    if (text.startsWith("mailto:", Qt::CaseInsensitive)) text = text.mid(7);
    // One plain address: no spaces, no further header fields.
    if (text.isEmpty() || text.count('@') != 1 || text.contains(QRegularExpression("[\\s?&<>\"]")))
        return std::nullopt;
    QUrl url;
    url.setScheme("mailto");
    url.setPath(text);
    if (!url.isValid()) return std::nullopt;
    return url;
}
} // namespace

std::optional<QUrl> makerLink(MakerLink link, const QString& site, const QString& feedbackAddress) {
    switch (link) {
    case MakerLink::website:
        return sitePage(site, "/vantaloop");
    case MakerLink::terms:
        return sitePage(site, "/vantaloop/terms");
    case MakerLink::privacy:
        return sitePage(site, "/vantaloop/privacy");
    case MakerLink::feedback:
        return mailTo(feedbackAddress);
    }
    return std::nullopt;
}

std::optional<QUrl> makerLink(MakerLink link) {
    return makerLink(link, AppSettings::makerSite(), AppSettings::feedbackAddress());
}

} // namespace vl
