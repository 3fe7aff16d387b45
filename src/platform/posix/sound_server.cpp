// Finding a PulseAudio server the way its clients look for one, by connecting to it. The
// synthesiser's sound library tries the server first and falls back to ALSA, which prints its
// complaints over the screen when there is no sound card; so speech plays only where a
// server answers.
#include "platform/posix/sound_server.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/open_files.hpp"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view default_port = "4713";
constexpr auto network_patience = std::chrono::milliseconds(500);

bool unix_socket_answers(const std::string& path) {
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.valid()) return false;
    return ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) ==
           0;
}

// Whether one address takes a connection before `deadline`.
bool address_answers(const addrinfo& address, Clock::time_point deadline) {
    const Descriptor socket(::socket(address.ai_family,
                                     address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                     address.ai_protocol));
    if (!socket.valid()) return false;
    if (::connect(socket.get(), address.ai_addr, address.ai_addrlen) == 0) return true;
    if (errno != EINPROGRESS) return false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd waiting{socket.get(), POLLOUT, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        int error = 0;
        socklen_t size = sizeof(error);
        return ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
}

// A server by its network address: "host", "host:port", "[v6 address]:port".
bool network_server_answers(std::string_view where, Clock::time_point deadline) {
    std::string host(where);
    std::string port(default_port);
    if (where.starts_with('[')) {
        const auto close = where.find(']');
        if (close == std::string_view::npos) return false;
        host = where.substr(1, close - 1);
        if (where.size() > close + 2 && where[close + 1] == ':') port = where.substr(close + 2);
    } else if (const auto colon = where.find(':');
               colon != std::string_view::npos &&
               where.find(':', colon + 1) == std::string_view::npos) {
        host = where.substr(0, colon);
        port = where.substr(colon + 1);
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return false;
    bool answers = false;
    for (const addrinfo* address = found; address != nullptr && !answers;
         address = address->ai_next) {
        answers = address_answers(*address, deadline);
    }
    ::freeaddrinfo(found);
    return answers;
}

// One entry of PULSE_SERVER: "unix:PATH", "/PATH", "tcp:HOST[:PORT]", "tcp4:", "tcp6:" or a
// bare host, each perhaps behind "{machine id}".
bool named_server_answers(std::string_view entry, Clock::time_point deadline) {
    if (entry.starts_with('{')) {
        const auto close = entry.find('}');
        if (close == std::string_view::npos) return false;
        entry.remove_prefix(close + 1);
    }
    if (entry.starts_with("unix:")) return unix_socket_answers(std::string(entry.substr(5)));
    if (entry.starts_with('/')) return unix_socket_answers(std::string(entry));
    for (const std::string_view scheme : {"tcp:", "tcp4:", "tcp6:"}) {
        if (entry.starts_with(scheme)) {
            entry.remove_prefix(scheme.size());
            break;
        }
    }
    return !entry.empty() && network_server_answers(entry, deadline);
}

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0') return std::nullopt;
    return std::string(value);
}

}  // namespace

bool sound_server_answers() {
    // A server named in the environment is the only one a client tries.
    if (const auto named = environment("PULSE_SERVER")) {
        const auto deadline = Clock::now() + network_patience;
        std::string_view entries = *named;
        while (!entries.empty()) {
            const auto blank = entries.find_first_of(" \t");
            const std::string_view entry = entries.substr(0, blank);
            if (!entry.empty() && named_server_answers(entry, deadline)) return true;
            if (blank == std::string_view::npos) break;
            entries.remove_prefix(blank + 1);
        }
        return false;
    }
    std::vector<std::string> sockets;
    if (const auto runtime = environment("PULSE_RUNTIME_PATH"))
        sockets.push_back(*runtime + "/native");
    if (const auto runtime = environment("XDG_RUNTIME_DIR")) {
        sockets.push_back(*runtime + "/pulse/native");
    }
    sockets.emplace_back("/run/pulse/native");  // a server for the whole system
    for (const auto& socket : sockets) {
        if (unix_socket_answers(socket)) return true;
    }
    return false;
}

}  // namespace platform
