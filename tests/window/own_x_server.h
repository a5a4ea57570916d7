#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "window/game_process.h"

namespace qvtest {

// An Xvfb of the test's own, so that killing it harms no other client. It
// keeps running when its last client leaves (-noreset), as the shared one does.
class OwnXServer {
public:
    // The server picks a free display number itself and tells it (-displayfd),
    // so that tests running side by side never race for one. screen is
    // Xvfb's WIDTHxHEIGHTxDEPTH; more goes to Xvfb after the rest (-auth FILE).
    explicit OwnXServer(const std::string& screen = "1024x768x24",
                        const std::vector<std::string>& more = {}) {
        int told[2];
        if (pipe(told) != 0) return;
        const pid_t child = fork();
        if (child == 0) {
            close(told[0]);
            const std::string fd = std::to_string(told[1]);
            std::vector<const char*> argv = {"Xvfb",      "-displayfd", fd.c_str(),
                                             "-screen",   "0",          screen.c_str(),
                                             "-nolisten", "tcp",        "-noreset"};
            for (const std::string& arg : more) argv.push_back(arg.c_str());
            argv.push_back(nullptr);
            execvp("Xvfb", const_cast<char* const*>(argv.data()));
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
    ~OwnXServer() {
        End(SIGKILL);
        std::error_code ignored;
        if (!display.empty()) std::filesystem::remove(LockFile(), ignored);
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    bool Ok() const { return pid != 0; }
    // Stops (SIGSTOP) or continues (SIGCONT) the server: stopped, it takes
    // connections into its queue and answers none.
    void Freeze(bool frozen) {
        if (pid != 0) kill(pid, frozen ? SIGSTOP : SIGCONT);
    }
    // Ends the server as a crash (SIGKILL) or a shutdown (SIGTERM) would.
    void End(int sig) {
        if (pid == 0) return;
        Kill(pid, sig);
        pid = 0;
        // A killed server leaves its socket behind, which a client would still
        // try. Its lock now names this live process until the destructor, so
        // that no server started meanwhile by a test beside this one takes the
        // number: a client still retrying the dead display must find nothing
        // there, not another test's server.
        std::error_code ignored;
        std::filesystem::remove("/tmp/.X11-unix/X" + display.substr(1), ignored);
        if (FILE* lock = std::fopen(LockFile().c_str(), "w")) {
            std::fprintf(lock, "%10ld\n", static_cast<long>(getpid()));
            std::fclose(lock);
        }
    }

    std::string display;

private:
    std::string LockFile() const { return "/tmp/.X" + display.substr(1) + "-lock"; }
    static void Kill(pid_t child, int sig) {
        if (child <= 0) return;
        kill(child, sig);
        waitpid(child, nullptr, 0);
    }
    pid_t pid = 0;
};

}  // namespace qvtest
