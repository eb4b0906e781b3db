/*
 * Turns the command line into options by reading it as name and value pairs. parse() stops at the
 * first wrong argument and leaves a message in error; when an option is repeated, the last value
 * wins.
 */
#include "ServerOptions.h"

#include <charconv>
#include <filesystem>

namespace {

std::optional<int> portNumber(const std::string& text) {
    int port = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    // from_chars stops at the first character that is not a digit: "80x" yields 80 with end before
    // the x, which the end check rejects.
    if (ec != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

std::string defaultMediaDir() {
    std::error_code ec;
    // The link names the running program, so the default folder sits beside it whatever the
    // working directory is.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return "content-server-media";
    }
    return (executable.parent_path() / "content-server-media").string();
}

} // namespace

std::optional<ServerOptions> ServerOptions::parse(int argc, char** argv, std::string& error) {
    ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // This test precedes the name check, so a lone unknown option is reported as missing its
        // value.
        if (i + 1 >= argc) {
            error = "missing value after " + name;
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (name == "--port") {
            const auto port = portNumber(value);
            if (!port) {
                error = "not a port number: " + value;
                return std::nullopt;
            }
            options.port = *port;
        } else if (name == "--data") {
            options.dataDir = value;
        } else if (name == "--log") {
            options.logFile = value;
        } else if (name == "--media") {
            options.mediaDir = value;
        } else {
            error = "unknown option " + name;
            return std::nullopt;
        }
    }
    // An empty value counts as not given, for --data here and for --media below.
    if (options.dataDir.empty()) {
        error = "--data DIR is required";
        return std::nullopt;
    }
    if (options.mediaDir.empty()) {
        options.mediaDir = defaultMediaDir();
    }
    return options;
}

std::string ServerOptions::usage() {
    return "usage: zuv-content-server --data DIR [--port N] [--log FILE] [--media DIR]";
}
