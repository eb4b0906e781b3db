#pragma once

#include <optional>
#include <string>

// The command line: --port N (0 picks a free port), --data DIR, --log FILE, --media DIR.
struct ServerOptions {
    int port = 0;
    std::string dataDir;
    std::string logFile;
    std::string mediaDir;

    // Nothing when the arguments are wrong; error then says why.
    static std::optional<ServerOptions> parse(int argc, char** argv, std::string& error);
    static std::string usage();
};
