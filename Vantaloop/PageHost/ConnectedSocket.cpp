/*
 * Turns the descriptor number on the command line into a checked socket: connectedSocket parses it
 * strictly, isConnectedStreamSocket tests what it refers to, and close-on-exec is set last, so a
 * descriptor that fails a test keeps its flags.
 */
#include "PageHost/ConnectedSocket.h"

#include <charconv>
#include <string_view>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace vl::pagehost {

namespace {

bool isConnectedStreamSocket(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
    int type = 0;
    int domain = 0;
    socklen_t size = sizeof(int);
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) return false;
    size = sizeof(int);
    if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0 || domain != AF_UNIX) return false;
    sockaddr_storage peer{};
    socklen_t peerSize = sizeof(peer);
    // This fails on a socket without a peer, which rules out listening and unconnected ones.
    return ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0;
}

} // namespace

std::optional<int> connectedSocket(int argc, const char* const* argv) {
    std::optional<int> fd;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) != "--fd") continue;
        const std::string_view text(argv[i + 1]);
        int value = -1;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text must be the number: "7x" stops before the end and is refused, as is a
        // second --fd, even one with the same value.
        if (error != std::errc() || end != text.data() + text.size() || value < 0 || fd) return std::nullopt;
        fd = value;
    }
    if (!fd || !isConnectedStreamSocket(*fd)) return std::nullopt;
    const int flags = ::fcntl(*fd, F_GETFD);
    if (flags < 0 || ::fcntl(*fd, F_SETFD, flags | FD_CLOEXEC) != 0) return std::nullopt;
    return fd;
}

} // namespace vl::pagehost
