#pragma once
// A D-Bus that takes every connection and never says a word: a Unix socket
// that listens and is never read, so each connect succeeds into its backlog
// and every client then waits on it for an answer that never comes, as on a
// desktop whose bus daemon or user session is wedged.
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "temp_dir.h"

class SilentBus {
public:
    SilentBus() {
        if (!dir.Ok()) return;
        const std::string path = (dir / "bus").string();
        sockaddr_un name = {};
        name.sun_family = AF_UNIX;
        std::strncpy(name.sun_path, path.c_str(), sizeof name.sun_path - 1);
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&name), sizeof name) != 0 ||
            listen(fd, 64) != 0)
            return;
        address = "unix:path=" + path;
    }
    ~SilentBus() {
        if (taken >= 0) close(taken);
        if (fd >= 0) close(fd);
    }
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

    bool Ok() const { return !address.empty(); }
    // The bus's address, in DBUS_SESSION_BUS_ADDRESS's form.
    const std::string& Address() const { return address; }

    // Takes the next client's connection off the backlog, waiting at most
    // seconds for one; it is still never answered.
    bool TakeClient(double seconds) {
        pollfd waiting = {fd, POLLIN, 0};
        if (poll(&waiting, 1, static_cast<int>(seconds * 1000)) != 1) return false;
        if (taken >= 0) close(taken);
        taken = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        return taken >= 0;
    }
    // Whether the client last taken has closed its end (it never sees an
    // answer, so all it sends is read and dropped). Waits at most seconds.
    bool ClientGone(double seconds) {
        if (taken < 0) return true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            pollfd client = {taken, POLLIN, 0};
            if (poll(&client, 1, static_cast<int>(std::max<long>(left.count(), 0))) != 1)
                return false;
            char dropped[256];
            if (recv(taken, dropped, sizeof dropped, MSG_DONTWAIT) <= 0) return true;
        }
    }

private:
    qvtest::TempDir dir{"qv_bus"};
    std::string address;
    int fd = -1;
    int taken = -1;
};

// Points the session and system buses at address for this scope; the
// environment is as before afterwards. Children started meanwhile inherit it.
class BusesAt {
public:
    explicit BusesAt(const std::string& address) {
        for (int i = 0; i < 2; ++i) {
            if (const char* now = std::getenv(kNames[i])) before[i] = now;
            setenv(kNames[i], address.c_str(), 1);
        }
    }
    ~BusesAt() {
        for (int i = 0; i < 2; ++i) {
            if (before[i])
                setenv(kNames[i], before[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }
    BusesAt(const BusesAt&) = delete;
    BusesAt& operator=(const BusesAt&) = delete;

private:
    static constexpr const char* kNames[2] = {"DBUS_SESSION_BUS_ADDRESS",
                                              "DBUS_SYSTEM_BUS_ADDRESS"};
    std::optional<std::string> before[2];
};
