#pragma once

#include <QHostAddress>
#include <QString>

namespace vl {

// Loopback, private-use, link-local, shared (carrier-grade) and unspecified addresses, v4 and v6,
// and the multicast and reserved ranges: addresses of this machine or of the user's own network,
// never a site on the internet.
bool isLocalNetworkAddress(const QHostAddress& address);

// True when `host` is such an address written out, or "localhost" or one of its subdomains.
// Other names are not looked up here: a caller that resolves checks the addresses it then uses.
bool hostIsOnLocalNetwork(const QString& host);

} // namespace vl
