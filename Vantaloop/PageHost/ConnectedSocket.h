#pragma once

#include <optional>

namespace vl::pagehost {

// The socket the app starts the page host with: "--fd N" names one end of a connected
// stream socket pair the host inherited. Nothing else is accepted (not a socket, a listening
// or unconnected one, a datagram socket, a number that is no open descriptor). The descriptor
// is kept from the programs the engine starts.
std::optional<int> connectedSocket(int argc, const char* const* argv);

} // namespace vl::pagehost
