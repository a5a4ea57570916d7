#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "window/game_process.h"

namespace qvtest {

// An Xvfb of the test's own, so that killing it harms no other client. It
// keeps running when its last client leaves (-noreset), as the shared one does.
class OwnXServer {
public:
    // Takes the first free display number from first on.
    explicit OwnXServer(int first) {
        for (int number = first; number < first + 100 && pid == 0; ++number) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
                continue;
            const pid_t child = fork();
            if (child == 0) {
                const std::string name = ":" + std::to_string(number);
                execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                       "tcp", "-noreset", static_cast<char*>(nullptr));
                _exit(127);
            }
            // Its socket appears before it serves: a client is only sure to
            // be answered once one has been.
            const std::string name = ":" + std::to_string(number);
            const bool up = WaitFor(10.0, [&] {
                if (waitpid(child, nullptr, WNOHANG) == child) return true;
                if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)))
                    return false;
                Display* answered = XOpenDisplay(name.c_str());
                if (answered != nullptr) XCloseDisplay(answered);
                return answered != nullptr;
            });
            if (up && waitpid(child, nullptr, WNOHANG) == 0) {
                pid = child;
                display = ":" + std::to_string(number);
            } else {
                Kill(child, SIGKILL);
            }
        }
    }
    ~OwnXServer() { End(SIGKILL); }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    bool Ok() const { return pid != 0; }
    // Ends the server as a crash (SIGKILL) or a shutdown (SIGTERM) would.
    void End(int sig) {
        if (pid == 0) return;
        Kill(pid, sig);
        pid = 0;
        // A killed server leaves its socket and lock behind, which would keep
        // the number from every later run.
        std::error_code ignored;
        std::filesystem::remove("/tmp/.X11-unix/X" + display.substr(1), ignored);
        std::filesystem::remove("/tmp/.X" + display.substr(1) + "-lock", ignored);
    }

    std::string display;

private:
    static void Kill(pid_t child, int sig) {
        if (child <= 0) return;
        kill(child, sig);
        waitpid(child, nullptr, 0);
    }
    pid_t pid = 0;
};

}  // namespace qvtest
