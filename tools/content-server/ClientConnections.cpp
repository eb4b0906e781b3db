/*
 * Finds the server's accepted connections by going through the process's open descriptors, and
 * ends or checks them with plain socket calls. Each search reads the descriptor table afresh, so a
 * result describes that moment only. The descriptors still belong to the HTTP library; the methods
 * here act on the connection and do not free the number.
 */
#include "ClientConnections.h"

#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

namespace {

std::vector<int> openDescriptors() {
    std::vector<int> fds;
    std::error_code ec;
    // With ec given, a folder that cannot be opened yields an empty list instead of an exception.
    // Files and other descriptors are listed too; sockets() sorts them out.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const std::string name = entry.path().filename().string();
        int fd = -1;
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec == std::errc()) {
            fds.push_back(fd);
        }
    }
    return fds;
}

} // namespace

int ClientConnections::find(int remotePort) const {
    for (const int fd : sockets()) {
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0 && port(&peer) == remotePort) {
            return fd;
        }
    }
    return -1;
}

void ClientConnections::closeAll() const {
    for (const int fd : sockets()) {
        close(fd);
    }
}

void ClientConnections::reset(int socket) {
    sockaddr unspecified{};
    unspecified.sa_family = AF_UNSPEC;
    // Dissolving a TCP connection this way sends a reset, where shutdown() would end it in order.
    connect(socket, &unspecified, sizeof unspecified);
}

void ClientConnections::close(int socket) {
    // shutdown() leaves the descriptor open. Closing it here would free its number for reuse while
    // the library still works with it.
    shutdown(socket, SHUT_RDWR);
}

bool ClientConnections::clientGone(int socket) {
    char byte;
    // Peeking leaves the byte for the library to read, and MSG_DONTWAIT keeps the call from
    // blocking. 0 means the stream has ended; EAGAIN means it is open but quiet.
    const ssize_t received = recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return received == 0 || (received < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

std::vector<int> ClientConnections::sockets() const {
    std::vector<int> accepted;
    for (const int fd : openDescriptors()) {
        sockaddr_storage local{};
        socklen_t size = sizeof local;
        sockaddr_storage peer{};
        socklen_t peerSize = sizeof peer;
        // The listening socket has the same local port but no peer, so getpeername() fails and
        // leaves it out.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) == 0 && port(&local) == localPort_ &&
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0) {
            accepted.push_back(fd);
        }
    }
    return accepted;
}

// Gives the port in host byte order. Other address families give -1, which equals no real port.
int ClientConnections::port(const void* address) {
    const auto* storage = static_cast<const sockaddr_storage*>(address);
    if (storage->ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in*>(storage)->sin_port);
    }
    if (storage->ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6*>(storage)->sin6_port);
    }
    return -1;
}
