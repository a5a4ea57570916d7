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
    // The server picks a free display number itself and tells it (-displayfd),
    // so that tests running side by side never race for one. screen is
    // Xvfb's WIDTHxHEIGHTxDEPTH.
    explicit OwnXServer(const std::string& screen = "1024x768x24") {
        int told[2];
        if (pipe(told) != 0) return;
        const pid_t child = fork();
        if (child == 0) {
            close(told[0]);
            const std::string fd = std::to_string(told[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(told[1]);
        std::string number;
        char c = 0;
        while (child > 0 && read(told[0], &c, 1) == 1 && c != '\n') number += c;
        close(told[0]);
        if (child <= 0) return;
        if (number.empty()) {
            Kill(child, SIGKILL);
            return;
        }
        pid = child;
        display = ":" + number;
        // Its socket appears before it serves: a client is only sure to be
        // answered once one has been.
        const bool up = WaitFor(10.0, [&] {
            Display* answered = XOpenDisplay(display.c_str());
            if (answered != nullptr) XCloseDisplay(answered);
            return answered != nullptr;
        });
        if (!up) End(SIGKILL);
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
