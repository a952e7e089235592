#pragma once

#include <QHostAddress>
#include <QString>

namespace vl {

// Loopback, private-use, link-local, shared (carrier-grade) and unspecified addresses, v4 and v6,
// and the multicast and reserved ranges: addresses of this machine or of the user's own network,
// never a site on the internet.
bool isLocalNetworkAddress(const QHostAddress& address);

// True when `host` is or names such an address: a literal address, "localhost" and its
// subdomains, or (with `resolve`) a name that resolves to one. Blocking when it resolves.
bool hostIsOnLocalNetwork(const QString& host, bool resolve);

} // namespace vl
