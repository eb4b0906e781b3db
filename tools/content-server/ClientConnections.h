#pragma once

#include <vector>

// The connections that the server accepted on its port. The HTTP library gives request handlers no
// socket, so they are found in the process's descriptor table by their ports; the faults that end a
// connection without an answer, and the shutdown of idle kept-alive connections, act on them.
class ClientConnections {
public:
    explicit ClientConnections(int localPort) : localPort_(localPort) {}

    // The socket of the connection from remotePort; -1 when there is none.
    int find(int remotePort) const;
    // Ends every connection, so that threads waiting on kept-alive connections return at once.
    void closeAll() const;

    // Aborts the connection: the client gets a reset.
    static void reset(int socket);
    // Closes both directions: the client reads the end of the stream.
    static void close(int socket);
    // Whether the client has closed its end.
    static bool clientGone(int socket);

private:
    std::vector<int> sockets() const;
    static int port(const void* address);

    int localPort_;
};
