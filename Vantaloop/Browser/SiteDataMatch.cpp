#include "Browser/SiteDataMatch.h"

#include "Base/Debug.h"
#include "Base/LoadedLibrary.h"

#include <QHostAddress>

#include <libpsl.h>

#include <optional>

namespace vl::SiteDataMatch {

namespace {

// The public suffix list: the library is loaded at the first look-up, and the newer of the
// installed list and the one built into it is taken. nullptr when the library cannot be loaded
// (said once in the log): each host is then its own site.
struct Psl {
    decltype(&::psl_latest) psl_latest = nullptr;
    decltype(&::psl_builtin) psl_builtin = nullptr;
    decltype(&::psl_registrable_domain) psl_registrable_domain = nullptr;
    const psl_ctx_t* list = nullptr;
};

const Psl* suffixList() {
    static const std::optional<Psl> loaded = []() -> std::optional<Psl> {
        LoadedLibrary library(QStringLiteral(VL_LIBPSL_SONAME));
        Psl p;
        VL_BIND(library, p, psl_latest);
        VL_BIND(library, p, psl_builtin);
        VL_BIND(library, p, psl_registrable_domain);
        if (!library.error().isEmpty()) {
            Debug::log("Website data is matched by exact host: " + library.error());
            return std::nullopt;
        }
        p.list = p.psl_latest(nullptr);
        if (!p.list) p.list = p.psl_builtin();
        return p;
    }();
    return loaded && loaded->list ? &*loaded : nullptr;
}

} // namespace

QString registrableDomain(const QString& host) {
    QString name = host.trimmed().toLower();
    while (name.startsWith('.'))
        name.remove(0, 1);
    while (name.endsWith('.'))
        name.chop(1);
    if (name.startsWith('[') && name.endsWith(']')) name = name.mid(1, name.size() - 2);
    if (name.isEmpty() || !QHostAddress(name).isNull()) return name;
    const Psl* psl = suffixList();
    const QByteArray utf8 = name.toUtf8();
    const char* domain = psl ? psl->psl_registrable_domain(psl->list, utf8.constData()) : nullptr;
    return domain ? QString::fromUtf8(domain) : name;
}

bool belongsToSite(const QString& dataDomain, const QString& pageHost) {
    const QString site = registrableDomain(pageHost);
    return !site.isEmpty() && registrableDomain(dataDomain) == site;
}

} // namespace vl::SiteDataMatch
