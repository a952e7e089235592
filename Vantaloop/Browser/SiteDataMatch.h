#pragma once

#include <QString>

namespace vl::SiteDataMatch {

// The registrable domain of a host (the public suffix plus one label, from the public
// suffix list), lower-cased; an address literal or a bare suffix stands for itself.
QString registrableDomain(const QString& host);

// Whether data stored for `dataDomain` (a cookie domain, possibly with a leading dot, or an
// origin's host) belongs to the site of the page's host: both have the same registrable domain.
bool belongsToSite(const QString& dataDomain, const QString& pageHost);

} // namespace vl::SiteDataMatch
