#include "Browser/SiteDataMatch.h"

#include <QHostAddress>

#include <libpsl.h>

namespace vl::SiteDataMatch {

QString registrableDomain(const QString& host) {
    QString name = host.trimmed().toLower();
    while (name.startsWith('.'))
        name.remove(0, 1);
    while (name.endsWith('.'))
        name.chop(1);
    if (name.startsWith('[') && name.endsWith(']')) name = name.mid(1, name.size() - 2);
    if (name.isEmpty() || !QHostAddress(name).isNull()) return name;
    // The newer of the installed list and the one built into the library.
    static const psl_ctx_t* const psl = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    const QByteArray utf8 = name.toUtf8();
    const char* domain = psl ? psl_registrable_domain(psl, utf8.constData()) : nullptr;
    return domain ? QString::fromUtf8(domain) : name;
}

bool belongsToSite(const QString& dataDomain, const QString& pageHost) {
    const QString site = registrableDomain(pageHost);
    return !site.isEmpty() && registrableDomain(dataDomain) == site;
}

} // namespace vl::SiteDataMatch
