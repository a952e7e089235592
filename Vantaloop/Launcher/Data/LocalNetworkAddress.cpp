/*
 * Classifies addresses and host texts as local or not. Host texts are lowercased, matched against
 * the localhost names, then parsed as address literals and passed to the address check.
 */
#include "Launcher/Data/LocalNetworkAddress.h"

#include <utility>

namespace vl {

bool isLocalNetworkAddress(const QHostAddress& address) {
    if (address.isNull()) return false;
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped); // also a v4 address written as v6
    if (mapped) {
        const QHostAddress four(v4);
        static const std::pair<QHostAddress, int> ranges[] = {
            {QHostAddress("0.0.0.0"), 8},      {QHostAddress("10.0.0.0"), 8},
            {QHostAddress("100.64.0.0"), 10},  {QHostAddress("127.0.0.0"), 8},
            {QHostAddress("169.254.0.0"), 16}, {QHostAddress("172.16.0.0"), 12},
            {QHostAddress("192.168.0.0"), 16}, {QHostAddress("224.0.0.0"), 3}, // multicast and reserved
        };
        for (const auto& [base, bits] : ranges)
            if (four.isInSubnet(base, bits)) return true;
        return false;
    }
    return address.isLoopback() || address.isLinkLocal() || address.isSiteLocal() ||
           address.isUniqueLocalUnicast() || address.isMulticast() || address == QHostAddress::AnyIPv6;
}

bool hostIsOnLocalNetwork(const QString& host) {
    const QString name = host.toLower();
    if (name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost"))) return true;
    const QHostAddress literal(name);
    // An ordinary host name doesn't parse, leaving a null address and the answer false.
    return !literal.isNull() && isLocalNetworkAddress(literal);
}

} // namespace vl
