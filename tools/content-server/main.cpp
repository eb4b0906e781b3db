/*
 * Runs the server from the command line until a stop signal arrives. The exit code is 2 for bad
 * arguments, 1 for a failed start and 0 after a normal stop.
 */
#include "ContentServer.h"
#include "ServerOptions.h"

#include <csignal>
#include <iostream>
#include <pthread.h>

int main(int argc, char** argv) {
    std::string error;
    const auto options = ServerOptions::parse(argc, argv, error);
    if (!options) {
        std::cerr << "zuv-content-server: " << error << "\n" << ServerOptions::usage() << std::endl;
        return 2;
    }

    // Writing to a connection the client has closed now fails with an error instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    // Blocked before any thread starts, so that only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ContentServer server(*options);
    if (!server.start(error)) {
        std::cerr << "zuv-content-server: " << error << std::endl;
        return 1;
    }
    // std::endl flushes, so a program reading this through a pipe gets the address at once.
    std::cout << server.baseUrl() << std::endl;

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    return 0;
}
