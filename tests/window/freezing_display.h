#pragma once
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qvtest {

// A display of its own in front of a real server: the connections made to it
// are passed through until the freezeAt-th (from 1), and from then on nothing
// is passed at all, as if the server froze the moment a client opened its
// freezeAt-th connection. Counting connections picks a moment of a start
// exactly, where a signal to the server could only guess one.
class FreezingDisplay {
public:
    FreezingDisplay(const std::string& server, int freezeAt)
        : serverPath("/tmp/.X11-unix/X" + server.substr(1)), freezeAt(freezeAt) {
        if (!Claim() || pipe(ended) != 0) return;
        relay = std::thread([this] { Run(); });
    }
    ~FreezingDisplay() {
        if (relay.joinable()) {
            const ssize_t n = write(ended[1], "e", 1);
            (void)n;
            relay.join();
        }
        for (int fd : {ended[0], ended[1], listener})
            if (fd >= 0) close(fd);
        if (!display.empty()) {
            unlink(SocketPath().c_str());
            unlink(LockPath().c_str());
        }
    }
    FreezingDisplay(const FreezingDisplay&) = delete;
    FreezingDisplay& operator=(const FreezingDisplay&) = delete;

    bool Ok() const { return relay.joinable(); }

    // True once the freezing connection has come, within seconds.
    bool WaitFrozen(double seconds) {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::duration<double>(seconds),
                                [&] { return frozen; });
    }
    // Connections made so far.
    int Connections() {
        std::lock_guard<std::mutex> hold(lock);
        return made;
    }

    std::string display;

private:
    std::string SocketPath() const { return "/tmp/.X11-unix/X" + display.substr(1); }
    std::string LockPath() const { return "/tmp/.X" + display.substr(1) + "-lock"; }

    // A display number no server holds, its lock ours as a server's would be.
    bool Claim() {
        for (int number = 400; number < 500; ++number) {
            display = ":" + std::to_string(number);
            const int fd = open(LockPath().c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
            if (fd < 0) continue;
            char pid[16];
            std::snprintf(pid, sizeof pid, "%10ld\n", static_cast<long>(getpid()));
            const ssize_t n = write(fd, pid, 11);
            close(fd);
            // A socket left by a server gone long ago is no one's now.
            unlink(SocketPath().c_str());
            listener = Listen(SocketPath());
            if (n == 11 && listener >= 0) return true;
            unlink(LockPath().c_str());
        }
        display.clear();
        return false;
    }

    static sockaddr_un Address(const std::string& path) {
        sockaddr_un a = {};
        a.sun_family = AF_UNIX;
        path.copy(a.sun_path, sizeof a.sun_path - 1);
        return a;
    }
    static int Listen(const std::string& path) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un a = Address(path);
        if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 &&
            listen(fd, 16) == 0)
            return fd;
        if (fd >= 0) close(fd);
        return -1;
    }
    int ToServer() const {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un a = Address(serverPath);
        if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return fd;
        if (fd >= 0) close(fd);
        return -1;
    }

    // Passes what one end says to the other; false once either has gone.
    static bool Pass(int from, int to) {
        char buffer[65536];
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n <= 0) return false;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
            if (w <= 0) return false;
            done += w;
        }
        return true;
    }

    void Run() {
        std::vector<std::pair<int, int>> pairs;  // client, server
        // Frozen, nothing more is read or accepted; the relay waits for its end.
        bool stopped = false;
        while (true) {
            std::vector<pollfd> watched = {{ended[0], POLLIN, 0}};
            if (!stopped) {
                watched.push_back({listener, POLLIN, 0});
                for (const auto& p : pairs) {
                    watched.push_back({p.first, POLLIN, 0});
                    watched.push_back({p.second, POLLIN, 0});
                }
            }
            if (poll(watched.data(), watched.size(), -1) < 0) continue;
            if (watched[0].revents != 0) break;
            if (stopped) continue;
            for (size_t i = 0; i < pairs.size(); ++i) {
                const short fromClient = watched[2 + 2 * i].revents;
                const short fromServer = watched[3 + 2 * i].revents;
                auto& p = pairs[i];
                if (p.first < 0) continue;
                const bool ok = (!fromClient || Pass(p.first, p.second)) &&
                                (!fromServer || Pass(p.second, p.first));
                if (ok) continue;
                close(p.first);
                close(p.second);
                p = {-1, -1};
            }
            if (watched[1].revents == 0) continue;
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::lock_guard<std::mutex> hold(lock);
            if (++made >= freezeAt) {
                frozen = stopped = true;
                held.push_back(client);
                changed.notify_all();
                continue;
            }
            const int server = ToServer();
            if (server >= 0) {
                pairs.emplace_back(client, server);
            } else {
                close(client);
            }
        }
        for (const auto& p : pairs)
            if (p.first >= 0) {
                close(p.first);
                close(p.second);
            }
        for (int fd : held) close(fd);
    }

    std::string serverPath;
    int freezeAt;
    int listener = -1;
    int ended[2] = {-1, -1};
    std::vector<int> held;
    std::mutex lock;
    std::condition_variable changed;
    int made = 0;
    bool frozen = false;
    std::thread relay;
};

}  // namespace qvtest
